// Quoting of outside texts inside messages, as Python writes a string
// literal, so that a quoted code or value stays one readable line.
#pragma once

#include <string>
#include <string_view>

namespace sublimo::detail {

// `text` in single quotes (double quotes when it holds a single quote and no
// double quote), with backslashes, the quote in use, control characters and
// bytes that are not UTF-8 escaped: the result is one line of valid UTF-8.
std::string quote(std::string_view text);

}  // namespace sublimo::detail
