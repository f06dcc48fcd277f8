// titulky-cli's channel: what the work shows and asks, on the standard
// streams.
#include "front_end/cli/terminal_channel.hpp"

#include <algorithm>

#include "front_end/cli/console.hpp"
#include "front_end/shown_text.hpp"
#include "front_end/srt_writer.hpp"
#include "textfs/ascii.hpp"
#include "textfs/utf8.hpp"

namespace front_end::cli {

namespace {

// What answers a question "Ano", in any case.
constexpr std::string_view YES_WORDS[] = {"a", "ano", "y", "yes"};

// "[3/25] ".
std::string counter(std::size_t position, std::size_t total) {
  return "[" + std::to_string(position) + "/" + std::to_string(total) + "] ";
}

// An answer counts as yes only if, once trimmed of white space, it equals one of YES_WORDS
// ignoring case. An empty or unknown answer gives false, the "N" that the prompt offers as its
// default.
bool means_yes(const std::string& answer) {
  const std::string_view trimmed = textfs::trim_white_space(answer);
  return std::any_of(
      std::begin(YES_WORDS), std::end(YES_WORDS),
      [&](std::string_view word) { return textfs::iequals(trimmed, word); });
}

}  // namespace

// The first line gets its two spaces here and every later line gets them after its "\n". A text
// ending in "\n" therefore ends in two spaces.
std::string indented(const std::string& text) {
  std::string result = "  ";
  for (const char c : text) {
    result += c;
    if (c == '\n') result += "  ";
  }
  return result;
}

// Lengths are counted in code points, not bytes. For example, "abcdef" in 4 columns takes three
// code points and the ellipsis, giving "abc…". A text of exactly `columns` code points comes back
// unchanged. Zero columns give an empty string, since the ellipsis alone would already be one
// column too wide.
std::string fitted(const std::string& text, std::size_t columns) {
  std::size_t count = textfs::code_point_count(text);
  if (count <= columns) return text + std::string(columns - count, ' ');
  if (columns == 0) return {};
  std::size_t pos = 0;
  for (std::size_t n = 0; n + 1 < columns; ++n) {
    textfs::next_code_point(text, pos);
  }
  return text.substr(0, pos) + "…";
}

// The checks run in order of precedence. Ctrl+C beats a refusal, and a refusal gives 4 even when
// files were written. Failures of {connection, other} with nothing written are not all the
// connection's, so they give 1.
int exit_status(bool interrupted, std::size_t written,
                const std::vector<FailureKind>& failures, bool error_box) {
  if (interrupted) return 130;
  const auto any = [&](FailureKind kind) {
    return std::find(failures.begin(), failures.end(), kind) != failures.end();
  };
  if (any(FailureKind::refused)) return 4;
  if (written == 0 && !failures.empty() &&
      std::all_of(failures.begin(), failures.end(), [](FailureKind kind) {
        return kind == FailureKind::connection;
      })) {
    return 3;
  }
  if (!failures.empty() || error_box) return 1;
  return 0;
}

TerminalChannel::TerminalChannel(ChannelSettings settings)
    : _settings(settings) {
  // The last column stays free: a terminal that wraps there would move
  // the line down.
  if (_settings.width < 2) _settings.width = 2;
}

// The list state and the total are recorded even when quiet or when current is 0. write() and
// failed() rely on them, and the 0 call itself shows nothing.
void TerminalChannel::progress(const Progress& progress) {
  const std::lock_guard lock(_mutex);
  _is_list = true;
  _total = progress.total;
  if (_settings.quiet || progress.current == 0) return;
  const std::string text =
      counter(progress.current, progress.total) + shown_text(progress.title);
  if (_settings.terminal) {
    // On a terminal the line is kept in _line and rewritten in place; otherwise each step is its
    // own line.
    _line = text + " …";
    redraw_line();
  } else {
    write_text(Stream::error, text + "\n");
  }
}

// Without a terminal it answers "Ne" at once, without taking the lock. The progress line is
// cleared so the prompt does not mix with it, and it is drawn again after the answer.
bool TerminalChannel::ask(const MessageBox& question) {
  if (!_settings.interactive) return false;
  const std::lock_guard lock(_mutex);
  clear_line();
  write_text(Stream::error,
             shown_text(question.summary, LineEnds::kept) + " [a/N] ");
  const std::optional<std::string> answer = read_answer();
  // With no answer read, the newline ends the prompt's line so later output starts on a fresh one.
  if (!answer) write_text(Stream::error, "\n");
  const bool yes = answer && !interrupted() && means_yes(*answer);
  redraw_line();
  return yes;
}

std::optional<std::string> TerminalChannel::ask_file_name(
    const std::string& proposal) {
  return proposal;
}

std::optional<std::string> TerminalChannel::ask_folder(
    const std::string& proposal) {
  return proposal.empty() ? std::string(".") : proposal;
}

bool TerminalChannel::stop_requested() { return interrupted(); }

void TerminalChannel::write(
    const std::vector<sublimo::TranscriptEntry>& transcript,
    const std::string& file, SubtitleFormat format) {
  {
    const std::lock_guard lock(_mutex);
    // Only the check is made under the lock. The file is written outside it, so other threads'
    // lines are not held up while it is written.
    if (!_is_list && interrupted()) throw Abandoned();
  }
  write_subtitles(transcript, file, format);
}

void TerminalChannel::written(const std::string& file) {
  const std::lock_guard lock(_mutex);
  ++_written;
  write_text(Stream::output, file + "\n");
}

void TerminalChannel::failed(const FailureReport& report) {
  std::size_t total = 0;
  {
    const std::lock_guard lock(_mutex);
    _failures.push_back(report.kind);
    total = _total;
  }
  // Outside a list the box says it, at the end.
  if (report.position == 0) return;
  // The title on the line whatever it holds; the rest is made shown text
  // by say().
  std::string line = counter(report.position, total) +
                     shown_text(report.title) + ": " + report.box.summary;
  if (_settings.verbose && !report.box.detail.empty()) {
    line += "\n" + indented(report.box.detail);
  }
  say(line);
}

void TerminalChannel::say(const std::string& line) {
  const std::lock_guard lock(_mutex);
  clear_line();
  write_text(Stream::error, shown_text(line, LineEnds::kept) + "\n");
  redraw_line();
}

void TerminalChannel::count_failure(FailureKind kind) {
  const std::lock_guard lock(_mutex);
  _failures.push_back(kind);
}

void TerminalChannel::finish() {
  const std::lock_guard lock(_mutex);
  clear_line();
  // With _line emptied, a later say() or ask() no longer redraws the progress.
  _line.clear();
}

bool TerminalChannel::is_list() const {
  const std::lock_guard lock(_mutex);
  return _is_list;
}

std::size_t TerminalChannel::written_count() const {
  const std::lock_guard lock(_mutex);
  return _written;
}

std::vector<FailureKind> TerminalChannel::failure_kinds() const {
  const std::lock_guard lock(_mutex);
  return _failures;
}

void TerminalChannel::redraw_line() {
  if (_line.empty()) return;
  // At most width - 1 columns are used, which the constructor keeps at 1 or more. The "\r" returns
  // to the start of the line, so the new text covers the old.
  write_text(Stream::error, "\r" + fitted(_line, _settings.width - 1));
  _line_shown = true;
}

void TerminalChannel::clear_line() {
  if (!_line_shown) return;
  // Spaces across the used columns erase the line, and the second "\r" leaves the cursor at its
  // start for the next text.
  write_text(Stream::error,
             "\r" + std::string(_settings.width - 1, ' ') + "\r");
  _line_shown = false;
}

}  // namespace front_end::cli
