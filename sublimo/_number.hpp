// Reads a decimal number of seconds from an attribute value.
#pragma once

#include <stdexcept>
#include <string_view>

namespace sublimo::detail {

// The failure for a text that does not read as a number; its text quotes
// the value: could not convert string to float: '1,5'
class NumberFormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Surrounding white space ignored; an optional sign; digits with at most one
// decimal point and at least one digit; an optional exponent; or inf,
// infinity, nan in any letter case with an optional sign. Anything else
// throws NumberFormatError.
double read_double(std::string_view text);

}  // namespace sublimo::detail
