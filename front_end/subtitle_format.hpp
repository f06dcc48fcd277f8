// The forms a subtitle file is written in: SRT for players, WebVTT for the
// web and Moodle, and plain text to read. One writer, the same cues.
#pragma once

#include <optional>
#include <string_view>

namespace front_end {

enum class SubtitleFormat { srt, vtt, txt };

// ".srt", ".vtt", ".txt": the suffix a file of the format is given.
constexpr std::string_view suffix_of(SubtitleFormat format) {
  switch (format) {
    case SubtitleFormat::vtt:
      return ".vtt";
    case SubtitleFormat::txt:
      return ".txt";
    case SubtitleFormat::srt:
      break;
  }
  return ".srt";
}

// "srt", "vtt", "txt": the format's name on the command line and in the
// remembered settings.
constexpr std::string_view name_of(SubtitleFormat format) {
  return suffix_of(format).substr(1);
}

// The format named "srt", "vtt" or "txt" (exactly, lower case); none for
// any other text.
constexpr std::optional<SubtitleFormat> format_named(std::string_view name) {
  for (const SubtitleFormat format :
       {SubtitleFormat::srt, SubtitleFormat::vtt, SubtitleFormat::txt}) {
    if (name == name_of(format)) return format;
  }
  return std::nullopt;
}

}  // namespace front_end
