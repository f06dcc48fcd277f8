// The Windows half of the end-to-end test: titulky.exe's action (the
// generate action on a worker thread, YouTubeService, write_srt) run under
// Wine against a local HTTPS service through Schannel. The service's port,
// the test CA file and the output folder come from end_to_end_host, which
// starts this program; the test-only transport overrides send the
// service's host names there. Prints the box the window would show and
// exits with 0 for the success box, 3 for the error box (1: the program
// itself failed).
//
// Usage: fetch_through_action PORT CA_FILE OUTPUT_FOLDER
#include <windows.h>
// The action's box type is meant below, not the Win32 function's macro.
#undef MessageBox

#include <cstdint>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "front_end/cli/console.hpp"
#include "front_end/generate_action.hpp"
#include "front_end/generation_runner.hpp"
#include "http/session.hpp"
#include "http/transport_overrides.hpp"

namespace {

int run(const std::vector<std::string>& args) {
  if (args.size() != 4) {
    std::cerr << "usage: fetch_through_action PORT CA_FILE OUTPUT_FOLDER\n";
    return 2;
  }
  const std::string& port = args[1];
  sublimo::detail::TransportOverrides overrides;
  for (const char* host : {"www.youtube.com", "youtube.com",
                           "consent.youtube.com", "m.youtube.com"}) {
    overrides.connect_to.push_back(std::string(host) +
                                   ":443:127.0.0.1:" + port);
  }
  overrides.ca_file = args[2];
  sublimo::detail::set_transport_overrides_for_testing(std::move(overrides));

  // The fields as a user would type them; the suffix rule adds ".srt".
  auto started =
      front_end::start_generation(std::make_shared<front_end::YouTubeService>(),
                                  "https://www.youtube.com/watch?v=abcdefghijk",
                                  args[3] + "/Přednáška č. 3");
  front_end::MessageBox box{};
  if (auto* shown = std::get_if<front_end::MessageBox>(&started)) {
    box = *shown;
  } else {
    // The program's own way: the work on a worker, its last box delivered.
    std::promise<front_end::MessageBox> delivered;
    front_end::GenerationRunner runner(
        [&delivered](std::uint64_t, front_end::Event event) {
          if (auto* finished = std::get_if<front_end::Finished>(&event)) {
            delivered.set_value(finished->box.value_or(front_end::MessageBox{
                front_end::BoxKind::question, "no box", ""}));
          }
        });
    runner.start(
        std::get<std::unique_ptr<front_end::Work>>(std::move(started)));
    box = delivered.get_future().get();
  }
  std::cout << "box: " << box.title << ": " << box.summary << std::endl;
  if (!box.detail.empty()) std::cout << "detail: " << box.detail << std::endl;
  switch (box.kind) {
    case front_end::BoxKind::information:
      return 0;
    case front_end::BoxKind::error:
      return 3;
    default:
      return 1;
  }
}

}  // namespace

int main() {
  try {
    const int status = run(front_end::cli::program_arguments(0, nullptr));
    front_end::GenerationRunner::exit_if_working(status);
    return status;
  } catch (const std::exception& error) {
    std::cerr << "fetch_through_action: " << error.what() << std::endl;
    return 1;
  }
}
