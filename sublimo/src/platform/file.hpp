// Opening files by UTF-8 names. Linux takes the bytes of a name as they
// are; Windows reads a narrow name in the ANSI code page, so there the name
// goes to _wfopen in UTF-16, and a failure carries the system's own error.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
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

}  // namespace sublimo::detail
