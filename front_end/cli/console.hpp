// The one seam between titulky-cli and its platform: the arguments as
// UTF-8, the standard streams (a terminal or not, its width, whole writes
// of UTF-8 text), a line typed as an answer, and Ctrl+C. On Linux plain
// file descriptors and SIGINT; on Windows the console's own functions
// (UTF-16 to a console, UTF-8 bytes to a pipe or file) and the console's
// control handler.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace front_end::cli {

enum class Stream { output, error };

// The program's arguments as UTF-8, its name first. Windows reads them in
// UTF-16 from the process's command line (argv is in the ANSI code page
// there, which cannot hold every name); Linux takes argv as it is.
std::vector<std::string> program_arguments(int argc, char** argv);

// Called first: on Windows, DLLs are loaded from System32 alone (the
// network's DLLs load with the first fetch, and would otherwise be looked
// for first in the program's folder, often Downloads, where any file of
// that name would be run), and one that fails to load ends the program
// with a line on standard error and status 1
// (front_end::restrict_dll_loading). Nothing on Linux. Throws when Windows
// refuses.
void load_dlls_from_system32_only();

// Whether `stream`, or standard input, is a terminal (a console window).
bool is_terminal(Stream stream);
bool input_is_terminal();

// The width of standard error's terminal in columns; 80 when unknown.
std::size_t terminal_width();

// Writes `text` (UTF-8) to `stream` whole. A failure (a closed pipe) is
// ignored: there is nowhere left to tell it.
void write_text(Stream stream, std::string_view text);

// A line typed on standard input, without its line end; none at its end,
// and none once Ctrl+C has been pressed.
std::optional<std::string> read_answer();

// A list that cannot be opened or read; code() says why.
class ListUnreadable : public std::system_error {
 public:
  ListUnreadable(bool opening, std::error_code code)
      : std::system_error(
            code, opening ? "cannot open the list" : "cannot read the list"),
        _opening(opening) {}
  // Whether opening it failed (otherwise a read did).
  bool opening() const { return _opening; }

 private:
  bool _opening;
};

// The bytes of the list named `name` (UTF-8; "-" is standard input), at
// most `limit` + 1 of them: more than `limit` tells the caller the list is
// too large, without reading a disk image or an endless pipe to its end.
// Ctrl+C (catch_interrupts) ends the reading at once, even while it waits
// on a pipe; interrupted() then tells, and the bytes are partial. Throws
// ListUnreadable.
std::string read_list(const std::string& name, std::size_t limit);

// From here on the first Ctrl+C only sets interrupted() and says on
// standard error that the videos in hand are finished; a second one ends
// the program at once. `terminal`: standard error is a terminal, so the
// notice first ends the progress line.
void catch_interrupts(bool terminal);
bool interrupted();

}  // namespace front_end::cli
