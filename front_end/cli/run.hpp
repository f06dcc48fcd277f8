// titulky-cli from its arguments to its exit status: the options read,
// the checks made before any request, the work run on this thread with a
// TerminalChannel, and the summary. The program's main and the tests'
// program (which first points the network at a local service) both call
// it.
#pragma once

#include <string>
#include <vector>

namespace front_end::cli {

// `arguments` as UTF-8, the program's name first (program_arguments).
// Never throws; see help_text() for the exit statuses.
int run(const std::vector<std::string>& arguments);

}  // namespace front_end::cli
