// What a delay load that fails does, in both Windows programs (titulky.exe
// and titulky-cli.exe). The system DLLs they delay-load (the network's,
// and the window's dialogs': cmake/delay_load.cmake) are loaded by the
// first call into them; one that cannot be loaded, or lacks a function,
// would otherwise raise a structured exception that ends the program
// without a word. Each program says it its own way (a box, a line on
// standard error) through the one hook here. Windows only.
#pragma once

#include <string>
#include <string_view>

namespace front_end {

struct DelayLoadFailure {
  std::string dll;       // "bcrypt.dll"; empty when it could not be read
  std::string function;  // the missing function ("#12" by ordinal); empty
                         // when the DLL itself did not load
  unsigned long error;   // Windows' error code (ERROR_MOD_NOT_FOUND, ...)
};

// "Program nemůže načíst systémovou knihovnu bcrypt.dll.", and for a
// missing function `separator` and "Chybí v ní funkce BCryptGenRandom.".
std::string described(const DelayLoadFailure& failure,
                      std::string_view separator);

// Tells the user of a failed delay load and gives the exit code the
// process ends with. Runs on the thread whose call failed.
using DelayLoadReport = unsigned (*)(const DelayLoadFailure&) noexcept;

// Restricts the process's DLL search to System32 (for LoadLibrary without
// a search flag of its own, which is how the delay loads and the system
// DLLs' own loads ask: the program's folder, often Downloads, is never
// searched), and makes `report` what a failed delay load calls; the
// process then ends at once (other threads may wait on the network, and
// nothing is written while a DLL loads). Called first thing, before any
// delay load. Throws std::system_error when Windows refuses.
void restrict_dll_loading(DelayLoadReport report);

}  // namespace front_end
