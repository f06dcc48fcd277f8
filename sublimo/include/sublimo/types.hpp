// Records and aliases shared by the retrieval package and its callers.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace sublimo {

// One timed caption line.
struct TranscriptEntry {
  std::string text;  // references decoded; markup removed unless kept
  double start;      // seconds from the beginning of the video
  double duration;   // seconds

  friend bool operator==(const TranscriptEntry&,
                         const TranscriptEntry&) = default;
};

// One language a transcript can be machine-translated into.
struct TranslationLanguage {
  std::string language;       // display name
  std::string language_code;  // selects the language in a translated address

  friend bool operator==(const TranslationLanguage&,
                         const TranslationLanguage&) = default;
};

// URL scheme ("http", "https") to proxy address.
using Proxies = std::map<std::string, std::string>;

// An ordered priority list of language codes, most wanted first. It also
// knows whether it is the built-in default ("en" alone), which prints as
// ('en',) where a caller's list prints as ['en'].
//
// It converts implicitly from a vector, from a braced list and from a single
// code. The single-code form is what lets `get_transcript(id, {"cs"})` reach
// a `std::optional<LanguageCodes>` parameter; a list of several codes is
// passed there as `LanguageCodes{"de", "en"}` or as a vector, because
// std::optional cannot be initialized from a braced list of several values.
class LanguageCodes {
 public:
  LanguageCodes() = default;
  LanguageCodes(std::vector<std::string> codes);            // NOLINT
  LanguageCodes(std::initializer_list<std::string> codes);  // NOLINT
  LanguageCodes(std::string code);                          // NOLINT
  LanguageCodes(const char* code);                          // NOLINT

  static LanguageCodes default_codes();

  const std::vector<std::string>& codes() const { return _codes; }
  bool is_default() const { return _is_default; }
  bool empty() const { return _codes.empty(); }
  std::size_t size() const { return _codes.size(); }
  auto begin() const { return _codes.begin(); }
  auto end() const { return _codes.end(); }

  // "['de', 'en']", "[]" or, for the built-in default, "('en',)".
  std::string str() const;

 private:
  std::vector<std::string> _codes;
  bool _is_default = false;
};

std::ostream& operator<<(std::ostream& out, const LanguageCodes& codes);

}  // namespace sublimo
