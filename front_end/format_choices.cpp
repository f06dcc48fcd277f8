// The formats' texts in the windows and a name's suffix switched with the
// format.
#include "front_end/format_choices.hpp"

#include <algorithm>
#include <array>

namespace front_end {

namespace {

constexpr std::array<FormatChoice, 3> CHOICES = {{
    {SubtitleFormat::srt, "SRT (titulky)", "Titulky SRT"},
    {SubtitleFormat::vtt, "WebVTT (web, Moodle)", "Titulky WebVTT"},
    {SubtitleFormat::txt, "Text (přepis bez časů)", "Přepis"},
}};

// Windows' file names ignore case: "Film.SRT" already has its suffix there.
#ifdef _WIN32
constexpr bool IGNORE_CASE = true;
#else
constexpr bool IGNORE_CASE = false;
#endif

char folded(char c) {
  return IGNORE_CASE && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a')
                                             : c;
}

bool ends_in(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(),
                    [](char a, char b) { return folded(a) == folded(b); });
}

}  // namespace

std::span<const FormatChoice> format_choices() { return CHOICES; }

std::string switched_suffix(const std::string& name, SubtitleFormat format) {
  for (const FormatChoice& choice : CHOICES) {
    const std::string_view suffix = suffix_of(choice.format);
    if (ends_in(name, suffix)) {
      return name.substr(0, name.size() - suffix.size()) +
             std::string(suffix_of(format));
    }
  }
  return name;
}

}  // namespace front_end
