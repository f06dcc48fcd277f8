// What the program asks of the Windows shell ("Otevřít složku"): Explorer
// on a written file's folder, with the file selected, and Explorer on a
// list's folder itself.
#pragma once

#include <string>

namespace front_end::win32 {

// `file` (UTF-8) as a full path, resolved as Windows resolves it for
// opening: a relative name against the current folder. Unchanged when
// Windows cannot resolve it.
std::string full_path(const std::string& file);

// Explorer on the folder of `file` (a full path, UTF-8) with the file
// selected. False when the shell cannot show it (the file is gone, say);
// nothing else happens then.
bool select_in_explorer(const std::string& file);

// Explorer on `folder` itself (a full path, UTF-8), showing what is in it.
// Only a folder is opened: a path that is a file (or nothing) is left
// alone, never started, and gives false, as does a shell that cannot show
// it; nothing else happens then.
bool open_folder(const std::string& folder);

}  // namespace front_end::win32
