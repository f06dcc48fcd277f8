// Tests of where the program's DLLs come from and of a delay load that
// fails, each through the probe program (dll_probe.cpp), which runs the
// program's start-up and then makes one delay load, as a user's run
// would. Under Wine on a display: the failure's box is a real window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/front_end/win32/window_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using front_end::win32::narrow;
using window_test::class_of;
using window_test::text_of;

fs::path probe_folder() {
  wchar_t test_program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, test_program, MAX_PATH);
  return fs::path(test_program).parent_path() / L"planted";
}

class Probe {
 public:
  // Starts the probe with `arguments`.
  explicit Probe(const std::wstring& arguments) {
    std::wstring command = L"\"" +
                           (probe_folder() / L"dll_probe.exe").native() +
                           L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, probe_folder().c_str(), &startup, &process)) {
      ADD_FAILURE() << "cannot start the probe: " << GetLastError();
      return;
    }
    CloseHandle(process.hThread);
    _process = process.hProcess;
    _id = process.dwProcessId;
  }
  ~Probe() {
    if (_process == nullptr) return;
    if (WaitForSingleObject(_process, 0) != WAIT_OBJECT_0) {
      TerminateProcess(_process, 1);
    }
    CloseHandle(_process);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  // Its exit code, once it has ended (at most 30 s); -1 if it has not.
  long exit_code() {
    if (_process == nullptr ||
        WaitForSingleObject(_process, 30000) != WAIT_OBJECT_0) {
      return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(_process, &code);
    return static_cast<long>(code);
  }

  // A visible dialog of the probe, waited for up to 30 s.
  HWND dialog() const {
    for (int waited = 0; waited < 3000; ++waited) {
      struct Search {
        DWORD id;
        HWND found;
      } search{_id, nullptr};
      EnumWindows(
          [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<Search*>(data);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == search->id && IsWindowVisible(window) &&
                class_of(window) == L"#32770") {
              search->found = window;
              return FALSE;
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&search));
      if (search.found != nullptr) return search.found;
      if (WaitForSingleObject(_process, 10) == WAIT_OBJECT_0) return nullptr;
    }
    return nullptr;
  }

 private:
  HANDLE _process = nullptr;
  DWORD _id = 0;
};

// A bcrypt.dll beside the exe, as in a Downloads folder: loaded instead of
// Windows' own unless the search is restricted to System32 first. The
// first row shows that the fixture catches the fault.
//
// Windows takes the first bcrypt.dll on the search path (it is not one of
// the KnownDLLs, which always come from System32). Wine by default loads
// its own built-in bcrypt wherever a file of that name is found (and
// reports the found file's path as the module's), so the planted DLL never
// runs either way; the probe therefore runs with bcrypt set to "native,
// then built-in" for it alone, which is how Windows treats it.
TEST(DllLoading, PlantedDllBesideTheExeIsNotLoaded) {
  struct PlantedCase {
    const char* name;
    std::wstring arguments;
    bool planted_loaded;
  };
  const std::vector<PlantedCase> cases = {
      {"the default search order", L"planted --as-before", true},
      {"the program's start-up", L"planted", false},
  };
  const fs::path marker = probe_folder() / L"planted-dll-loaded";
  // Wine reads a program's own DLL overrides from the registry; Windows
  // has no such key.
  const wchar_t* const overrides =
      L"Software\\Wine\\AppDefaults\\dll_probe.exe\\DllOverrides";
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, overrides, L"bcrypt", REG_SZ,
                            L"native,builtin", sizeof L"native,builtin"),
            ERROR_SUCCESS);
  SetEnvironmentVariableW(L"PLANTED_DLL_MARKER", marker.c_str());
  for (const PlantedCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(marker);
    Probe probe(c.arguments);
    EXPECT_EQ(probe.exit_code(), c.planted_loaded ? 10 : 0);
    // The planted DLL's own code ran, or did not.
    EXPECT_EQ(fs::exists(marker), c.planted_loaded);
  }
  SetEnvironmentVariableW(L"PLANTED_DLL_MARKER", nullptr);
  RegDeleteTreeW(HKEY_CURRENT_USER,
                 L"Software\\Wine\\AppDefaults\\dll_probe.exe");
  fs::remove(marker);
}

// A delay load that fails shows the Czech box; closing it ends the program
// with Windows' error code.
TEST(DllLoading, FailedDelayLoadShowsTheBoxAndEnds) {
  struct FailureCase {
    const char* name;
    std::wstring arguments;
    std::string text;
    long exit_code;
  };
  const std::vector<FailureCase> cases = {
      {"a DLL that does not exist", L"missing-dll",
       "Program nemůže načíst systémovou knihovnu titulky_missing.dll.",
       ERROR_MOD_NOT_FOUND},
      {"a function the DLL lacks", L"missing-function",
       "Program nemůže načíst systémovou knihovnu version.dll.\n\n"
       "Chybí v ní funkce TitulkyNoSuchFunction.",
       ERROR_PROC_NOT_FOUND},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Probe probe(c.arguments);
    const HWND box = probe.dialog();
    ASSERT_NE(box, nullptr) << "no box";
    EXPECT_EQ(narrow(text_of(box)), "YouTube Titulky do SRT");
    // A message box's text is its static control 0xFFFF.
    EXPECT_EQ(narrow(text_of(GetDlgItem(box, 0xFFFF))), c.text);
    EXPECT_NE(GetDlgItem(box, IDOK), nullptr);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(probe.exit_code(), c.exit_code);
  }
}

// titulky-cli.exe's start-up: a delay load that fails says so in one
// Czech line on standard error and ends with status 1, no box.
TEST(DllLoading, FailedDelayLoadInTheConsoleProgramSaysItOnStandardError) {
  struct FailureCase {
    const char* name;
    std::wstring arguments;
    std::string line;
  };
  const std::vector<FailureCase> cases = {
      {"a DLL that does not exist", L"missing-dll --console",
       "titulky-cli: Program nemůže načíst systémovou knihovnu "
       "titulky_missing.dll.\n"},
      {"a function the DLL lacks", L"missing-function --console",
       "titulky-cli: Program nemůže načíst systémovou knihovnu version.dll. "
       "Chybí v ní funkce TitulkyNoSuchFunction.\n"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inherited, 0));
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    std::wstring command = L"\"" +
                           (probe_folder() / L"dll_probe.exe").native() +
                           L"\" " + c.arguments;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(
        nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
        nullptr, probe_folder().c_str(), &startup, &process);
    CloseHandle(write_end);
    if (!started) {
      CloseHandle(read_end);
      FAIL() << "cannot start the probe: " << GetLastError();
    }
    CloseHandle(process.hThread);
    std::string error;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
      error.append(buffer, got);
    }
    CloseHandle(read_end);
    DWORD code = 0;
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
      TerminateProcess(process.hProcess, 1);
    }
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    EXPECT_EQ(error, c.line);
    EXPECT_EQ(code, 1u);
  }
}

}  // namespace
