// The DLL search order and the delay-load failure hook. MinGW-w64's
// delay-load helper (__delayLoadHelper2 in libmingwex) loads with
// LoadLibraryA and calls __pfnDliFailureHook2, when set, after a failed
// LoadLibraryA or GetProcAddress; a hook that returns nothing leaves it to
// raise the exception.
#include "front_end/win32/dll_loading.hpp"

#include "front_end/win32/windows.hpp"

// delayimp.h needs <windows.h> first.
#include <delayimp.h>

#include <exception>
#include <string>

#include "front_end/win32/handles.hpp"
#include "front_end/win32/wide_text.hpp"

namespace front_end::win32 {

namespace {

FARPROC WINAPI on_delay_load_failure(unsigned notification,
                                     PDelayLoadInfo info) {
  if (notification != dliFailLoadLib && notification != dliFailGetProc) {
    return nullptr;
  }
  // Nothing can go on without the DLL: the box, then the end. Ended at
  // once, as the work's other threads may wait on the network, and
  // nothing is being written while a DLL loads.
  std::wstring text = L"Program nemůže načíst systémovou knihovnu.";
  try {
    text = L"Program nemůže načíst systémovou knihovnu " + widen(info->szDll) +
           L".";
    if (notification == dliFailGetProc) {
      text += L"\n\nChybí v ní funkce ";
      text += info->dlp.fImportByName
                  ? widen(info->dlp.szProcName)
                  : L"#" + std::to_wstring(info->dlp.dwOrdinal);
      text += L".";
    }
  } catch (const std::exception&) {
    // Out of memory: the text without the name still says what happened;
    // nothing may leave the hook into the C helper.
  }
  MessageBoxW(nullptr, text.c_str(), L"YouTube Titulky do SRT",
              MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
  TerminateProcess(GetCurrentProcess(),
                   info->dwLastError != 0 ? info->dwLastError : 1);
  return nullptr;
}

}  // namespace

void load_dlls_from_system32_only() {
  if (!SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    throw_last_error("restricting where DLLs are loaded from");
  }
}

}  // namespace front_end::win32

// Read by the delay-load helper; declared extern "C" by delayimp.h, so
// defined here with C linkage.
PfnDliHook __pfnDliFailureHook2 = front_end::win32::on_delay_load_failure;
