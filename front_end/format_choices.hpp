// The subtitle formats as the windows offer them: the list's texts, the
// save dialog's file type, and a file name's suffix following the format
// chosen.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "front_end/subtitle_format.hpp"

namespace front_end {

struct FormatChoice {
  SubtitleFormat format;
  std::string_view label;      // "WebVTT (web, Moodle)": as the list shows it
  std::string_view file_type;  // "Titulky WebVTT": the save dialog's filter
};

// SRT first (the default), then WebVTT and text.
std::span<const FormatChoice> format_choices();

// `name` with its suffix replaced by `format`'s when it ends in one of the
// three formats' suffixes ("Přednáška.srt" becomes "Přednáška.vtt"), as
// typed otherwise. Suffixes compare as the suffix rule compares them:
// exactly on Linux, without regard to case on Windows.
std::string switched_suffix(const std::string& name, SubtitleFormat format);

}  // namespace front_end
