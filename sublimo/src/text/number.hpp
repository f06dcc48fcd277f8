// Reads a decimal number of seconds from an attribute value, by fixed rules
// that no locale changes.
#pragma once

#include <string_view>

#include "sublimo/failures.hpp"

namespace sublimo::detail {

// The failure for a text that does not read as a number is public
// (sublimo/failures.hpp).
using sublimo::NumberFormatError;

// Accepted, after white space at both ends is dropped: an optional sign;
// digits with at most one decimal point and at least one digit; an optional
// exponent ("e" or "E", an optional sign, digits); or inf, infinity, nan in
// any letter case with an optional sign. Only ASCII digits count, and no
// underscores. White space is the set Python's str.strip() drops: ASCII
// white space (tab, line feed, vertical tab, form feed, carriage return,
// blank, U+001C..U+001F) and the Unicode spaces U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
//
// The result is correctly rounded; values beyond the range of a double give
// an infinity or zero of their sign. Anything else throws NumberFormatError.
double read_double(std::string_view text);

}  // namespace sublimo::detail
