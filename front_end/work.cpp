// The checks the work makes before writing: a transcript worth writing,
// a file name that will do; and the progress line of a list.
#include "front_end/work.hpp"

#include <charconv>
#include <cmath>

#include "front_end/failures.hpp"
#include "front_end/folders.hpp"
#include "front_end/shown_text.hpp"
#include "textfs/file.hpp"
#include "textfs/utf8.hpp"

namespace front_end {

namespace {

// How much of an entry's text a failure quotes.
constexpr std::size_t QUOTED_TEXT_LENGTH = 40;

std::string number_text(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// The entry as a failure names it: its number, times and the start of its
// text.
std::string entry_text(std::size_t index,
                       const sublimo::TranscriptEntry& entry) {
  std::string text(textfs::trim_white_space(entry.text));
  std::size_t pos = 0;
  for (std::size_t n = 0; n < QUOTED_TEXT_LENGTH && pos < text.size(); ++n) {
    textfs::next_code_point(text, pos);
  }
  if (pos < text.size()) text = text.substr(0, pos) + "…";
  return "entry " + std::to_string(index + 1) + " (start " +
         number_text(entry.start) + ", duration " +
         number_text(entry.duration) + ", \"" + text + "\")";
}

}  // namespace

std::string progress_line(const Progress& progress) {
  if (progress.current == 0) return {};
  return "Video " + std::to_string(progress.current) + " z " +
         std::to_string(progress.total) + ": " + shown_text(progress.title);
}

void check_usable(const std::vector<sublimo::TranscriptEntry>& transcript) {
  if (transcript.empty()) {
    throw UnusableTranscript(UnusableTranscript::Reason::empty,
                             "the transcript has no entries");
  }
  for (std::size_t i = 0; i < transcript.size(); ++i) {
    const sublimo::TranscriptEntry& entry = transcript[i];
    const char* problem = nullptr;
    if (!std::isfinite(entry.start)) {
      problem = "a start that is not a finite number";
    } else if (!std::isfinite(entry.duration)) {
      problem = "a duration that is not a finite number";
    } else if (entry.start < 0) {
      problem = "a negative start";
    } else if (entry.duration < 0) {
      problem = "a negative duration";
    } else if (!std::isfinite(entry.start + entry.duration)) {
      problem = "an end beyond every time";
    }
    if (problem != nullptr) {
      throw UnusableTranscript(
          UnusableTranscript::Reason::bad_time,
          "the transcript's " + entry_text(i, entry) + " has " + problem);
    }
  }
}

std::optional<MessageBox> file_name_box(std::string_view typed,
                                        const std::string& settled) {
  if (names_folder(typed) || names_folder(settled)) {
    return MessageBox{BoxKind::error, "Chyba",
                      "Zadejte název souboru, ne složku."};
  }
  // Checked as typed (a final dot or space) and as it would be written
  // (NUL.srt is the null device).
  if (textfs::is_refused_file_name(typed) ||
      textfs::is_refused_file_name(settled)) {
    const std::string_view name = typed.substr(typed.find_last_of("\\/") + 1);
    return MessageBox{BoxKind::error, "Chyba",
                      "Název souboru „" + std::string(name) +
                          "“ Windows nedovolují. Zvolte jiný."};
  }
  return std::nullopt;
}

}  // namespace front_end
