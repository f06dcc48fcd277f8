// One owner per Windows handle the window program holds, each a
// std::unique_ptr with a named deleter, and the text of Windows' own error
// codes for the failures they report.
#pragma once

#include "front_end/win32/windows.hpp"

#include <memory>
#include <string_view>
#include <type_traits>

namespace front_end::win32 {

struct FontDeleter {
  void operator()(HFONT font) const noexcept { DeleteObject(font); }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// The system's message font (the one message boxes use) at `dpi`. Throws
// when Windows cannot make it.
UniqueFont message_font(int dpi);

struct IconDeleter {
  void operator()(HICON icon) const noexcept { DestroyIcon(icon); }
};
using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// Memory the shell hands out with CoTaskMemAlloc (known-folder paths).
struct CoTaskMemDeleter {
  void operator()(void* memory) const noexcept { CoTaskMemFree(memory); }
};
using UniqueCoTaskString = std::unique_ptr<wchar_t, CoTaskMemDeleter>;

// Memory moved with GlobalAlloc (the clipboard's), until the clipboard
// takes it.
struct GlobalDeleter {
  void operator()(HGLOBAL memory) const noexcept { GlobalFree(memory); }
};
using UniqueGlobal =
    std::unique_ptr<std::remove_pointer_t<HGLOBAL>, GlobalDeleter>;

// A COM interface pointer, released when it goes.
template <typename Interface>
struct ComReleaser {
  void operator()(Interface* pointer) const noexcept { pointer->Release(); }
};
template <typename Interface>
using UniqueCom = std::unique_ptr<Interface, ComReleaser<Interface>>;

// The device context of a window's client area, released on every path.
class WindowDc {
 public:
  explicit WindowDc(HWND window);
  ~WindowDc() { ReleaseDC(_window, _dc); }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;

  HDC get() const noexcept { return _dc; }

 private:
  HWND _window;
  HDC _dc;
};

// Selects an object into a device context and puts the previous one back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object)
      : _dc(dc), _previous(SelectObject(dc, object)) {}
  ~SelectedObject() { SelectObject(_dc, _previous); }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC _dc;
  HGDIOBJ _previous;
};

// A COM apartment for the calling thread (the save dialog needs one),
// left when the object goes.
class ComApartment {
 public:
  ComApartment();
  ~ComApartment() { CoUninitialize(); }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
};

// Throws std::runtime_error "<what>: <Windows' text for `code`>".
[[noreturn]] void throw_windows_error(std::string_view what, DWORD code);
// The same for GetLastError().
[[noreturn]] void throw_last_error(std::string_view what);

}  // namespace front_end::win32
