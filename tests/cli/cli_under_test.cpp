// titulky-cli for the tests: the same run as the program's, with the
// network pointed at a local service first. The service's port and the
// test CA file come as the first two arguments; the rest are titulky-cli's
// own. The program itself has no such switch: this one is built for the
// tests alone, and installed nowhere.
//
// Usage: cli_under_test PORT CA_FILE [titulky-cli arguments...]
#include <exception>
#include <string>
#include <vector>

#include "front_end/cli/console.hpp"
#include "front_end/cli/run.hpp"
#include "http/transport_overrides.hpp"

int main(int argc, char** argv) {
  using front_end::cli::Stream;
  try {
    std::vector<std::string> arguments =
        front_end::cli::program_arguments(argc, argv);
    if (arguments.size() < 3) {
      front_end::cli::write_text(
          Stream::error, "usage: cli_under_test PORT CA_FILE [ARGUMENTS...]\n");
      return 64;
    }
    sublimo::detail::TransportOverrides overrides;
    for (const char* host : {"www.youtube.com", "youtube.com",
                             "consent.youtube.com", "m.youtube.com"}) {
      overrides.connect_to.push_back(std::string(host) +
                                     ":443:127.0.0.1:" + arguments[1]);
    }
    overrides.ca_file = arguments[2];
    sublimo::detail::set_transport_overrides_for_testing(std::move(overrides));
    arguments.erase(arguments.begin() + 1, arguments.begin() + 3);
    return front_end::cli::run(arguments);
  } catch (const std::exception& e) {
    front_end::cli::write_text(
        Stream::error, std::string("cli_under_test: ") + e.what() + "\n");
    return 64;
  }
}
