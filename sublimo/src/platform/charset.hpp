// Converting a response body from a named charset to UTF-8 with the
// platform's own converter: glibc's iconv on Linux, the Windows code pages
// (MultiByteToWideChar) on Windows, where there is no iconv.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sublimo::detail {

// `body` read in `charset` (a plain name such as "windows-1250", any case),
// as valid UTF-8; each byte the charset cannot read becomes U+FFFD. None
// when the platform does not know the charset. Throws std::system_error
// ("cannot convert from charset X: ...") when the converter fails for
// another reason than the text.
std::optional<std::string> convert_charset(std::string_view body,
                                           const std::string& charset);

}  // namespace sublimo::detail
