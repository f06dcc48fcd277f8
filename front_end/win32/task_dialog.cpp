// The boxes as task dialogs; a plain message box when a task dialog
// cannot be made.
#include "front_end/win32/task_dialog.hpp"

#include <commctrl.h>

#include <exception>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "front_end/shown_text.hpp"
#include "front_end/win32/detail_box.hpp"
#include "front_end/win32/wide_text.hpp"

namespace front_end::win32 {

namespace {

// The boxes' own texts, and the ids of their own buttons.
constexpr const wchar_t* YES = L"Ano";
constexpr const wchar_t* NO = L"Ne";
constexpr const wchar_t* OPEN_FOLDER = L"Otevřít složku";
constexpr int OPEN_FOLDER_ID = 1000;
constexpr const wchar_t* SHOW_DETAIL = L"Zobrazit podrobnosti";
constexpr int SHOW_DETAIL_ID = 1001;

// What the notifications need of the box.
struct Shown {
  HWND owner;
  std::string_view detail;
};

UINT message_box_type(BoxKind kind) {
  switch (kind) {
    case BoxKind::information:
      return MB_OK | MB_ICONINFORMATION;
    case BoxKind::question:
      return MB_YESNO | MB_ICONQUESTION;
    case BoxKind::error:
      break;
  }
  return MB_OK | MB_ICONERROR;
}

BoxAnswer answer_of(BoxKind kind, int pressed) {
  if (pressed == OPEN_FOLDER_ID) return BoxAnswer::open_folder;
  if (pressed == IDYES) return BoxAnswer::yes;
  return kind == BoxKind::question ? BoxAnswer::no : BoxAnswer::ok;
}

void show_detail(HWND box, const Shown& shown) {
  try {
    show_detail_box(box, shown.detail);
  } catch (const std::exception&) {
    // The detail box cannot be made (out of memory, say): the plain
    // message box still shows the text, if not all of a long one.
    try {
      MessageBoxW(box, widen(shown.detail).c_str(), L"Podrobnosti",
                  MB_OK | MB_ICONINFORMATION);
    } catch (const std::exception&) {
      // Not even the text can be made: the box stays as it was, as
      // nothing may leave through the task dialog's frames.
    }
  }
}

HRESULT CALLBACK on_box_notification(HWND box, UINT notification, WPARAM wparam,
                                     LPARAM, LONG_PTR data) {
  const auto& shown = *reinterpret_cast<const Shown*>(data);
  if (notification == TDN_CREATED) {
    // Wine draws a task dialog's texts with static controls, which take
    // "&" for a mnemonic and hide it; Windows' own task dialog shows it.
    // A file name or a failure text may hold one.
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      wchar_t name[8] = {};
      GetClassNameW(child, name, static_cast<int>(std::size(name)));
      const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
      if (std::wstring_view(name) == L"Static" &&
          (style & SS_TYPEMASK) != SS_ICON) {
        SetWindowLongPtrW(child, GWL_STYLE, style | SS_NOPREFIX);
        InvalidateRect(child, nullptr, TRUE);
      }
    }
    // Over the window, as TDF_POSITION_RELATIVE_TO_WINDOW asks: Wine 8
    // centres only the first task dialog of a process (its layout keeps
    // a static "first time" flag) and leaves every later one at the
    // owner's top left corner, the screen's when the window is there.
    if (shown.owner != nullptr) centre_over(box, shown.owner);
  }
  if (notification == TDN_BUTTON_CLICKED && wparam == SHOW_DETAIL_ID) {
    show_detail(box, shown);
    return S_FALSE;  // the box stays
  }
  return S_OK;
}

}  // namespace

BoxAnswer show_task_dialog(HWND owner, const MessageBox& given) {
  // Titles and failure messages come from outside: no controls, no bidi
  // overrides.
  const MessageBox box = shown_box(given);
  // A task dialog: the summary as its content, a failure's detail one
  // button further (show_detail_box), the question with buttons of its
  // own so that they read "Ano" and "Ne" on every Windows.
  const std::wstring title = widen(box.title);
  const std::wstring summary = widen(box.summary);
  std::vector<TASKDIALOG_BUTTON> buttons;
  if (box.kind == BoxKind::question) {
    buttons.push_back({IDYES, YES});
    buttons.push_back({IDNO, NO});
  }
  // A file written, or a list's folder that holds what was saved.
  if (!box.written_file.empty() || !box.written_folder.empty()) {
    buttons.push_back({OPEN_FOLDER_ID, OPEN_FOLDER});
  }
  if (!box.detail.empty()) buttons.push_back({SHOW_DETAIL_ID, SHOW_DETAIL});
  const Shown shown{owner, box.detail};

  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.hInstance = GetModuleHandleW(nullptr);
  // Escape and the close button dismiss every box; the question so
  // dismissed is answered "Ne".
  config.dwFlags =
      TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = title.c_str();
  config.pszContent = summary.c_str();
  config.pButtons = buttons.data();
  config.cButtons = static_cast<UINT>(buttons.size());
  switch (box.kind) {
    case BoxKind::question:
      // No task-dialog icon of its own; the shared one Windows owns.
      config.dwFlags |= TDF_USE_HICON_MAIN;
      config.hMainIcon = LoadIconW(nullptr, IDI_QUESTION);
      config.nDefaultButton = IDYES;
      break;
    case BoxKind::information:
      config.pszMainIcon = TD_INFORMATION_ICON;
      config.dwCommonButtons = TDCBF_OK_BUTTON;
      config.nDefaultButton = IDOK;
      break;
    case BoxKind::error:
      config.pszMainIcon = TD_ERROR_ICON;
      config.dwCommonButtons = TDCBF_OK_BUTTON;
      config.nDefaultButton = IDOK;
      break;
  }
  config.pfCallback = &on_box_notification;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&shown);

  int pressed = 0;
  if (SUCCEEDED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
    return answer_of(box.kind, pressed);
  }
  // Without a task dialog (out of memory, say) the plain message box still
  // tells it all.
  const std::wstring detail = widen(box.detail);
  const std::wstring text =
      detail.empty() ? summary : summary + L"\n\n" + detail;
  return answer_of(box.kind, MessageBoxW(owner, text.c_str(), title.c_str(),
                                         message_box_type(box.kind)));
}

}  // namespace front_end::win32
