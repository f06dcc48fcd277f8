// The program's boxes on Windows: a front_end::MessageBox shown as a task
// dialog centred over the window, with the action's Czech title and
// summary, the question's own "Ano" and "Ne", "Otevřít složku" beside OK
// after a file was written or a list saved into a folder, and beside OK
// "Zobrazit podrobnosti" for a box with a detail (a failure's exact text,
// a list's videos not saved), which shows the detail in a box of its own
// (detail_box) and leaves the task dialog open.
#pragma once

#include "front_end/win32/windows.hpp"

#include "front_end/generate_action.hpp"

namespace front_end::win32 {

// What the user did with a box.
enum class BoxAnswer {
  ok,           // OK, or the box closed without a question
  yes,          // "Ano"
  no,           // "Ne", or the question closed (Escape, the close button)
  open_folder,  // "Otevřít složku"
};

// Shows `box` modally over `owner` (which it disables meanwhile) and
// returns the answer.
BoxAnswer show_task_dialog(HWND owner, const MessageBox& box);

}  // namespace front_end::win32
