// The handle owners that do more than call one function, and failures
// carrying Windows' own text for their error code.
#include "front_end/win32/handles.hpp"

#include <objbase.h>

#include <stdexcept>
#include <string>

#include "textfs/windows.hpp"

namespace front_end::win32 {

UniqueFont message_font(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // The metrics are read for `dpi` rather than the system DPI, so a window on a 144 DPI monitor
  // gets a larger font.
  if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics,
                                  &metrics, 0, static_cast<UINT>(dpi))) {
    throw_last_error("reading the system's message font");
  }
  // Only the message font of the metrics is used; UniqueFont deletes it when its owner lets it go.
  UniqueFont font(CreateFontIndirectW(&metrics.lfMessageFont));
  if (!font) throw std::runtime_error("CreateFontIndirectW failed");
  return font;
}

WindowDc::WindowDc(HWND window) : _window(window), _dc(GetDC(window)) {
  if (_dc == nullptr) throw std::runtime_error("GetDC failed");
}

ComApartment::ComApartment() {
  // CoInitializeEx's S_FALSE (COM already started on this thread) passes the FAILED test, and the
  // destructor's CoUninitialize balances that call too.
  const HRESULT result = CoInitializeEx(
      nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (FAILED(result)) {
    throw_windows_error("starting COM", static_cast<DWORD>(result));
  }
}

void throw_windows_error(std::string_view what, DWORD code) {
  throw std::runtime_error(std::string(what) + ": " +
                           textfs::windows_error_text(code));
}

void throw_last_error(std::string_view what) {
  // GetLastError is read as the argument, before any work in throw_windows_error could change the
  // thread's last error.
  throw_windows_error(what, GetLastError());
}

}  // namespace front_end::win32
