// Opening files by UTF-8 names on Windows: _wfopen with the name in UTF-16,
// long paths in the \\?\ form, and the system's reason when it fails. A
// file is replaced by moving a new one over it, within its folder.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <stdlib.h>  // _doserrno
#include <sys/stat.h>
#include <windows.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cwchar>
#include <memory>
#include <mutex>
#include <vector>

#include "textfs/file.hpp"
#include "textfs/utf8.hpp"
#include "textfs/windows.hpp"

namespace textfs {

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

namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The error of the C library call that just failed: the system's when the
// system refused (in _doserrno), errno when the C library refused it.
std::error_code c_library_error() {
  if (_doserrno != 0) {
    return {static_cast<int>(_doserrno), windows_category()};
  }
  return {errno, std::generic_category()};
}

std::error_code last_error() {
  return {static_cast<int>(::GetLastError()), windows_category()};
}

// `path` up to and with its last separator; empty for a name in the
// current folder.
std::string folder_of(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? std::string()
                                        : path.substr(0, separator + 1);
}

// The file a symbolic link (or another name reparsed by the system) leads
// to, as the system names it ("\\?\C:\..."); empty when it cannot be
// opened.
std::string final_path(const std::wstring& path) {
  const Handle handle(::CreateFileW(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (handle.get() == INVALID_HANDLE_VALUE) return "";
  std::vector<wchar_t> buffer(MAX_PATH);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        handle.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return "";
    if (length < buffer.size()) {
      return to_utf8(std::wstring_view(buffer.data(), length));
    }
    buffer.resize(length + 1);
  }
  return "";
}

// ---- new files removed when the console closes -----------------------------
// The new files being written, in fixed slots that the console's handler
// (a thread of the system's) reads without allocating.
constexpr std::size_t NEW_FILE_SLOTS = 16;
constexpr std::size_t SLOT_UNITS = 32768;  // the longest \\?\ path
enum SlotState : int { slot_free, slot_filling, slot_named };
std::array<std::atomic<int>, NEW_FILE_SLOTS> slot_states{};
std::array<std::array<wchar_t, SLOT_UNITS>, NEW_FILE_SLOTS> slot_names{};

void (*before_replace_hook)() = nullptr;

void remember_new_file(const std::wstring& name) {
  if (name.size() >= SLOT_UNITS) return;
  for (std::size_t i = 0; i < NEW_FILE_SLOTS; ++i) {
    int expected = slot_free;
    if (!slot_states[i].compare_exchange_strong(expected, slot_filling)) {
      continue;
    }
    std::wmemcpy(slot_names[i].data(), name.c_str(), name.size() + 1);
    slot_states[i].store(slot_named);
    return;
  }
}

void forget_new_file(const std::wstring& name) {
  for (std::size_t i = 0; i < NEW_FILE_SLOTS; ++i) {
    if (slot_states[i].load() == slot_named && name == slot_names[i].data()) {
      slot_states[i].store(slot_free);
      return;
    }
  }
}

// The console is closing, or the user logging off, or the system shutting
// down: the process ends after this returns. Ctrl+C and Ctrl+Break are the
// program's own to handle.
BOOL WINAPI on_console_ending(DWORD event) {
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT ||
      event == CTRL_SHUTDOWN_EVENT) {
    remove_new_files_now();
  }
  return FALSE;  // the next handler, and in the end the system, goes on
}

void catch_console_ending() {
  static std::once_flag once;
  std::call_once(once,
                 [] { ::SetConsoleCtrlHandler(on_console_ending, TRUE); });
}

}  // namespace

void remove_new_files_now() noexcept {
  for (std::size_t i = 0; i < NEW_FILE_SLOTS; ++i) {
    if (slot_states[i].load() == slot_named) {
      ::DeleteFileW(slot_names[i].data());
    }
  }
}

void set_before_replace_for_testing(void (*hook)()) {
  before_replace_hook = hook;
}

bool is_own_file(const std::string&) { return true; }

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
  // _doserrno holds the system's error when the system refused; it stays
  // 0 when the C library refused the call before asking the system.
  if (!file) error = c_library_error();
  return file;
}

std::filesystem::path file_path(const std::string& path) {
  return std::filesystem::path(system_path(to_utf16(path)));
}

bool is_refused_file_name(std::string_view path) {
  return windows_refuses_file_name(path);
}

std::string file_name_key(std::string_view name) {
  if (!is_valid_utf8(name)) return std::string(name);
  const std::wstring wide = to_utf16(name);
  if (wide.empty()) return {};
  // The invariant locale's upper case is the file system's: one UTF-16
  // unit for one, independent of the user's language.
  const int size = static_cast<int>(wide.size());
  const int needed =
      ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(),
                      size, nullptr, 0, nullptr, nullptr, 0);
  if (needed <= 0) return std::string(name);
  std::wstring upper(static_cast<std::size_t>(needed), L'\0');
  if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(),
                      size, upper.data(), needed, nullptr, nullptr, 0) <= 0) {
    return std::string(name);
  }
  return to_utf8(upper);
}

std::string file_identity(const std::string& path) {
  if (!is_valid_utf8(path)) return {};
  const Handle handle(::CreateFileW(
      system_path(to_utf16(path)).c_str(), 0,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (handle.get() == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle.get(), &information)) return {};
  return std::to_string(information.dwVolumeSerialNumber) + ":" +
         std::to_string(information.nFileIndexHigh) + ":" +
         std::to_string(information.nFileIndexLow);
}

FileTarget examine_file(const std::string& path) {
  if (path.empty() || path.back() == '\\' || path.back() == '/' ||
      !is_valid_utf8(path) || windows_refuses_file_name(path) ||
      path.starts_with("\\\\.\\")) {
    return {FileKind::other, path};
  }
  const std::wstring wide = system_path(to_utf16(path));
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    const bool missing =
        error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return {missing ? FileKind::missing : FileKind::other, path};
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      (attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    return {FileKind::other, path};
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    std::string target = final_path(wide);
    if (target.empty()) return {FileKind::other, path};
    return {FileKind::regular, std::move(target)};
  }
  return {FileKind::regular, path};
}

bool may_write_file(const std::string& path, std::error_code& error) {
  const std::wstring wide = system_path(to_utf16(path));
  // Windows refuses to open a read-only file for writing (access denied);
  // so does this, also where the system itself would let it pass (Wine run
  // by root).
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    error.assign(ERROR_ACCESS_DENIED, windows_category());
    return false;
  }
  // Opened as _wfopen opens it, sharing reading and writing, and closed at
  // once: nothing is written.
  const Handle handle(::CreateFileW(
      wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (handle.get() != INVALID_HANDLE_VALUE) return true;
  error = last_error();
  return false;
}

FilePtr create_file_beside(const std::string& beside, const char* mode,
                           std::string& created, std::error_code& error) {
  const std::string folder = folder_of(beside);
  remove_stale_new_files(folder);
  catch_console_ending();
  const std::wstring wide_mode(mode,
                               mode + std::char_traits<char>::length(mode));
  constexpr int ATTEMPTS = 100;
  for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
    std::string name = folder + new_file_name();
    errno = 0;
    _doserrno = 0;
    // Text mode, as _wfopen's "w": each "\n" written becomes CR LF.
    const int fd =
        ::_wsopen(system_path(to_utf16(name)).c_str(),
                  _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT | _O_NOINHERIT,
                  _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = c_library_error();
      return nullptr;
    }
    errno = 0;
    _doserrno = 0;
    FilePtr file(::_wfdopen(fd, wide_mode.c_str()));
    if (!file) {
      error = c_library_error();
      ::_close(fd);
      remove_file(name);
      return nullptr;
    }
    remember_new_file(system_path(to_utf16(name)));
    created = std::move(name);
    return file;
  }
  error.assign(ERROR_FILE_EXISTS, windows_category());
  return nullptr;
}

bool replace_file(const std::string& from, const std::string& to,
                  std::error_code& error) {
  if (before_replace_hook != nullptr) before_replace_hook();
  const std::wstring wide_from = system_path(to_utf16(from));
  if (::MoveFileExW(wide_from.c_str(), system_path(to_utf16(to)).c_str(),
                    MOVEFILE_REPLACE_EXISTING)) {
    forget_new_file(wide_from);
    return true;
  }
  error = last_error();
  return false;
}

void remove_file(const std::string& path) noexcept {
  try {
    const std::wstring wide = system_path(to_utf16(path));
    ::DeleteFileW(wide.c_str());
    forget_new_file(wide);
  } catch (...) {
    // Only a name that is not UTF-8 throws, and no such file was made.
  }
}

}  // namespace textfs
