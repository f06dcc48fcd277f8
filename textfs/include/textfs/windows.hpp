// Windows at the API edge: UTF-8 text inside, UTF-16 for the W functions,
// and the system's own texts for its error codes. Windows only.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace textfs {

// `utf8` as UTF-16 for a W function. Throws std::system_error
// (ERROR_NO_UNICODE_TRANSLATION) when it is not valid UTF-8: a name that
// reached the system changed would be a different name.
std::wstring to_utf16(std::string_view utf8);

// `utf16` as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string to_utf8(std::wstring_view utf16);

// The category of Windows system error codes (GetLastError, _doserrno).
// Its messages are the system's texts (FormatMessageW, in the user's
// language), as UTF-8 without line end or final full stop, so that
// std::system_error(code, windows_category(), "cannot open file x.srt")
// reads "cannot open file x.srt: The system cannot find the path
// specified". The codes of missing files, refused access and the like
// compare equal to their std::errc conditions.
const std::error_category& windows_category();

// The system's text of Windows error `code`, as windows_category() gives it.
std::string windows_error_text(unsigned long code);

}  // namespace textfs
