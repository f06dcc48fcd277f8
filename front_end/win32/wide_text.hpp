// Text is UTF-8 inside the program and UTF-16 at the Windows API: these two
// conversions are the only crossing.
#pragma once

#include <string>
#include <string_view>

namespace front_end::win32 {

// Invalid UTF-8 becomes U+FFFD, as everywhere else in the program.
std::wstring widen(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view utf16);

}  // namespace front_end::win32
