// The timed-text parser: an XML timed-text document becomes transcript
// entries, with character references decoded and markup removed (or, on
// request, the ten formatting tags kept).
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sublimo/_regex.hpp"
#include "sublimo/_types.hpp"

namespace sublimo::detail {

// The failure of the XML reader: its text is expat's, with line and column.
class XmlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A child with text that lacks the "start" attribute; the text names it.
class MissingAttributeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TranscriptParser {
 public:
  static constexpr std::array<std::string_view, 10> FORMATTING_TAGS = {
      "strong", "em", "b", "i", "mark", "small", "del", "ins", "sub", "sup"};

  explicit TranscriptParser(bool preserve_formatting = false);

  // Throws XmlError, MissingAttributeError or NumberFormatError.
  std::vector<TranscriptEntry> parse(std::string_view plain_data) const;

  // The markup removal alone, as parse applies it after unescape.
  std::string remove_markup(std::string_view text) const;

 private:
  static Regex _get_html_regex(bool preserve_formatting);

  Regex _html_regex;
};

}  // namespace sublimo::detail
