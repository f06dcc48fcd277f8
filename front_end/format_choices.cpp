// The formats' texts in the windows and a name's suffix switched with the
// format.
#include "front_end/format_choices.hpp"

#include <array>

#include "front_end/file_names.hpp"

namespace front_end {

namespace {

constexpr std::array<FormatChoice, 3> CHOICES = {{
    {SubtitleFormat::srt, "SRT (titulky)", "Titulky SRT"},
    {SubtitleFormat::vtt, "WebVTT (web, Moodle)", "Titulky WebVTT"},
    {SubtitleFormat::txt, "Text (přepis bez časů)", "Přepis"},
}};

}  // namespace

std::span<const FormatChoice> format_choices() { return CHOICES; }

std::string switched_suffix(const std::string& name, SubtitleFormat format) {
  for (const FormatChoice& choice : CHOICES) {
    if (has_format_suffix(name, choice.format)) {
      const std::string_view suffix = suffix_of(choice.format);
      return name.substr(0, name.size() - suffix.size()) +
             std::string(suffix_of(format));
    }
  }
  return name;
}

}  // namespace front_end
