// The handle owners that do more than call one function, and the texts of
// Windows' error codes.
#include "front_end/win32/handles.hpp"

#include <objbase.h>

#include <stdexcept>
#include <string>

#include "front_end/win32/wide_text.hpp"

namespace front_end::win32 {

namespace {

struct LocalFreeDeleter {
  void operator()(wchar_t* memory) const noexcept { LocalFree(memory); }
};

// Windows' own text for an error code, in the user's language, without the
// line break FormatMessage ends it with.
std::string error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) {
    return "Windows error " + std::to_string(code);
  }
  const std::unique_ptr<wchar_t, LocalFreeDeleter> owned(buffer);
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' ||
                           text.back() == L' ')) {
    text.remove_suffix(1);
  }
  return narrow(text);
}

}  // namespace

WindowDc::WindowDc(HWND window) : _window(window), _dc(GetDC(window)) {
  if (_dc == nullptr) throw std::runtime_error("GetDC failed");
}

ComApartment::ComApartment() {
  const HRESULT result = CoInitializeEx(
      nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (FAILED(result)) {
    throw_windows_error("starting COM", static_cast<DWORD>(result));
  }
}

void throw_windows_error(std::string_view what, DWORD code) {
  throw std::runtime_error(std::string(what) + ": " + error_text(code));
}

void throw_last_error(std::string_view what) {
  throw_windows_error(what, GetLastError());
}

}  // namespace front_end::win32
