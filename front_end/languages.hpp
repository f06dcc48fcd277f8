// The subtitle languages the windows offer: each with its code, its Czech
// name for the list, and the adjective forms the action's sentences need
// ("Video nemá anglické titulky.").
#pragma once

#include <span>
#include <string_view>

namespace front_end {

struct SubtitleLanguage {
  std::string_view code;       // "en": the code asked of the video service
  std::string_view name;       // "angličtina": as the list shows it
  std::string_view adjective;  // "anglické": "nemá anglické titulky"
  std::string_view adjective_after_without;  // "anglických": "bez … titulků"
};

// The list in the windows' order: Czech first (the default), then Slovak,
// English, German, Polish, French, Spanish, Italian, Russian, Ukrainian,
// Hungarian, Vietnamese.
std::span<const SubtitleLanguage> subtitle_languages();

// The language of `code` (exactly, as the list has it); none for a code
// outside the list.
const SubtitleLanguage* language_coded(std::string_view code);

}  // namespace front_end
