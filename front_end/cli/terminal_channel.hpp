// The user of titulky-cli's work: progress and failures on standard error
// (a line that rewrites itself on a terminal, plain lines otherwise),
// the paths of written files on standard output, questions asked on a
// terminal only, the proposed names taken as they are, and Ctrl+C as the
// windows' "Zastavit". It also keeps what the exit status needs.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "front_end/generate_action.hpp"

namespace front_end::cli {

struct ChannelSettings {
  bool quiet = false;        // -q: no progress, no per-video lines
  bool verbose = false;      // -v: each failure's exact text too
  bool interactive = false;  // questions are asked (otherwise "Ne")
  bool terminal = false;     // standard error is a terminal
  std::size_t width = 80;    // its columns
};

class TerminalChannel final : public Channel {
 public:
  explicit TerminalChannel(ChannelSettings settings);

  void progress(const Progress& progress) override;
  bool ask(const MessageBox& question) override;
  // The proposal, as a user who presses Enter in the dialog.
  std::optional<std::string> ask_file_name(
      const std::string& proposal) override;
  // The proposal, or the current folder for none.
  std::optional<std::string> ask_folder(const std::string& proposal) override;
  // Ctrl+C was pressed.
  bool stop_requested() override;
  // write_subtitles; after Ctrl+C a single video (work without progress)
  // is abandoned instead, as "Zastavit" abandons it in the windows.
  void write(const std::vector<sublimo::TranscriptEntry>& transcript,
             const std::string& file, SubtitleFormat format) override;
  void written(const std::string& file) override;
  void failed(const FailureReport& report) override;

  // A line on standard error, after the progress line is cleared: the
  // list file's own failures, the summary. Made shown text (shown_text),
  // its line ends kept, as it may hold titles and the list's lines.
  void say(const std::string& line);
  // A failure found before the work (a list file's line), counted with
  // the work's failures.
  void count_failure(FailureKind kind);
  // Clears the progress line, if one is shown.
  void finish();

  // Whether the work has shown progress: a list.
  bool is_list() const;
  std::size_t written_count() const;
  std::vector<FailureKind> failure_kinds() const;

 private:
  void clear_line();   // under _mutex
  void redraw_line();  // under _mutex: the progress line again, if any

  ChannelSettings _settings;
  mutable std::mutex _mutex;
  std::size_t _total = 0;
  bool _is_list = false;
  bool _line_shown = false;
  std::string _line;  // the progress line shown
  std::size_t _written = 0;
  std::vector<FailureKind> _failures;
};

// The exit status of a run that reached the network: 130 after Ctrl+C; 4
// when YouTube refused; 3 when nothing was written and every failure was
// the connection's; 1 when anything failed or the work ended in an error
// box; 0 otherwise.
int exit_status(bool interrupted, std::size_t written,
                const std::vector<FailureKind>& failures, bool error_box);

// Each line of `text` after two spaces: a failure's detail under it.
std::string indented(const std::string& text);

// `text` fitted into `columns` code points: cut with "…" when longer,
// padded with spaces when shorter.
std::string fitted(const std::string& text, std::size_t columns);

}  // namespace front_end::cli
