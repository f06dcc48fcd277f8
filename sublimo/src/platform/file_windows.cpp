// Opening files by UTF-8 names on Windows: _wfopen with the name in UTF-16,
// long paths in the \\?\ form, and the system's reason when it fails.
#include <stdlib.h>  // _doserrno
#include <windows.h>

#include <cerrno>
#include <cwchar>

#include "platform/file.hpp"
#include "platform/windows.hpp"
#include "text/utf8.hpp"

namespace sublimo::detail {

// `path` as the system can open it. A full path of MAX_PATH (260)
// characters or more opens only in the \\?\ form, with no settings on
// Windows 10 and 11; that form takes the path exactly as written, so it is
// made from the full path (separators, "." and ".." resolved), and shorter
// paths keep their plain form.
std::wstring system_path(const std::wstring& path) {
  if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) return path;
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;  // opening it names the reason
  std::wstring full(needed, L'\0');
  const DWORD length =
      GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  if (full.size() < MAX_PATH) return path;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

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
  FilePtr file(
      ::_wfopen(system_path(to_utf16(path)).c_str(), wide_mode.c_str()));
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
  return std::filesystem::path(system_path(to_utf16(path)));
}

bool is_refused_file_name(std::string_view path) {
  return windows_refuses_file_name(path);
}

}  // namespace sublimo::detail
