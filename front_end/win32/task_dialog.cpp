// The boxes as task dialogs; a plain message box when a task dialog
// cannot be made.
#include "front_end/win32/task_dialog.hpp"

#include <commctrl.h>

#include <iterator>
#include <string>
#include <string_view>

#include "front_end/win32/wide_text.hpp"

namespace front_end::win32 {

namespace {

// The boxes' own texts, and the id of "Otevřít složku".
constexpr const wchar_t* YES = L"Ano";
constexpr const wchar_t* NO = L"Ne";
constexpr const wchar_t* OPEN_FOLDER = L"Otevřít složku";
constexpr int OPEN_FOLDER_ID = 1000;
constexpr const wchar_t* SHOW_DETAIL = L"Zobrazit podrobnosti";
constexpr const wchar_t* HIDE_DETAIL = L"Skrýt podrobnosti";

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

HRESULT CALLBACK on_box_notification(HWND box, UINT notification, WPARAM,
                                     LPARAM, LONG_PTR) {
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
  }
  return S_OK;
}

}  // namespace

BoxAnswer show_task_dialog(HWND owner, const MessageBox& box) {
  // A task dialog: the summary as its content, a failure's detail behind
  // "Zobrazit podrobnosti", the question with buttons of its own so that
  // they read "Ano" and "Ne" on every Windows.
  const std::wstring title = widen(box.title);
  const std::wstring summary = widen(box.summary);
  const std::wstring detail = widen(box.detail);
  const TASKDIALOG_BUTTON answers[] = {{IDYES, YES}, {IDNO, NO}};
  const TASKDIALOG_BUTTON open_folder[] = {{OPEN_FOLDER_ID, OPEN_FOLDER}};

  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.hInstance = GetModuleHandleW(nullptr);
  // Escape and the close button dismiss every box; the question so
  // dismissed is answered "Ne". The detail opens below the buttons, which
  // stay where they are however long it is.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION |
                   TDF_POSITION_RELATIVE_TO_WINDOW | TDF_EXPAND_FOOTER_AREA;
  config.pszWindowTitle = title.c_str();
  config.pszContent = summary.c_str();
  if (!detail.empty()) {
    config.pszExpandedInformation = detail.c_str();
    config.pszCollapsedControlText = SHOW_DETAIL;
    config.pszExpandedControlText = HIDE_DETAIL;
  }
  switch (box.kind) {
    case BoxKind::question:
      // No task-dialog icon of its own; the shared one Windows owns.
      config.dwFlags |= TDF_USE_HICON_MAIN;
      config.hMainIcon = LoadIconW(nullptr, IDI_QUESTION);
      config.pButtons = answers;
      config.cButtons = static_cast<UINT>(std::size(answers));
      config.nDefaultButton = IDYES;
      break;
    case BoxKind::information:
      config.pszMainIcon = TD_INFORMATION_ICON;
      config.dwCommonButtons = TDCBF_OK_BUTTON;
      if (!box.written_file.empty()) {
        config.pButtons = open_folder;
        config.cButtons = static_cast<UINT>(std::size(open_folder));
        config.nDefaultButton = IDOK;
      }
      break;
    case BoxKind::error:
      config.pszMainIcon = TD_ERROR_ICON;
      config.dwCommonButtons = TDCBF_OK_BUTTON;
      break;
  }
  config.pfCallback = &on_box_notification;

  int pressed = 0;
  if (SUCCEEDED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
    return answer_of(box.kind, pressed);
  }
  // Without a task dialog (out of memory, say) the plain message box still
  // tells it all.
  const std::wstring text =
      detail.empty() ? summary : summary + L"\n\n" + detail;
  return answer_of(box.kind, MessageBoxW(owner, text.c_str(), title.c_str(),
                                         message_box_type(box.kind)));
}

}  // namespace front_end::win32
