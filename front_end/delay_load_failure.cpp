// The DLL search order and the delay-load failure hook. MinGW-w64's
// delay-load helper (__delayLoadHelper2 in libmingwex) loads with
// LoadLibraryA and calls __pfnDliFailureHook2, when set, after a failed
// LoadLibraryA or GetProcAddress; a hook that returns nothing leaves it to
// raise the exception.
#include "front_end/delay_load_failure.hpp"

#include <windows.h>
// delayimp.h needs <windows.h> first.
#include <delayimp.h>

#include <atomic>
#include <exception>
#include <system_error>

#include "textfs/windows.hpp"

namespace front_end {

namespace {

std::atomic<DelayLoadReport> reporter{nullptr};

FARPROC WINAPI on_delay_load_failure(unsigned notification,
                                     PDelayLoadInfo info) {
  if (notification != dliFailLoadLib && notification != dliFailGetProc) {
    return nullptr;
  }
  DelayLoadFailure failure{{}, {}, info->dwLastError};
  try {
    failure.dll = info->szDll;
    if (notification == dliFailGetProc) {
      failure.function = info->dlp.fImportByName
                             ? std::string(info->dlp.szProcName)
                             : "#" + std::to_string(info->dlp.dwOrdinal);
    }
  } catch (const std::exception&) {
    // Out of memory: the report without the names still says what
    // happened; nothing may leave the hook into the C helper.
  }
  const DelayLoadReport report = reporter.load();
  const unsigned code = report != nullptr ? report(failure) : 1;
  TerminateProcess(GetCurrentProcess(), code);
  return nullptr;
}

}  // namespace

std::string described(const DelayLoadFailure& failure,
                      std::string_view separator) {
  std::string text = "Program nemůže načíst systémovou knihovnu";
  if (!failure.dll.empty()) text += " " + failure.dll;
  text += ".";
  if (!failure.function.empty()) {
    text +=
        std::string(separator) + "Chybí v ní funkce " + failure.function + ".";
  }
  return text;
}

void restrict_dll_loading(DelayLoadReport report) {
  reporter.store(report);
  if (SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) == 0) {
    throw std::system_error(static_cast<int>(GetLastError()),
                            textfs::windows_category(),
                            "cannot restrict where DLLs are loaded from");
  }
}

}  // namespace front_end

// Read by the delay-load helper; declared extern "C" by delayimp.h, so
// defined here with C linkage.
PfnDliHook __pfnDliFailureHook2 = front_end::on_delay_load_failure;
