// Opening files by UTF-8 names on Windows: _wfopen with the name in UTF-16,
// and the system's reason when it fails.
#include <stdlib.h>  // _doserrno
#include <windows.h>

#include <cerrno>
#include <cwchar>

#include "platform/file.hpp"
#include "platform/windows.hpp"
#include "text/utf8.hpp"

namespace sublimo::detail {

FilePtr open_file(const std::string& path, const char* mode,
                  std::error_code& error) {
  if (!is_valid_utf8(path)) {
    error.assign(ERROR_NO_UNICODE_TRANSLATION, windows_category());
    return nullptr;
  }
  const std::wstring wide_mode(mode,
                               mode + std::char_traits<char>::length(mode));
  errno = 0;
  _doserrno = 0;
  FilePtr file(::_wfopen(to_utf16(path).c_str(), wide_mode.c_str()));
  if (!file) {
    // _doserrno holds the system's error when the system refused; it stays
    // 0 when the C library refused the call before asking the system.
    if (_doserrno != 0) {
      error.assign(static_cast<int>(_doserrno), windows_category());
    } else {
      error.assign(errno, std::generic_category());
    }
  }
  return file;
}

std::filesystem::path file_path(const std::string& path) {
  return std::filesystem::path(to_utf16(path));
}

}  // namespace sublimo::detail
