// The transcript catalogue: built from the caption-track description,
// searched by language priority, printed as the listing that
// NoTranscriptFound shows.
#include "sublimo/transcripts.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "sublimo/errors.hpp"
#include "youtube/address.hpp"
#include "youtube/caption_document.hpp"
#include "youtube/json.hpp"
#include "youtube/player.hpp"
#include "youtube/timed_text.hpp"

namespace sublimo {

using nlohmann::json;

namespace {

// Truth value of a JSON value as the description's producers mean it: false,
// null, zero, "" and empty containers are false.
bool truth_value(const json& value) {
  // Each value_t enumerator has its own case; a NaN float compares unequal to 0.0 and so counts as
  // true.
  switch (value.type()) {
    case json::value_t::boolean:
      return value.get<bool>();
    case json::value_t::number_integer:
      return value.get<json::number_integer_t>() != 0;
    case json::value_t::number_unsigned:
      return value.get<json::number_unsigned_t>() != 0;
    case json::value_t::number_float:
      return value.get<json::number_float_t>() != 0.0;
    case json::value_t::string:
      return !value.get_ref<const json::string_t&>().empty();
    case json::value_t::array:
    case json::value_t::object:
    case json::value_t::binary:
      return !value.empty();
    case json::value_t::null:
    case json::value_t::discarded:
      return false;
  }
  return false;
}

// " - a\n - b", or "None" for no items.
std::string language_description(const std::vector<std::string>& items) {
  if (items.empty()) return "None";
  std::string section;
  for (const std::string& item : items) {
    // The separator goes before every item but the first, so the section ends without a newline
    // and str can join sections with its own blank lines.
    if (!section.empty()) section += '\n';
    section += " - ";
    section += item;
  }
  return section;
}

std::vector<std::string> transcript_items(
    const TranscriptList::TranscriptMap& transcripts) {
  std::vector<std::string> items;
  items.reserve(transcripts.size());
  for (const auto& [code, transcript] : transcripts) {
    items.push_back(transcript.str());
  }
  return items;
}

}  // namespace

// The constructor also records the code and generation as the track's key (_track_language_code,
// _track_is_generated); translate overwrites the shown pair but keeps that key, so a translated
// copy still names its source track.
Transcript::Transcript(std::shared_ptr<detail::HttpSession> http_client,
                       std::string video_id, std::string url,
                       std::string language, std::string language_code,
                       bool is_generated,
                       std::vector<TranslationLanguage> translation_languages)
    : _http_client(std::move(http_client)),
      _track_language_code(language_code),
      _track_is_generated(is_generated),
      _video_id(std::move(video_id)),
      _document_url(std::move(url)),
      _language(std::move(language)),
      _language_code(std::move(language_code)),
      _is_generated(is_generated),
      _translation_languages(std::move(translation_languages)) {
  // A code listed twice keeps the later display name.
  for (const TranslationLanguage& target : _translation_languages) {
    _translation_languages_dict[target.language_code] = target.language;
  }
}

std::vector<TranscriptEntry> Transcript::fetch(bool preserve_formatting) const {
  // The key sent is the source track's code and generation plus _translation_code; when _player is
  // null, fetch_caption_document builds a player just for this call.
  const std::string document = detail::fetch_caption_document(
      _http_client, _video_id, _document_url,
      {_track_language_code, _track_is_generated, _translation_code},
      _player.get());
  // preserve_formatting goes to the parser alone; the download is the same either way.
  return detail::TranscriptParser(preserve_formatting).parse(document);
}

Transcript Transcript::translate(const std::string& language_code) const {
  // The translatability check comes before the lookup, so an untranslatable track reports
  // NotTranslatable even for a code it does not list.
  if (!is_translatable()) throw NotTranslatable(_video_id);
  const auto found = _translation_languages_dict.find(language_code);
  if (found == _translation_languages_dict.end()) {
    throw TranslationLanguageNotAvailable(_video_id);
  }
  // The copy's address is the source's with tlang=<code> appended, its name comes from the
  // source's dictionary, it is marked generated and gets no translation languages; e.g.
  // translate("de") with "de" listed as "German" gives language "German", code "de".
  Transcript translated(
      _http_client, _video_id,
      detail::with_query_parameter(_document_url, "tlang", language_code),
      found->second, language_code, true, {});
  // The copy shares the source's player and fetches under the source track's key with the target
  // code, so a withheld document is asked for as a translation of the original track.
  translated._player = _player;
  translated._track_language_code = _track_language_code;
  translated._track_is_generated = _track_is_generated;
  translated._translation_code = language_code;
  return translated;
}

// For code "en" and name "English" on a translatable track this gives en
// ("English")[TRANSLATABLE], with no space before the tag.
std::string Transcript::str() const {
  std::string text = _language_code + " (\"" + _language + "\")";
  if (is_translatable()) text += "[TRANSLATABLE]";
  return text;
}

std::ostream& operator<<(std::ostream& out, const Transcript& transcript) {
  return out << transcript.str();
}

TranscriptList::TranscriptList(
    std::string video_id, TranscriptMap manually_created_transcripts,
    TranscriptMap generated_transcripts,
    std::vector<TranslationLanguage> translation_languages, std::string title)
    : _video_id(std::move(video_id)),
      _manually_created_transcripts(std::move(manually_created_transcripts)),
      _generated_transcripts(std::move(generated_transcripts)),
      _translation_languages(std::move(translation_languages)),
      _title(std::move(title)) {}

TranscriptList TranscriptList::build(
    std::shared_ptr<detail::HttpSession> http_client,
    const std::string& video_id, const json& captions_json,
    std::shared_ptr<detail::PlayerCaptions> player, std::string title) {
  // Without a given player, one is made here with no key (std::nullopt) and shared by every track
  // built below.
  if (!player) {
    player = std::make_shared<detail::PlayerCaptions>(http_client, video_id,
                                                      std::nullopt);
  }
  // Every translation language is read before the first track, so a faulty
  // one fails the build even when no track is translatable.
  std::vector<TranslationLanguage> translation_languages;
  if (captions_json.contains("translationLanguages")) {
    for (const json& language :
         detail::array_member(captions_json, "translationLanguages")) {
      std::string name =
          language.at("languageName").at("simpleText").get<std::string>();
      std::string code = language.at("languageCode").get<std::string>();
      translation_languages.push_back({std::move(name), std::move(code)});
    }
  }

  TranscriptMap manually_created;
  TranscriptMap generated;
  for (const json& track :
       detail::array_member(captions_json, "captionTracks")) {
    const auto kind = track.find("kind");
    // Only kind "asr" marks a generated track; a missing or any other kind, including a non-string
    // one, files it as manually created.
    const bool is_generated = kind != track.end() && *kind == "asr";
    // A track missing baseUrl, name.simpleText or languageCode makes at() throw, failing the whole
    // build.
    std::string url = track.at("baseUrl").get<std::string>();
    std::string language = track.at("name").at("simpleText").get<std::string>();
    std::string code = track.at("languageCode").get<std::string>();
    const auto translatable = track.find("isTranslatable");
    // Read with truth_value, so isTranslatable of true, 1 or "x" counts, while false, 0, "" or
    // null does not.
    const bool is_translatable =
        translatable != track.end() && truth_value(*translatable);

    Transcript transcript(http_client, video_id, std::move(url),
                          std::move(language), code, is_generated,
                          is_translatable ? translation_languages
                                          : std::vector<TranslationLanguage>{});
    transcript._player = player;
    TranscriptMap& transcripts = is_generated ? generated : manually_created;
    // A repeated code takes the new transcript at its first position.
    transcripts.insert_or_assign(code, std::move(transcript));
  }
  return TranscriptList(video_id, std::move(manually_created),
                        std::move(generated), std::move(translation_languages),
                        std::move(title));
}

const Transcript& TranscriptList::find_transcript(
    const LanguageCodes& language_codes) const {
  // For each code in turn the manually created map is tried before the generated one.
  return _find_transcript(language_codes, {&_manually_created_transcripts,
                                           &_generated_transcripts});
}

const Transcript& TranscriptList::find_manually_created_transcript(
    const LanguageCodes& language_codes) const {
  return _find_transcript(language_codes, {&_manually_created_transcripts});
}

const Transcript& TranscriptList::find_generated_transcript(
    const LanguageCodes& language_codes) const {
  return _find_transcript(language_codes, {&_generated_transcripts});
}

// Example: codes ["de", "en"] with a manual "en" and a generated "de" return the generated "de".
// The reference points into this list's maps; with no match, NoTranscriptFound carries the codes
// and str()'s listing.
const Transcript& TranscriptList::_find_transcript(
    const LanguageCodes& language_codes,
    std::initializer_list<const TranscriptMap*> transcript_maps) const {
  // The caller's priority outranks the kind of track.
  for (const std::string& code : language_codes) {
    for (const TranscriptMap* transcripts : transcript_maps) {
      const auto found = transcripts->find(code);
      if (found != transcripts->end()) return found->second;
    }
  }
  throw NoTranscriptFound(_video_id, language_codes, str());
}

TranscriptList::const_iterator TranscriptList::begin() const {
  // The snapshot holds pointers, manually created first then generated, each map in its own order;
  // they point into this list's maps, so an iterator must not outlive the list.
  auto snapshot = std::make_shared<const_iterator::Snapshot>();
  snapshot->reserve(_manually_created_transcripts.size() +
                    _generated_transcripts.size());
  for (const auto& [code, transcript] : _manually_created_transcripts) {
    snapshot->push_back(&transcript);
  }
  for (const auto& [code, transcript] : _generated_transcripts) {
    snapshot->push_back(&transcript);
  }
  return const_iterator(std::move(snapshot));
}

TranscriptList::const_iterator TranscriptList::end() const {
  // A default iterator marks the end; the fetcher tests begin() against it to see whether a list
  // is empty.
  return const_iterator();
}

std::string TranscriptList::str() const {
  std::vector<std::string> translation_items;
  translation_items.reserve(_translation_languages.size());
  for (const TranslationLanguage& target : _translation_languages) {
    translation_items.push_back(target.language_code + " (\"" +
                                target.language + "\")");
  }
  // Three headed sections separated by blank lines; an empty one prints None, e.g. a video with
  // only a generated track shows None under (MANUALLY CREATED).
  return "For this video (" + _video_id +
         ") transcripts are available in the following languages:\n\n"
         "(MANUALLY CREATED)\n" +
         language_description(transcript_items(_manually_created_transcripts)) +
         "\n\n(GENERATED)\n" +
         language_description(transcript_items(_generated_transcripts)) +
         "\n\n(TRANSLATION LANGUAGES)\n" +
         language_description(translation_items);
}

std::ostream& operator<<(std::ostream& out, const TranscriptList& list) {
  return out << list.str();
}

}  // namespace sublimo
