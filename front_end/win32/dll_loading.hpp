// Where the program's DLLs come from, and what a DLL that cannot be
// loaded does. The system DLLs that titulky.exe delay-loads (the
// network's and the dialogs', cmake/delay_load.cmake) would otherwise be
// looked for first in the exe's own folder, a Downloads folder as a rule,
// where any file named like one of them would be loaded and run; and a
// delay load that fails would raise a structured exception that ends the
// program without a word.
#pragma once

namespace front_end::win32 {

// Restricts the process's DLL search to System32 (for LoadLibrary without
// a search flag of its own, which is how the delay loads and the system
// DLLs' own loads ask). Called first thing in wWinMain, before any delay
// load. Throws when Windows refuses.
//
// A delay load that fails, of a DLL or of a function in it, then shows the
// error box "Program nemůže načíst systémovou knihovnu {name}." and ends
// the program with Windows' error code (ERROR_MOD_NOT_FOUND,
// ERROR_PROC_NOT_FOUND), through front_end::restrict_dll_loading.
void load_dlls_from_system32_only();

}  // namespace front_end::win32
