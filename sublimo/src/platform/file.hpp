// Opening files by UTF-8 names. Linux takes the bytes of a name as they
// are; Windows reads a narrow name in the ANSI code page, so there the name
// goes to _wfopen in UTF-16 (in the \\?\ form when the full path is too
// long for the plain one), and a failure carries the system's own error.
// Also: which names Windows refuses for a file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace sublimo::detail {

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens the file named `path` (UTF-8) with an fopen `mode` ("w" is text
// mode: each "\n" written becomes CR LF on Windows). On failure returns
// null and sets `error` to why: errno on Linux; on Windows the system's
// error code in windows_category() (its text is the system's), or errno
// when the C library refused the call itself. Missing files compare equal
// to std::errc::no_such_file_or_directory on both.
FilePtr open_file(const std::string& path, const char* mode,
                  std::error_code& error);

// `path` (UTF-8) as a std::filesystem::path.
std::filesystem::path file_path(const std::string& path);

// True when Windows would not write a file by the name `path` (UTF-8) as
// its user means it. In its last part (after the last backslash or slash, and
// after a drive's "C:\" at the start): a reserved device name (CON, PRN,
// AUX, NUL, COM1-COM9, LPT1-LPT9, and COM or LPT with a superscript 1, 2 or
// 3), in any case, alone or with any extension; a character of
// < > : " | ? * or a control character; a dot or a space at the end. Such
// a name goes to a device (NUL.srt writes nowhere), is refused, or is
// silently changed. The same text rules on every platform, so they can be
// tested anywhere.
bool windows_refuses_file_name(std::string_view path);

// True when this platform cannot write a file named `path` (UTF-8) as its
// user means it: windows_refuses_file_name on Windows; never on Linux,
// where those names are ordinary names.
bool is_refused_file_name(std::string_view path);

#ifdef _WIN32
// `path` as the system opens it: a full path of MAX_PATH (260) characters
// or more in the \\?\ form (\\?\UNC\ for a share), made from the full
// path; shorter ones as they are. Windows only.
std::wstring system_path(const std::wstring& path);
#endif

}  // namespace sublimo::detail
