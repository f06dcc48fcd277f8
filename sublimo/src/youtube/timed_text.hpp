// The timed-text parser: an XML timed-text document becomes transcript
// entries, with character references decoded and markup removed (or, on
// request, the ten formatting tags kept).
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sublimo/failures.hpp"
#include "sublimo/types.hpp"
#include "text/regex.hpp"

namespace sublimo::detail {

// The parser's failures are public (sublimo/failures.hpp).
using sublimo::MissingAttributeError;
using sublimo::XmlError;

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
