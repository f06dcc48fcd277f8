// The table of the subtitle languages.
#include "front_end/languages.hpp"

#include <algorithm>
#include <array>

namespace front_end {

namespace {

// Kept in the order the windows show, Czech first as the default; the 12 in the type must match
// the entries, or missing ones would be blank with empty codes.
constexpr std::array<SubtitleLanguage, 12> LANGUAGES = {{
    {"cs", "čeština", "české", "českých"},
    {"sk", "slovenština", "slovenské", "slovenských"},
    {"en", "angličtina", "anglické", "anglických"},
    {"de", "němčina", "německé", "německých"},
    {"pl", "polština", "polské", "polských"},
    {"fr", "francouzština", "francouzské", "francouzských"},
    {"es", "španělština", "španělské", "španělských"},
    {"it", "italština", "italské", "italských"},
    {"ru", "ruština", "ruské", "ruských"},
    {"uk", "ukrajinština", "ukrajinské", "ukrajinských"},
    {"hu", "maďarština", "maďarské", "maďarských"},
    {"vi", "vietnamština", "vietnamské", "vietnamských"},
}};

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const SubtitleLanguage> subtitle_languages() { return LANGUAGES; }

const SubtitleLanguage* language_coded(std::string_view code) {
  // Linear, exact and case-sensitive search: "EN" finds nothing.
  const auto found =
      std::find_if(LANGUAGES.begin(), LANGUAGES.end(),
                   [&](const SubtitleLanguage& l) { return l.code == code; });
  // Points into the static table itself; nullptr when no code matches.
  return found == LANGUAGES.end() ? nullptr : &*found;
}

}  // namespace front_end
