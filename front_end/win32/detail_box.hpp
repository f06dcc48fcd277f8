// A failure's detail in a box of its own: a read-only text that scrolls,
// so that a detail of any length (a listing of 125 languages is 140 lines)
// stays on the screen and can be read to its end, with "Kopírovat
// podrobnosti" (the whole detail to the clipboard) and "Zavřít".
//
// Why a box of our own: a task dialog's expanded information grows with
// its text and never scrolls, on Windows as under Wine, so a long detail
// ran far below the screen with no way to reach it; an excerpt in the task
// dialog would still leave the rest one more box away. An edit control
// scrolls, lets the text be selected, and is read by screen readers.
#pragma once

#include "front_end/win32/windows.hpp"

#include <string>
#include <string_view>

namespace front_end::win32 {

// Shows `detail` (UTF-8, lines ending in "\n") modally over `owner`,
// centred over it and within its monitor's work area, until closed.
// Throws when the box cannot be made.
void show_detail_box(HWND owner, std::string_view detail);

// Puts `text` on the clipboard as Unicode text (CF_UNICODETEXT), owned by
// `owner`; false when the clipboard cannot be had (another program holds
// it).
bool copy_to_clipboard(HWND owner, const std::wstring& text);

// Places a window of the size of `window` centred over `owner`, moved
// into the work area of the owner's monitor where it would stick out.
void centre_over(HWND window, HWND owner);

}  // namespace front_end::win32
