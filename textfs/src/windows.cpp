// Windows at the API edge: UTF-16 conversions and the system's error texts.
#include "textfs/windows.hpp"

#include <windows.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>

namespace textfs {

namespace {

// The buffer FormatMessageW allocates with FORMAT_MESSAGE_ALLOCATE_BUFFER.
struct LocalFreer {
  // unique_ptr calls this only for a non-null pointer, so a failed FormatMessageW that left the
  // buffer null frees nothing.
  void operator()(wchar_t* text) const noexcept { ::LocalFree(text); }
};
using LocalText = std::unique_ptr<wchar_t, LocalFreer>;

// The Windows conversion calls take int lengths: a larger size throws here, where a cast would
// turn negative.
int checked_length(std::size_t size) {
  if (size > static_cast<std::size_t>(INT_MAX)) {
    throw std::length_error("text too long for a Windows conversion");
  }
  return static_cast<int>(size);
}

class WindowsCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "windows"; }

  // Codes in this category are GetLastError values, so the text comes from the system's own
  // message table.
  std::string message(int code) const override {
    return windows_error_text(static_cast<unsigned long>(code));
  }

  std::error_condition default_error_condition(
      int code) const noexcept override {
    // Known codes map to portable conditions, so a test such as error ==
    // std::errc::no_such_file_or_directory holds for a Windows code as it does for an errno code.
    // Any other code stays a condition of this category.
    switch (code) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_DRIVE:
      case ERROR_BAD_NETPATH:
      case ERROR_BAD_NET_NAME:
        return std::errc::no_such_file_or_directory;
      case ERROR_ACCESS_DENIED:
      case ERROR_SHARING_VIOLATION:
      case ERROR_LOCK_VIOLATION:
        return std::errc::permission_denied;
      case ERROR_INVALID_NAME:
      case ERROR_BAD_PATHNAME:
      case ERROR_DIRECTORY:
      case ERROR_NO_UNICODE_TRANSLATION:
        return std::errc::invalid_argument;
      case ERROR_FILENAME_EXCED_RANGE:
        return std::errc::filename_too_long;
      case ERROR_FILE_EXISTS:
      case ERROR_ALREADY_EXISTS:
        return std::errc::file_exists;
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL:
        return std::errc::no_space_on_device;
      case ERROR_WRITE_PROTECT:
        return std::errc::read_only_file_system;
      case ERROR_NOT_ENOUGH_MEMORY:
      case ERROR_OUTOFMEMORY:
        return std::errc::not_enough_memory;
      default:
        return {code, *this};
    }
  }
};

}  // namespace

std::wstring to_utf16(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = checked_length(utf8.size());
  // The first call, with no buffer, returns the number of UTF-16 units needed.
  // MB_ERR_INVALID_CHARS makes ill-formed UTF-8 fail with 0 and throw, rather than being replaced
  // silently.
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS,
                                           utf8.data(), size, nullptr, 0);
  if (length == 0) {
    throw std::system_error(static_cast<int>(::GetLastError()),
                            windows_category(),
                            "cannot convert a text from UTF-8 to UTF-16");
  }
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size,
                        out.data(), length);
  return out;
}

std::string to_utf8(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = checked_length(utf16.size());
  // A size query first, then the same call fills a string of exactly that length.
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size,
                                           nullptr, 0, nullptr, nullptr);
  if (length == 0) {
    throw std::system_error(static_cast<int>(::GetLastError()),
                            windows_category(),
                            "cannot convert a text from UTF-16 to UTF-8");
  }
  std::string out(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), length,
                        nullptr, nullptr);
  return out;
}

std::string windows_error_text(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // Takes ownership before any return, so the buffer is freed on every path, including when
  // to_utf8 throws.
  const LocalText owner(buffer);
  if (length == 0) return "Windows error " + std::to_string(code);
  std::string text = to_utf8(std::wstring_view(buffer, length));
  const auto drop_blanks = [&text] {
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
      text.pop_back();
    }
  };
  // Trailing line breaks, then one final period, then blanks again are dropped. For example,
  // "Access is denied.\r\n" becomes "Access is denied", ready to be placed inside a longer
  // message.
  drop_blanks();
  if (!text.empty() && text.back() == '.') text.pop_back();
  drop_blanks();
  return text;
}

const std::error_category& windows_category() {
  // A function-local static is built once, with thread-safe start-up, so every caller gets the
  // same object, and std::error_code compares categories by that address.
  static const WindowsCategory category;
  return category;
}

}  // namespace textfs
