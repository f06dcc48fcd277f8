// The system's file dialogs and the folder they remember between runs
// (HKEY_CURRENT_USER\Software\titulky, SaveFolder): where the save dialog
// starts, and the save dialog itself.
#pragma once

#include "front_end/win32/windows.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace front_end::win32 {

// The user's Documents folder, or an empty path (a dialog then opens where
// Windows chooses) when Windows cannot name it.
std::filesystem::path documents_folder();

// The folder the save dialog starts in: the one used last, or Documents
// when there is none or it is gone.
std::filesystem::path save_folder();
// Keeps `folder` for the next dialog, in this run and later ones. A folder
// that cannot be kept is only not remembered: the dialog still works.
void remember_save_folder(const std::filesystem::path& folder);

// The save dialog over `owner`, starting at `proposal` (folder and name,
// UTF-8); the chosen path, or none when the user cancels. The calling
// thread needs COM. Throws when the dialog cannot be shown.
std::optional<std::string> choose_save_file(HWND owner,
                                            const std::string& proposal);

}  // namespace front_end::win32
