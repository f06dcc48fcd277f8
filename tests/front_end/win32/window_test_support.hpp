// What the Win32 window tests share: a check that windows can be made (an
// X display under Wine), the thread's messages handled as the program's
// loop handles them, and the task dialogs of the thread read back from the
// controls Wine makes them of and answered, as a user would.
#pragma once

#include "front_end/win32/windows.hpp"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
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

// A visible dialog (#32770) of this thread, or none; `except` is passed
// over.
inline HWND find_dialog(HWND except = nullptr) {
  struct Search {
    HWND except;
    HWND found;
  } search{except, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<Search*>(data);
        if (window != search->except && class_of(window) == L"#32770" &&
            IsWindowVisible(window)) {
          search->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Calls `act` with each dialog the thread shows while this object lives,
// once per dialog: a thread timer fires inside the dialog's own modal loop
// too.
class DialogWatcher {
 public:
  explicit DialogWatcher(std::function<void(HWND)> act) : _act(std::move(act)) {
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
    // The last dialog handled may still be closing.
    const HWND dialog = find_dialog(current->_handled);
    if (dialog == nullptr) return;
    current->_handled = dialog;
    current->_act(dialog);
  }

  static inline DialogWatcher* current = nullptr;
  std::function<void(HWND)> _act;
  UINT_PTR _timer = 0;
  HWND _handled = nullptr;
};

// ------------------------------------------------------------- the boxes

// What a shown task dialog held, read from its controls as Wine makes
// them: a static control each for the icon, the summary and the detail
// (hidden until asked for), a button that shows the detail, and the
// dialog's buttons.
struct ShownBox {
  std::string title;
  std::string summary;
  std::string detail;  // read after the detail was asked for
  HICON icon = nullptr;
  std::vector<int> buttons;               // ids of the dialog's buttons
  std::vector<std::string> button_texts;  // their texts
  int default_button = 0;
  std::string show_detail_label;  // the detail's button, before and after
  std::string hide_detail_label;
  bool detail_hidden_first = false;  // the detail waits to be asked for
  bool detail_shown_then = false;    // and is shown when asked
  int height = 0;                    // the dialog, as it appeared
  int expanded_height = 0;           // with the detail shown
  bool buttons_stay = false;         // the buttons did not move for the detail
  bool owned_by_window = false;
  bool window_disabled = false;      // modal: the owner takes no input
  bool text_without_prefix = false;  // "&" shown as it is, in every text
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
// lives. A box with a detail has it shown first, to read it. A box is
// answered as `answer` says; a box without a question with OK, or
// "Otevřít složku" when `open_folder`. `also_read` adds what the test
// wants to know of its owner while the box is shown.
class BoxReader {
 public:
  explicit BoxReader(HWND owner, Answer answer = Answer::ne,
                     bool open_folder = false,
                     std::function<void(ShownBox&)> also_read = {})
      : _owner(owner),
        _answer(answer),
        _open_folder(open_folder),
        _also_read(std::move(also_read)),
        _watcher([this](HWND box) { read_box(box); }) {}

  const std::vector<ShownBox>& boxes() const { return _boxes; }
  // Whether a box is on the screen now.
  bool showing() const { return find_dialog() != nullptr; }

 private:
  void read_box(HWND box) {
    ShownBox shown;
    shown.title = narrow(text_of(box));
    shown.height = height_of(box);
    HWND detail = nullptr;
    HWND show_detail = nullptr;
    HWND first_button = nullptr;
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
        if (IsWindowVisible(child)) {
          shown.summary = narrow(text_of(child));
        } else {
          detail = child;
        }
      }
      if (class_of(child) == L"Button" && IsWindowVisible(child)) {
        const std::string text = narrow(text_of(child));
        if (text == "Zobrazit podrobnosti") {
          show_detail = child;
          shown.show_detail_label = text;
          continue;
        }
        if (first_button == nullptr) first_button = child;
        shown.buttons.push_back(GetDlgCtrlID(child));
        shown.button_texts.push_back(text);
        if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
          shown.default_button = GetDlgCtrlID(child);
        }
      }
    }
    if (detail != nullptr && show_detail != nullptr) {
      shown.detail_hidden_first = true;
      const RECT button_before =
          first_button != nullptr ? rect_of(first_button) : RECT{};
      SendMessageW(show_detail, BM_CLICK, 0, 0);
      shown.detail = narrow(text_of(detail));
      shown.detail_shown_then = IsWindowVisible(detail) != FALSE;
      shown.hide_detail_label = narrow(text_of(show_detail));
      shown.expanded_height = height_of(box);
      const RECT button_after =
          first_button != nullptr ? rect_of(first_button) : RECT{};
      shown.buttons_stay = EqualRect(&button_before, &button_after) != FALSE;
    }
    shown.owned_by_window = GetWindow(box, GW_OWNER) == _owner;
    shown.window_disabled = !IsWindowEnabled(_owner);
    if (_also_read) _also_read(shown);
    _boxes.push_back(shown);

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

  HWND _owner;
  Answer _answer;
  bool _open_folder;
  std::function<void(ShownBox&)> _also_read;
  std::vector<ShownBox> _boxes;
  DialogWatcher _watcher;  // last: it calls read_box() until it goes
};

}  // namespace window_test
