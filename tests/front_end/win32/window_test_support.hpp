// What the Win32 window tests share: a check that windows can be made (an
// X display under Wine), the thread's messages handled as the program's
// loop handles them, and the task dialogs of the thread and their detail
// boxes read back from their controls and answered, as a user would.
#pragma once

#include "front_end/win32/windows.hpp"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "front_end/win32/wide_text.hpp"

namespace window_test {

using front_end::win32::narrow;

// Windows need a display under Wine: say so once, plainly, instead of a
// failure in every test.
class DisplayCheck : public ::testing::Environment {
 public:
  void SetUp() override {
    const HWND probe =
        CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                        nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(probe, nullptr)
        << "cannot make a window: under Wine the window tests need an X "
           "display (run them under xvfb-run)";
    DestroyWindow(probe);
  }
};

// GoogleTest takes ownership of the environment.
[[maybe_unused]] inline ::testing::Environment* const display_check =
    ::testing::AddGlobalTestEnvironment(new DisplayCheck);

// ------------------------------------------------------------- windows

inline std::wstring text_of(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1,
                    L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

inline std::wstring class_of(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return name;
}

inline RECT rect_of(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

inline int height_of(HWND window) {
  const RECT rect = rect_of(window);
  return rect.bottom - rect.top;
}

inline bool is_icon(HWND control) {
  return (GetWindowLongPtrW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
}

// ------------------------------------------------------------- messages

// Whether WM_QUIT reached the thread's queue since the last call; takes it
// out, so that it ends no later message loop (a message box's included).
inline bool take_quit() {
  MSG message;
  return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

// Handles the thread's pending messages as the program's loop does, until
// `done` holds (at most 30 s, a guard against a hang).
inline bool pump_until(HWND dialog, const std::function<bool()>& done) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      continue;
    }
    if (message.message == WM_QUIT) {
      // Put back for the test to see.
      PostQuitMessage(static_cast<int>(message.wParam));
      return done();
    }
    if (dialog != nullptr && IsWindow(dialog) &&
        IsDialogMessageW(dialog, &message)) {
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

inline void pump(HWND dialog) {
  int rounds = 0;
  pump_until(dialog, [&] { return ++rounds > 20; });
}

// A visible dialog (#32770) of this thread that is not in `except`, or
// none.
inline HWND find_dialog(const std::set<HWND>& except = {}) {
  struct Search {
    const std::set<HWND>* except;
    HWND found;
  } search{&except, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<Search*>(data);
        if (!search->except->contains(window) &&
            class_of(window) == L"#32770" && IsWindowVisible(window)) {
          search->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The work area of the monitor `window` is on.
inline RECT work_area_of(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST),
                  &monitor);
  return monitor.rcWork;
}

inline bool inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top &&
         inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// Whether `inner` is centred over `outer`, to a pixel of rounding.
inline bool centred_over(const RECT& inner, const RECT& outer) {
  const auto close_to = [](long a, long b) { return a - b <= 1 && b - a <= 1; };
  return close_to(inner.left + inner.right, outer.left + outer.right) &&
         close_to(inner.top + inner.bottom, outer.top + outer.bottom);
}

// Calls `act` with each dialog the thread shows while this object lives,
// once per dialog, and `idle` at every other tick: a thread timer fires
// inside the dialog's own modal loop too.
class DialogWatcher {
 public:
  explicit DialogWatcher(std::function<void(HWND)> act,
                         std::function<void()> idle = {})
      : _act(std::move(act)), _idle(std::move(idle)) {
    current = this;
    _timer = SetTimer(nullptr, 0, 10, &DialogWatcher::on_timer);
  }
  ~DialogWatcher() {
    KillTimer(nullptr, _timer);
    current = nullptr;
  }
  DialogWatcher(const DialogWatcher&) = delete;
  DialogWatcher& operator=(const DialogWatcher&) = delete;

 private:
  static void CALLBACK on_timer(HWND, UINT, UINT_PTR, DWORD) {
    if (current == nullptr) return;
    const HWND dialog = find_dialog(current->_handled);
    if (dialog == nullptr) {
      if (current->_idle) current->_idle();
      return;
    }
    current->_handled.insert(dialog);
    current->_act(dialog);
  }

  static inline DialogWatcher* current = nullptr;
  std::function<void(HWND)> _act;
  std::function<void()> _idle;
  UINT_PTR _timer = 0;
  std::set<HWND> _handled;
};

// ------------------------------------------------------------- the boxes

// "\r\n" as "\n", as the action writes its texts.
inline std::string without_cr(std::string text) {
  std::erase(text, '\r');
  return text;
}

// The text on the clipboard, or "(none)".
inline std::string clipboard_text() {
  if (!OpenClipboard(nullptr)) return "(none)";
  std::string text = "(none)";
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* locked = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = narrow(locked);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

inline void empty_clipboard() {
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
}

// What a shown task dialog held, read from its controls as Wine makes
// them (a static control each for the icon and the summary, and the
// dialog's buttons), and the detail box "Zobrazit podrobnosti" opened
// over it, read from its own controls.
struct ShownBox {
  std::string title;
  std::string summary;
  HICON icon = nullptr;
  std::vector<int> buttons;               // ids of the dialog's buttons
  std::vector<std::string> button_texts;  // their texts
  int default_button = 0;
  RECT rect{};        // the dialog, as it appeared
  RECT owner_rect{};  // its owner, meanwhile
  RECT work_area{};   // of the dialog's monitor
  bool owned_by_window = false;
  bool window_disabled = false;      // modal: the owner takes no input
  bool text_without_prefix = false;  // "&" shown as it is, in every text
  // The detail box, after "Zobrazit podrobnosti" (not a button above).
  std::string show_detail_label;
  bool detail_shown = false;
  bool task_dialog_stayed = false;  // open beneath the detail box
  std::string detail_title;
  std::string detail;  // its text, "\n" between lines
  std::vector<std::string> detail_buttons;
  RECT detail_rect{};
  bool detail_owned_by_box = false;
  bool detail_scrolls = false;        // more text than it shows at once
  bool detail_end_reachable = false;  // scrolled down, the last line shows
  std::string copied;                 // by "Kopírovat podrobnosti"
  // The owner's own state meanwhile, read by the reader's `also_read`.
  bool busy = false;
  bool wait_cursor = false;
};

// How a box is answered: a question with its buttons, any box with its
// close button. (The Escape key closes a task dialog on Windows; Wine 8's
// task dialog ignores it when there is no Cancel button, so it is not
// tried here.)
enum class Answer { ano, ne, close };

// Reads and answers every box that the thread shows over `owner` while it
// lives. A box with a detail has it shown first, to read it, scroll it to
// its end and copy it, and the detail box closed again. A box is answered
// as `answer` says; a box without a question with OK, or "Otevřít složku"
// when `open_folder`. `also_read` adds what the test wants to know of its
// owner while the box is shown.
class BoxReader {
 public:
  explicit BoxReader(HWND owner, Answer answer = Answer::ne,
                     bool open_folder = false,
                     std::function<void(ShownBox&)> also_read = {})
      : _owner(owner),
        _answer(answer),
        _open_folder(open_folder),
        _also_read(std::move(also_read)) {
    current = this;
    _timer = SetTimer(nullptr, 0, 10, &BoxReader::on_timer);
  }
  ~BoxReader() {
    KillTimer(nullptr, _timer);
    current = nullptr;
  }
  BoxReader(const BoxReader&) = delete;
  BoxReader& operator=(const BoxReader&) = delete;

  const std::vector<ShownBox>& boxes() const { return _boxes; }
  // Whether a box is on the screen now.
  bool showing() const { return find_dialog() != nullptr; }

 private:
  static void CALLBACK on_timer(HWND, UINT, UINT_PTR, DWORD) {
    if (current != nullptr) current->tick();
  }

  void tick() {
    if (_reading == nullptr) {
      const HWND box = find_dialog(_handled);
      if (box == nullptr) return;
      _handled.insert(box);
      read_box(box);
      return;
    }
    // A box whose detail was asked for: its detail box, then the answer
    // once the detail box is gone.
    if (_detail == nullptr) {
      const HWND detail = find_dialog(_handled);
      if (detail == nullptr) return;
      _handled.insert(detail);
      _detail = detail;
      read_detail(detail);
      PostMessageW(detail, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    if (IsWindow(_detail) && IsWindowVisible(_detail)) return;
    _boxes.back().task_dialog_stayed =
        IsWindow(_reading) && IsWindowVisible(_reading);
    answer(_reading);
    _reading = nullptr;
    _detail = nullptr;
  }

  void read_box(HWND box) {
    ShownBox shown;
    shown.title = narrow(text_of(box));
    shown.rect = rect_of(box);
    shown.owner_rect = rect_of(_owner);
    shown.work_area = work_area_of(box);
    HWND show_detail = nullptr;
    shown.text_without_prefix = true;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
      if (class_of(child) == L"Static") {
        if (is_icon(child)) {
          shown.icon =
              reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
          continue;
        }
        if ((style & SS_NOPREFIX) == 0) shown.text_without_prefix = false;
        if (IsWindowVisible(child)) shown.summary = narrow(text_of(child));
      }
      if (class_of(child) == L"Button" && IsWindowVisible(child)) {
        const std::string text = narrow(text_of(child));
        if (text == "Zobrazit podrobnosti") {
          show_detail = child;
          shown.show_detail_label = text;
          continue;
        }
        shown.buttons.push_back(GetDlgCtrlID(child));
        shown.button_texts.push_back(text);
        if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
          shown.default_button = GetDlgCtrlID(child);
        }
      }
    }
    shown.owned_by_window = GetWindow(box, GW_OWNER) == _owner;
    shown.window_disabled = !IsWindowEnabled(_owner);
    if (_also_read) _also_read(shown);
    _boxes.push_back(shown);

    if (show_detail != nullptr) {
      _reading = box;
      PostMessageW(show_detail, BM_CLICK, 0, 0);
      return;
    }
    answer(box);
  }

  void read_detail(HWND detail) {
    ShownBox& shown = _boxes.back();
    shown.detail_shown = true;
    shown.detail_title = narrow(text_of(detail));
    shown.detail_rect = rect_of(detail);
    shown.detail_owned_by_box = GetWindow(detail, GW_OWNER) == _reading;
    HWND text = nullptr;
    HWND copy = nullptr;
    for (HWND child = GetWindow(detail, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      if (class_of(child) == L"Edit") text = child;
      if (class_of(child) == L"Button") {
        shown.detail_buttons.push_back(narrow(text_of(child)));
        if (shown.detail_buttons.back() == "Kopírovat podrobnosti") {
          copy = child;
        }
      }
    }
    if (text != nullptr) {
      shown.detail = without_cr(narrow(text_of(text)));
      SCROLLINFO scroll{};
      scroll.cbSize = sizeof scroll;
      scroll.fMask = SIF_ALL;
      GetScrollInfo(text, SB_VERT, &scroll);
      shown.detail_scrolls =
          scroll.nMax >= static_cast<int>(scroll.nPage) && scroll.nPage > 0;
      // Scrolled to the end, the last character is in the visible part.
      SendMessageW(text, WM_VSCROLL, SB_BOTTOM, 0);
      const int last = GetWindowTextLengthW(text) - 1;
      const auto position =
          static_cast<DWORD>(SendMessageW(text, EM_POSFROMCHAR, last, 0));
      RECT client{};
      GetClientRect(text, &client);
      const auto y = static_cast<short>(HIWORD(position));
      shown.detail_end_reachable =
          position != 0xFFFFFFFF && y >= 0 && y < client.bottom;
    }
    if (copy != nullptr) {
      empty_clipboard();
      SendMessageW(copy, BM_CLICK, 0, 0);
      shown.copied = without_cr(clipboard_text());
    }
  }

  void answer(HWND box) {
    const ShownBox& shown = _boxes.back();
    if (_answer == Answer::close) {
      PostMessageW(box, WM_CLOSE, 0, 0);
      return;
    }
    int button = IDOK;
    const auto has = [&](const std::string& text) {
      return std::find(shown.button_texts.begin(), shown.button_texts.end(),
                       text) != shown.button_texts.end();
    };
    if (has("Ano")) {
      button = _answer == Answer::ano ? IDYES : IDNO;
    } else if (_open_folder && has("Otevřít složku")) {
      button = shown.buttons[static_cast<std::size_t>(
          std::find(shown.button_texts.begin(), shown.button_texts.end(),
                    "Otevřít složku") -
          shown.button_texts.begin())];
    }
    PostMessageW(box, TDM_CLICK_BUTTON, button, 0);
  }

  static inline BoxReader* current = nullptr;
  HWND _owner;
  Answer _answer;
  bool _open_folder;
  std::function<void(ShownBox&)> _also_read;
  UINT_PTR _timer = 0;
  std::set<HWND> _handled;
  HWND _reading = nullptr;  // a box whose detail box is awaited
  HWND _detail = nullptr;
  std::vector<ShownBox> _boxes;
};

}  // namespace window_test
