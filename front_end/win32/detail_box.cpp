// The detail box: a dialog made from an in-memory template (for the modal
// loop, Tab, Enter and Escape of the dialog manager), its controls made
// and placed in pixels at the box's DPI, in the message font, as the main
// window's are.
#include "front_end/win32/detail_box.hpp"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <exception>
#include <stdexcept>
#include <vector>

#include "front_end/win32/handles.hpp"
#include "front_end/win32/layout.hpp"
#include "front_end/win32/wide_text.hpp"

namespace front_end::win32 {

namespace {

constexpr const wchar_t* TITLE = L"Podrobnosti";
constexpr const wchar_t* COPY = L"Kopírovat podrobnosti";
constexpr const wchar_t* CLOSE = L"Zavřít";
constexpr int TEXT_ID = 100;
constexpr int COPY_ID = 101;  // "Zavřít" is IDCANCEL: Escape closes too

// Pixels at 96 DPI: Windows' dialog margins and spacing (the buttons are
// sized as the main window's, layout.hpp), and the text's width in average
// characters. The box is never taller than two thirds of the work area.
constexpr int MARGIN = 11;
constexpr int GAP = 7;
constexpr int TEXT_WIDTH_IN_CHARACTERS = 80;
constexpr int MINIMUM_LINES = 6;

RECT work_area_of(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST),
                  &monitor);
  return monitor.rcWork;
}

// The edit control wants CR LF between lines.
std::wstring with_crlf(std::string_view detail) {
  const std::wstring text = widen(detail);
  std::wstring result;
  result.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) result += L'\r';
    result += text[i];
  }
  return result;
}

class DetailBox {
 public:
  explicit DetailBox(std::string_view detail) : _text(with_crlf(detail)) {}

  void show(HWND owner) {
    // The template: a resizable popup with a caption, no controls (they
    // are made in WM_INITDIALOG), the title; sizes come later.
    std::vector<WORD> dialog(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    DLGTEMPLATE header{};
    header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                   DS_MODALFRAME | DS_NOIDLEMSG;
    std::memcpy(dialog.data(), &header, sizeof header);
    dialog.push_back(0);  // no menu
    dialog.push_back(0);  // the standard dialog class
    for (const wchar_t* c = TITLE; *c != L'\0'; ++c) {
      dialog.push_back(static_cast<WORD>(*c));
    }
    dialog.push_back(0);
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr),
        reinterpret_cast<const DLGTEMPLATE*>(dialog.data()), owner,
        &DetailBox::procedure, reinterpret_cast<LPARAM>(this));
    if (_failure) std::rethrow_exception(_failure);
    if (result == -1) throw_last_error("showing the detail");
  }

 private:
  static INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wparam,
                                    LPARAM lparam) {
    if (message == WM_INITDIALOG) {
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    }
    auto* self =
        reinterpret_cast<DetailBox*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (self == nullptr) return FALSE;
    // Nothing may cross the dialog manager's frames: a failure ends the
    // box and is thrown again by show().
    try {
      return self->handle(dialog, message, wparam, lparam);
    } catch (...) {
      self->_failure = std::current_exception();
      EndDialog(dialog, IDABORT);
      return TRUE;
    }
  }

  INT_PTR handle(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_INITDIALOG: {
        _dialog = dialog;
        create_controls();
        apply_dpi(static_cast<int>(GetDpiForWindow(dialog)));
        size_to_text();
        centre_over(dialog, GetWindow(dialog, GW_OWNER));
        // The keyboard in the text, at its start, so that the arrows and
        // Page Down scroll it; Enter and Escape close the box.
        SetFocus(_text_box);
        SendMessageW(_text_box, EM_SETSEL, 0, 0);
        return FALSE;
      }
      case WM_SIZE:
        place_controls();
        return TRUE;
      case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        info->ptMinTrackSize = _minimum;
        return TRUE;
      }
      case WM_DPICHANGED: {
        apply_dpi(HIWORD(wparam));
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(_dialog, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left,
                     suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
      }
      case WM_COMMAND:
        if (LOWORD(wparam) == COPY_ID && HIWORD(wparam) == BN_CLICKED) {
          // Held by another program: nothing is copied, and the text can
          // still be selected and copied with Ctrl+C.
          if (!copy_to_clipboard(_dialog, _text)) MessageBeep(MB_ICONWARNING);
          return TRUE;
        }
        if (LOWORD(wparam) == IDCANCEL) {
          EndDialog(_dialog, IDCANCEL);
          return TRUE;
        }
        break;
      default:
        break;
    }
    return FALSE;
  }

  void create_controls() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto make = [&](const wchar_t* control_class, const wchar_t* text,
                          DWORD style, DWORD extended_style, int id) {
      const HWND control = CreateWindowExW(
          extended_style, control_class, text,
          WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0, 0, 0, _dialog,
          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
      if (control == nullptr) throw_last_error("creating the detail's box");
      return control;
    };
    _text_box = make(WC_EDITW, L"",
                     ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL,
                     WS_EX_CLIENTEDGE, TEXT_ID);
    // No limit of the 32,767 characters a user may type.
    SendMessageW(_text_box, EM_SETLIMITTEXT, 0, 0);
    SetWindowTextW(_text_box, _text.c_str());
    _copy_button = make(WC_BUTTONW, COPY, BS_PUSHBUTTON, 0, COPY_ID);
    _close_button = make(WC_BUTTONW, CLOSE, BS_DEFPUSHBUTTON, 0, IDCANCEL);
    SendMessageW(_dialog, DM_SETDEFID, IDCANCEL, 0);
  }

  void apply_dpi(int dpi) {
    _dpi = dpi;
    UniqueFont font = message_font(dpi);
    for (const HWND control : {_text_box, _copy_button, _close_button}) {
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()),
                   TRUE);
    }
    _font = std::move(font);
    const WindowDc dc(_dialog);
    const SelectedObject selected(dc.get(), _font.get());
    GetTextMetricsW(dc.get(), &_metrics);
    const auto width_of = [&](const wchar_t* text) {
      SIZE size{};
      GetTextExtentPoint32W(dc.get(), text, static_cast<int>(std::wcslen(text)),
                            &size);
      return button_width(static_cast<int>(size.cx), dpi);
    };
    _copy_width = width_of(COPY);
    _close_width = width_of(CLOSE);
    _button_height = control_height(_metrics.tmHeight, dpi);
  }

  // The box as large as the text needs, up to 80 characters wide and two
  // thirds of the work area high; the text scrolls beyond.
  void size_to_text() {
    const RECT work = work_area_of(_dialog);
    const int margin = scale(MARGIN, _dpi);
    const int gap = scale(GAP, _dpi);
    const int frame =
        2 * GetSystemMetricsForDpi(SM_CXEDGE, static_cast<UINT>(_dpi));
    const int scroll_bar =
        GetSystemMetricsForDpi(SM_CXVSCROLL, static_cast<UINT>(_dpi));
    const auto margins =
        static_cast<DWORD>(SendMessageW(_text_box, EM_GETMARGINS, 0, 0));
    const int text_frame = frame + LOWORD(margins) + HIWORD(margins);

    RECT outer{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&outer, GetWindowLongW(_dialog, GWL_STYLE), FALSE,
                             GetWindowLongW(_dialog, GWL_EXSTYLE),
                             static_cast<UINT>(_dpi));
    const int outer_width = outer.right - outer.left;
    const int outer_height = outer.bottom - outer.top;

    const int widest = (work.right - work.left) - outer_width - 2 * margin;
    const int line = static_cast<int>(_metrics.tmHeight);
    const int text_width = std::min(
        TEXT_WIDTH_IN_CHARACTERS * static_cast<int>(_metrics.tmAveCharWidth) +
            text_frame + scroll_bar,
        widest);
    // The text's height at that width, wrapped as the edit wraps it.
    RECT measured{0, 0, text_width - text_frame - scroll_bar, 0};
    {
      const WindowDc dc(_dialog);
      const SelectedObject selected(dc.get(), _font.get());
      DrawTextW(dc.get(), _text.c_str(), static_cast<int>(_text.size()),
                &measured,
                DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX |
                    DT_EXPANDTABS);
    }
    const int highest = (work.bottom - work.top) * 2 / 3 - outer_height -
                        2 * margin - gap - _button_height;
    // A screen too small for even the fewest lines gets them all the same.
    const int text_height = std::max(
        std::min(static_cast<int>(measured.bottom) + frame + line, highest),
        MINIMUM_LINES * line + frame);

    const int buttons_width = _copy_width + gap + _close_width;
    const int client_width = 2 * margin + std::max(text_width, buttons_width);
    const int client_height = 2 * margin + text_height + gap + _button_height;
    _minimum = {outer_width + 2 * margin + buttons_width,
                outer_height + 2 * margin + MINIMUM_LINES * line + frame + gap +
                    _button_height};
    SetWindowPos(_dialog, nullptr, 0, 0, outer_width + client_width,
                 outer_height + client_height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The text fills the box above the buttons, which sit at the bottom
  // right, "Zavřít" last.
  void place_controls() {
    if (_font == nullptr) return;
    RECT client{};
    GetClientRect(_dialog, &client);
    const int margin = scale(MARGIN, _dpi);
    const int gap = scale(GAP, _dpi);
    const int buttons_y = client.bottom - margin - _button_height;
    const int close_x = client.right - margin - _close_width;
    const int copy_x = close_x - gap - _copy_width;
    MoveWindow(_text_box, margin, margin, client.right - 2 * margin,
               std::max(buttons_y - gap - margin, 0), TRUE);
    MoveWindow(_copy_button, copy_x, buttons_y, _copy_width, _button_height,
               TRUE);
    MoveWindow(_close_button, close_x, buttons_y, _close_width, _button_height,
               TRUE);
  }

  std::wstring _text;
  std::exception_ptr _failure;
  HWND _dialog = nullptr;
  HWND _text_box = nullptr;
  HWND _copy_button = nullptr;
  HWND _close_button = nullptr;
  int _dpi = REFERENCE_DPI;
  UniqueFont _font;
  TEXTMETRICW _metrics{};
  int _copy_width = 0;
  int _close_width = 0;
  int _button_height = 0;
  POINT _minimum{};
};

// The clipboard, open for one use.
class OpenClipboardGuard {
 public:
  explicit OpenClipboardGuard(HWND owner) : _open(OpenClipboard(owner)) {}
  ~OpenClipboardGuard() {
    if (_open) CloseClipboard();
  }
  OpenClipboardGuard(const OpenClipboardGuard&) = delete;
  OpenClipboardGuard& operator=(const OpenClipboardGuard&) = delete;

  explicit operator bool() const { return _open; }

 private:
  bool _open;
};

}  // namespace

void show_detail_box(HWND owner, std::string_view detail) {
  DetailBox box(detail);
  box.show(owner);
}

bool copy_to_clipboard(HWND owner, const std::wstring& text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
  if (!memory) return false;
  void* locked = GlobalLock(memory.get());
  if (locked == nullptr) return false;
  std::memcpy(locked, text.c_str(), bytes);
  GlobalUnlock(memory.get());

  const OpenClipboardGuard clipboard(owner);
  if (!clipboard || !EmptyClipboard()) return false;
  if (SetClipboardData(CF_UNICODETEXT, memory.get()) == nullptr) return false;
  memory.release();  // the clipboard's now
  return true;
}

void centre_over(HWND window, HWND owner) {
  RECT own{};
  GetWindowRect(window, &own);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  RECT over{};
  if (owner == nullptr || !GetWindowRect(owner, &over)) {
    over = work_area_of(window);
  }
  const RECT work = work_area_of(owner != nullptr ? owner : window);
  int x = (over.left + over.right - width) / 2;
  int y = (over.top + over.bottom - height) / 2;
  // Kept within the work area; a window larger than it at its top left.
  x = std::max(std::min(x, static_cast<int>(work.right) - width),
               static_cast<int>(work.left));
  y = std::max(std::min(y, static_cast<int>(work.bottom) - height),
               static_cast<int>(work.top));
  SetWindowPos(window, nullptr, x, y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace front_end::win32
