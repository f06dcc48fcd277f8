// A program for the DLL-loading tests: runs titulky.exe's start-up (the
// DLL search order; the delay-load failure hook is linked with it), then
// makes one delay load.
//
//   dll_probe planted [--as-before]   calls bcrypt (delay-loaded), as the
//                                     first fetch does; exits 0 when the
//                                     bcrypt.dll loaded is not the one
//                                     beside the probe, 10 when it is.
//                                     --as-before skips the search order.
//   dll_probe missing-dll             calls into a DLL that does not exist
//   dll_probe missing-function        calls a function version.dll lacks
//
// The last two end in the hook's box; returning from them is a failure
// (exit 20). With --console after them the start-up is titulky-cli.exe's
// instead, whose hook says it on standard error.
#include <windows.h>

#include <filesystem>
#include <string_view>

#include "front_end/cli/console.hpp"
#include "front_end/win32/dll_loading.hpp"

// Delay-loaded from the libraries the test build makes: a DLL no system
// has, and a function version.dll does not export.
extern "C" int WINAPI TitulkyMissingFunction();
extern "C" int WINAPI TitulkyNoSuchFunction();
extern "C" LONG WINAPI BCryptGenRandom(void*, UCHAR*, ULONG, ULONG);

namespace {

std::filesystem::path module_path(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  return path;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  if (argc < 2) return 2;
  const std::wstring_view mode = argv[1];
  const std::wstring_view option = argc > 2 ? argv[2] : L"";
  if (option == L"--console") {
    front_end::cli::load_dlls_from_system32_only();
  } else if (option != L"--as-before") {
    front_end::win32::load_dlls_from_system32_only();
  }

  if (mode == L"planted") {
    UCHAR random[4] = {};
    BCryptGenRandom(nullptr, random, sizeof random,
                    0x00000002 /* BCRYPT_USE_SYSTEM_PREFERRED_RNG */);
    const HMODULE bcrypt = GetModuleHandleW(L"bcrypt.dll");
    if (bcrypt == nullptr) return 3;
    const bool beside =
        module_path(bcrypt).parent_path() == module_path(nullptr).parent_path();
    return beside ? 10 : 0;
  }
  if (mode == L"missing-dll") TitulkyMissingFunction();
  if (mode == L"missing-function") TitulkyNoSuchFunction();
  return 20;
}
