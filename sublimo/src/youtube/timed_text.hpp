// The timed-text parser: an XML timed-text document becomes transcript
// entries, with character references decoded and markup removed (or, on
// request, the ten formatting tags kept).
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sublimo/types.hpp"
#include "text/regex.hpp"

namespace sublimo::detail {

// The failure of the XML reader: expat's text with the line and the column
// (both counted from 1), e.g.
//   malformed timed-text document: undefined entity (line 1, column 12)
class XmlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A child with text that lacks the "start" attribute; the text names the
// child by its position among the root's children, counted from 1:
//   timed-text element 3 has no attribute 'start'
class MissingAttributeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the root's children in document order. A child's text is its
// character data up to its first child element or its end (references
// decoded, CDATA included, comments and processing instructions skipped);
// a child without any character there is skipped unread. Entities declared
// in the document itself are expanded within expat's amplification limits;
// nothing is ever loaded from outside the document. Immutable after
// construction; parse may run on several threads at once.
class TranscriptParser {
 public:
  static constexpr std::array<std::string_view, 10> FORMATTING_TAGS = {
      "strong", "em", "b", "i", "mark", "small", "del", "ins", "sub", "sup"};

  explicit TranscriptParser(bool preserve_formatting = false);

  // `plain_data` is the decoded document; any encoding it declares is
  // ignored. Throws XmlError (which wins over the others), or else the
  // first MissingAttributeError or NumberFormatError in document order.
  std::vector<TranscriptEntry> parse(std::string_view plain_data) const;

  // The markup removal alone, as parse applies it after unescape.
  std::string remove_markup(std::string_view text) const;

 private:
  static Regex _get_html_regex(bool preserve_formatting);

  Regex _html_regex;
};

}  // namespace sublimo::detail
