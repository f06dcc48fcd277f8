// The action's sentences that depend on languages, sources and counts.
#include "front_end/action_texts.hpp"

#include "front_end/languages.hpp"

namespace front_end {

namespace {

// The one language wanted, when the windows' list has it: its sentences
// name it by its adjective, as Czech's always have.
const SubtitleLanguage* one_listed(const sublimo::LanguageCodes& languages) {
  // A language_coded result of null (a single code it does not know) sends missing_captions on to
  // its second branch, which names the code instead.
  return languages.size() == 1 ? language_coded(languages.codes().front())
                               : nullptr;
}

// Codes separated by ", ": {"en", "de"} gives "en, de".
std::string joined(const sublimo::LanguageCodes& languages) {
  std::string text;
  for (const std::string& code : languages) {
    if (!text.empty()) text += ", ";
    text += code;
  }
  return text;
}

}  // namespace

std::string missing_captions(const sublimo::LanguageCodes& languages) {
  if (const SubtitleLanguage* language = one_listed(languages)) {
    return "Video nemá " + std::string(language->adjective) + " titulky.";
  }
  if (languages.size() == 1) {
    return "Video nemá titulky v jazyce " + joined(languages) + ".";
  }
  return "Video nemá titulky v žádném z jazyků " + joined(languages) + ".";
}

MessageBox translation_question(const sublimo::LanguageCodes& languages,
                                const std::string& source_language) {
  return {BoxKind::question, "Titulky",
          missing_captions(languages) +
              " Vytvořit je strojovým překladem z jazyka „" + source_language +
              "“?"};
}

MessageBox list_translation_question(const sublimo::LanguageCodes& languages,
                                     const std::string& title) {
  // For one known language, "bez" takes the form in adjective_after_without.
  if (const SubtitleLanguage* language = one_listed(languages)) {
    return {BoxKind::question, "Titulky",
            "Video „" + title + "“ nemá " + std::string(language->adjective) +
                " titulky. Vytvořit je strojovým překladem (i u dalších videí "
                "bez " +
                std::string(language->adjective_after_without) + " titulků)?"};
  }
  std::string missing = missing_captions(languages);
  // missing_captions always begins with the five ASCII bytes "Video", so "Video nemá titulky v
  // jazyce en." becomes "Video „T“ nemá titulky v jazyce en.".
  missing.replace(0, 5, "Video „" + title + "“");  // after "Video"
  return {BoxKind::question, "Titulky",
          missing +
              " Vytvořit je strojovým překladem (i u dalších videí bez "
              "nich)?"};
}

std::string saved_text(const std::string& file,
                       const std::string& translated_from) {
  // An empty source means the captions were not machine translated.
  if (translated_from.empty()) {
    return "Titulky byly uloženy jako " + file + ".";
  }
  return "Titulky (strojový překlad z jazyka " + translated_from +
         ") byly uloženy jako " + file + ".";
}

std::string czech_count(std::size_t count, std::string_view one,
                        std::string_view few, std::string_view many) {
  // Only 2 to 4 take `few`; 0 and anything from 5 up, 22 included, take `many`.
  const std::string_view word = count == 1                 ? one
                                : count >= 2 && count <= 4 ? few
                                                           : many;
  return std::to_string(count) + " " + std::string(word);
}

}  // namespace front_end
