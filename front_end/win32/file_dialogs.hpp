// The system's file dialogs (the common item dialogs of Windows Vista and
// later) and what the window remembers between runs
// (HKEY_CURRENT_USER\Software\titulky: SaveFolder, and beside it the
// format and the language chosen): where the dialogs start, the save
// dialog, and the folder dialog.
#pragma once

#include "front_end/win32/windows.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "front_end/folders.hpp"
#include "front_end/subtitle_format.hpp"

namespace front_end::win32 {

// The user's Documents folder, or an empty path (a dialog then opens where
// Windows chooses) when Windows cannot name it.
std::filesystem::path documents_folder();

// The folder the dialogs start in: the one used last, or Documents when
// there is none, it is gone, or it does not answer within
// REMEMBERED_FOLDER_BOUND. It is checked by `is_folder` (std::filesystem's
// by default) on a thread of its own (is_folder_within).
std::filesystem::path save_folder(
    const FolderCheck& is_folder = {},
    std::chrono::milliseconds limit = REMEMBERED_FOLDER_BOUND);
// Keeps `folder` for the next dialog, in this run and later ones. A folder
// that cannot be kept is only not remembered: the dialog still works.
void remember_save_folder(const std::filesystem::path& folder);

// A choice kept between runs under `name` ("Format", "Language"): its text,
// or empty when there is none. Keeping one that cannot be kept only
// forgets it.
std::wstring remembered_choice(const wchar_t* name);
void remember_choice(const wchar_t* name, const std::wstring& text);

// The save dialog ("Uložit jako") over `owner`, starting at `proposal`
// (folder and name, UTF-8), offering `format`'s files. Returns the path
// the action will write: the chosen name with the format's suffix
// (with_format_suffix), so "notes.txt" gives "notes.txt.srt" for SRT; or
// none when the user cancels. When
// that file exists the program asks itself whether to replace it,
// naming it ("Soubor „notes.txt.srt“ už existuje. Chcete ho nahradit?"):
// "Ne" returns to the dialog. The calling thread needs COM. Throws when the
// dialog cannot be shown.
std::optional<std::string> choose_save_file(
    HWND owner, const std::string& proposal,
    SubtitleFormat format = SubtitleFormat::srt);

// The folder dialog ("Vyberte složku") over `owner`, starting in
// `proposal` (a folder, UTF-8), or in save_folder() when that is empty.
// Returns the chosen folder (UTF-8), or none when the user cancels. The
// calling thread needs COM. Throws when the dialog cannot be shown.
std::optional<std::string> choose_folder(HWND owner,
                                         const std::string& proposal);

}  // namespace front_end::win32
