// A window class whose window procedure is a member function: the object
// that creates a window is passed along with WM_NCCREATE, kept in the
// window's user data, and every later message goes to its
// handle_message(). Failures never cross Windows' own frames: one thrown
// while the window is being created makes create() throw it; one thrown
// later goes to on_failure().
#pragma once

#include "front_end/win32/windows.hpp"

#include <exception>
#include <utility>

namespace front_end::win32 {

template <typename Derived>
class BaseWindow {
 public:
  HWND hwnd() const noexcept { return _hwnd; }

  BaseWindow(const BaseWindow&) = delete;
  BaseWindow& operator=(const BaseWindow&) = delete;

 protected:
  BaseWindow() = default;
  // The window, if still there, no longer reaches the object.
  ~BaseWindow() {
    if (_hwnd != nullptr) {
      SetWindowLongPtrW(_hwnd, GWLP_USERDATA, 0);
      DestroyWindow(_hwnd);
    }
  }

  // Creates the window of class `class_name` (registered with window_proc
  // as its procedure) for this object.
  void create(const wchar_t* class_name, const wchar_t* title, DWORD style,
              DWORD extended_style, int x, int y, int width, int height,
              HWND owner, HINSTANCE instance) {
    _creation_failure = nullptr;
    const HWND created =
        CreateWindowExW(extended_style, class_name, title, style, x, y, width,
                        height, owner, nullptr, instance, this);
    if (_creation_failure) {
      if (created != nullptr) DestroyWindow(created);
      std::rethrow_exception(std::exchange(_creation_failure, nullptr));
    }
    if (created == nullptr) {
      static_cast<Derived*>(this)->on_creation_failed();
    }
  }

  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam,
                                      LPARAM lparam) {
    Derived* self = nullptr;
    if (message == WM_NCCREATE) {
      const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      self = static_cast<Derived*>(
          static_cast<BaseWindow*>(creation->lpCreateParams));
      self->_hwnd = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
      self = reinterpret_cast<Derived*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);

    LRESULT result = 0;
    try {
      result = self->handle_message(message, wparam, lparam);
    } catch (...) {
      if (message == WM_NCCREATE || message == WM_CREATE) {
        self->_creation_failure = std::current_exception();
        result = message == WM_NCCREATE ? FALSE : -1;
      } else {
        self->on_failure(std::current_exception());
      }
    }
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->_hwnd = nullptr;
    }
    return result;
  }

 private:
  HWND _hwnd = nullptr;
  std::exception_ptr _creation_failure;
};

}  // namespace front_end::win32
