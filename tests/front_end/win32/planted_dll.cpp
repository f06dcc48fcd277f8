// A DLL named bcrypt.dll, as one planted beside titulky.exe in a Downloads
// folder would be: loaded, it creates the file named by the environment
// variable PLANTED_DLL_MARKER. It exports the one function the probe calls,
// so that the probe runs on when this DLL is taken for Windows' own.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    wchar_t marker[MAX_PATH] = {};
    if (GetEnvironmentVariableW(L"PLANTED_DLL_MARKER", marker, MAX_PATH) > 0) {
      const HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, 0, nullptr);
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
  }
  return TRUE;
}

// BCryptGenRandom's signature; it fills nothing.
extern "C" __declspec(dllexport) LONG WINAPI
    BCryptGenRandom(void*, UCHAR*, ULONG, ULONG) {
  return 0;
}
