// titulky-cli: the generate action from a terminal, for scripts and long
// lists of videos.
#include <exception>

#include "front_end/cli/console.hpp"
#include "front_end/cli/run.hpp"

int main(int argc, char** argv) {
  try {
    return front_end::cli::run(front_end::cli::program_arguments(argc, argv));
  } catch (const std::exception& e) {
    // Only the command line itself can fail here (Windows could not read
    // it); run() reports everything else.
    front_end::cli::write_text(front_end::cli::Stream::error,
                               std::string("titulky-cli: ") + e.what() + "\n");
    return 2;
  }
}
