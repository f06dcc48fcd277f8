// unescape: the package's one entry for decoding HTML character references,
// by the HTML standard's rules for references in text.
#pragma once

#include <string>
#include <string_view>

namespace sublimo::detail {

// `text` with every named and numeric character reference decoded once.
// Never fails; `text` must be valid UTF-8, and so is the result.
std::string unescape(std::string_view text);

}  // namespace sublimo::detail
