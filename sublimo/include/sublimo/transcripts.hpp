// The transcript catalogue of one video (TranscriptList) and its tracks
// (Transcript): listed, searched by language priority, fetched and
// translated.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <tsl/ordered_map.h>
#include <nlohmann/json_fwd.hpp>

#include "sublimo/types.hpp"

namespace sublimo {

namespace detail {
class HttpSession;
class PlayerCaptions;
}  // namespace detail

class Transcript {
 public:
  Transcript(std::shared_ptr<detail::HttpSession> http_client,
             std::string video_id, std::string url, std::string language,
             std::string language_code, bool is_generated,
             std::vector<TranslationLanguage> translation_languages);

  // Requests the timed-text document anew and parses it. A document that
  // the address withholds (marked so, or empty) comes through the player
  // service instead; TranscriptWithheld when that fails too.
  std::vector<TranscriptEntry> fetch(bool preserve_formatting = false) const;
  // A handle on the machine-translated variant; sends nothing.
  Transcript translate(const std::string& language_code) const;

  const std::string& video_id() const noexcept { return _video_id; }
  const std::string& language() const noexcept { return _language; }
  const std::string& language_code() const noexcept { return _language_code; }
  bool is_generated() const noexcept { return _is_generated; }
  const std::vector<TranslationLanguage>& translation_languages()
      const noexcept {
    return _translation_languages;
  }
  bool is_translatable() const noexcept {
    return !_translation_languages.empty();
  }

  // cs ("Čeština")[TRANSLATABLE]
  std::string str() const;

  // The address of the timed-text document (package-internal).
  const std::string& _url() const noexcept { return _document_url; }

 private:
  friend class TranscriptList;

  std::shared_ptr<detail::HttpSession> _http_client;
  // Shared by the transcripts of one catalogue and their translations;
  // none for a transcript made on its own, which asks the player service
  // for itself.
  std::shared_ptr<detail::PlayerCaptions> _player;
  // The track the document comes from: for a translation, the original's
  // language code and kind, and the code translated into (empty otherwise).
  std::string _track_language_code;
  bool _track_is_generated;
  std::string _translation_code;
  std::string _video_id;
  std::string _document_url;
  std::string _language;
  std::string _language_code;
  bool _is_generated;
  std::vector<TranslationLanguage> _translation_languages;
  tsl::ordered_map<std::string, std::string> _translation_languages_dict;
};

std::ostream& operator<<(std::ostream& out, const Transcript& transcript);

class TranscriptList {
 public:
  using TranscriptMap = tsl::ordered_map<std::string, Transcript>;

  TranscriptList(std::string video_id,
                 TranscriptMap manually_created_transcripts,
                 TranscriptMap generated_transcripts,
                 std::vector<TranslationLanguage> translation_languages,
                 std::string title = {});

  // Builds the catalogue from the caption-track description. Failures of
  // the JSON model (a missing member, a member of another type) pass up
  // unchanged. Its transcripts share `player` for withheld documents; a
  // new one (without the page's API key) when none is given. `title` is
  // the video's, as the page or the player service gives it.
  static TranscriptList build(
      std::shared_ptr<detail::HttpSession> http_client,
      const std::string& video_id, const nlohmann::json& captions_json,
      std::shared_ptr<detail::PlayerCaptions> player = nullptr,
      std::string title = {});

  const Transcript& find_transcript(const LanguageCodes& language_codes) const;
  const Transcript& find_manually_created_transcript(
      const LanguageCodes& language_codes) const;
  const Transcript& find_generated_transcript(
      const LanguageCodes& language_codes) const;

  const std::string& video_id() const noexcept { return _video_id; }
  // The video's title ("videoDetails" of the watch page, or of the player
  // service's answer when the catalogue comes from it); empty when the
  // service gave none.
  const std::string& title() const noexcept { return _title; }

  // Iteration takes a snapshot when it starts: the manually created
  // transcripts in map order, then the generated ones.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Transcript;
    using difference_type = std::ptrdiff_t;
    using pointer = const Transcript*;
    using reference = const Transcript&;

    const_iterator() = default;
    reference operator*() const { return *(*_snapshot)[_index]; }
    pointer operator->() const { return (*_snapshot)[_index]; }
    const_iterator& operator++() {
      ++_index;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++_index;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.at_end() == b.at_end() &&
             (a.at_end() ||
              (a._snapshot == b._snapshot && a._index == b._index));
    }

   private:
    friend class TranscriptList;
    using Snapshot = std::vector<const Transcript*>;
    explicit const_iterator(std::shared_ptr<const Snapshot> snapshot)
        : _snapshot(std::move(snapshot)) {}
    bool at_end() const { return !_snapshot || _index >= _snapshot->size(); }

    std::shared_ptr<const Snapshot> _snapshot;
    std::size_t _index = 0;
  };
  const_iterator begin() const;
  const_iterator end() const;

  std::string str() const;

 private:
  const Transcript& _find_transcript(
      const LanguageCodes& language_codes,
      std::initializer_list<const TranscriptMap*> transcript_maps) const;

  std::string _video_id;
  TranscriptMap _manually_created_transcripts;
  TranscriptMap _generated_transcripts;
  std::vector<TranslationLanguage> _translation_languages;
  std::string _title;
};

std::ostream& operator<<(std::ostream& out, const TranscriptList& list);

}  // namespace sublimo
