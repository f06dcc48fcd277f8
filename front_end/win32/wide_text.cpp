// UTF-8 <-> UTF-16 through Windows' own converter.
#include "front_end/win32/wide_text.hpp"

#include "front_end/win32/windows.hpp"

#include <limits>
#include <stdexcept>

#include "front_end/win32/handles.hpp"

namespace front_end::win32 {

namespace {

int checked_length(std::size_t size) {
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw std::length_error("text too long for the Windows API");
  }
  return static_cast<int>(size);
}

}  // namespace

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length = checked_length(utf8.size());
  const int wide_length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  if (wide_length == 0) throw_last_error("converting text to UTF-16");
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  if (MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(),
                          wide_length) != wide_length) {
    throw_last_error("converting text to UTF-16");
  }
  return wide;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int length = checked_length(utf16.size());
  const int narrow_length = WideCharToMultiByte(
      CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
  if (narrow_length == 0) throw_last_error("converting text to UTF-8");
  std::string text(static_cast<std::size_t>(narrow_length), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, text.data(),
                          narrow_length, nullptr, nullptr) != narrow_length) {
    throw_last_error("converting text to UTF-8");
  }
  return text;
}

}  // namespace front_end::win32
