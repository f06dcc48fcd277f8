// The action's Czech sentences that depend on what was asked for: the
// wanted languages, a translation's source, a list's counts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "front_end/message_box.hpp"
#include "sublimo/types.hpp"

namespace front_end {

// "Video nemá české titulky." for Czech alone, "Video nemá anglické
// titulky." for English alone (any one language of languages.hpp); other
// lists name their codes.
std::string missing_captions(const sublimo::LanguageCodes& languages);

// The single video's question: its missing captions, and whether to make
// them by machine translation from `source_language`.
MessageBox translation_question(const sublimo::LanguageCodes& languages,
                                const std::string& source_language);

// A list's question, asked once at its first video that needs it; the
// answer holds for the rest of the list.
MessageBox list_translation_question(const sublimo::LanguageCodes& languages,
                                     const std::string& title);

// "Titulky byly uloženy jako {file}.", or with the translation's source.
std::string saved_text(const std::string& file,
                       const std::string& translated_from);

// Czech counts: czech_count(1, "video", "videa", "videí") is "1 video",
// 3 gives "3 videa", 5 "5 videí", 0 "0 videí".
std::string czech_count(std::size_t count, std::string_view one,
                        std::string_view few, std::string_view many);

}  // namespace front_end
