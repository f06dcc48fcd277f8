// A probe for the installer package's test under Wine: reads back through
// Windows' own functions what Windows shows of the installed programs.
//
//   installed_program_probe version FILE   the version resource: the fixed
//                                          versions, then every language
//                                          block's strings
//   installed_program_probe manifest FILE  the manifest's text
//   installed_program_probe open PATH TITLE
//                                          opens PATH as Explorer does (a
//                                          shortcut, say), waits for a
//                                          visible top-level window titled
//                                          TITLE, closes it and waits for
//                                          its program to end
//
// Writes UTF-8 to standard output; exits 0, or 1 with the reason on
// standard error.
#include <windows.h>

#include <shellapi.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

// Converts UTF-16 to UTF-8 in two passes: the first call, given no buffer, returns the byte count,
// and the second fills a string of exactly that size. An empty view returns at once, before either
// call.
std::string utf8_of(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(),
                                       static_cast<int>(text.size()), nullptr,
                                       0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      result.data(), size, nullptr, nullptr);
  return result;
}

// Bytes as they are, whatever the console's code page.
void write_out(std::string_view bytes) {
  // WriteFile goes straight to the standard output handle, so the C runtime's stdio buffering and
  // text-mode translation never touch the UTF-8 bytes.
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(),
            static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Every failure ends in a std::runtime_error carrying GetLastError's code as it stands when fail
// runs; wmain catches it and exits 1.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + " (error " + std::to_string(GetLastError()) +
                           ")");
}

// Owns a kernel handle and calls CloseHandle when the owner goes out of scope. remove_pointer_t is
// needed because HANDLE is itself a pointer type, and unique_ptr never passes a null handle to the
// closer.
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// Releases the module loaded as a data file once print_manifest's Module goes out of scope.
struct ModuleFreer {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using Module = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

// A language block's half of its name: four lower-case hex digits.
std::wstring hex4(WORD value) {
  constexpr std::wstring_view digits = L"0123456789abcdef";
  // Fills from the right, taking the low four bits and then shifting: 0x0409 gives "0409" and
  // 0x04b0 gives "04b0", so the block name is "040904b0".
  std::wstring text(4, L'0');
  for (int i = 3; i >= 0; --i, value = static_cast<WORD>(value >> 4))
    text[i] = digits[value & 0xF];
  return text;
}

void print_version(const std::wstring& file) {
  DWORD ignored = 0;
  // A size of 0 means the file has no version resource; the second argument is only an
  // out-parameter the call requires.
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) fail("no version resource in " + utf8_of(file));
  std::vector<char> data(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data()))
    fail("GetFileVersionInfoW");

  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\", &value, &length))
    fail("no fixed file info");
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  auto four = [](DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) +
           "." + std::to_string(HIWORD(low)) + "." +
           std::to_string(LOWORD(low));
  };
  write_out("fixed FileVersion=" +
            four(fixed->dwFileVersionMS, fixed->dwFileVersionLS) + "\n");
  write_out("fixed ProductVersion=" +
            four(fixed->dwProductVersionMS, fixed->dwProductVersionLS) + "\n");

  // Mirrors one entry of the \VarFileInfo\Translation table: a language WORD followed by a
  // code-page WORD.
  struct Translation {
    WORD language;
    WORD code_page;
  };
  if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value,
                      &length))
    fail("no translation table");
  const auto* translations = static_cast<const Translation*>(value);
  constexpr std::array names{L"CompanyName",      L"FileDescription",
                             L"FileVersion",      L"InternalName",
                             L"OriginalFilename", L"ProductName",
                             L"ProductVersion",   L"Comments"};
  // VerQueryValueW reports the table's length in bytes, so dividing by the entry size gives the
  // number of entries.
  for (UINT i = 0; i < length / sizeof(Translation); ++i) {
    const std::wstring block =
        hex4(translations[i].language) + hex4(translations[i].code_page);
    for (const wchar_t* name : names) {
      const std::wstring path = L"\\StringFileInfo\\" + block + L"\\" + name;
      // A string absent from a block, or reported with length 0, is skipped without output; a
      // found value is a NUL-terminated wide string.
      if (VerQueryValueW(data.data(), path.c_str(), &value, &length) &&
          length > 0) {
        write_out(utf8_of(block) + " " + utf8_of(name) + "=" +
                  utf8_of(static_cast<const wchar_t*>(value)) + "\n");
      }
    }
  }
}

void print_manifest(const std::wstring& file) {
  // Loaded only as data and image resources, so none of the file's code runs; only its resources
  // are read.
  const Module module(LoadLibraryExW(
      file.c_str(), nullptr,
      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (!module) fail("cannot load " + utf8_of(file));
  // Resource ID 1 of type RT_MANIFEST is the manifest looked up; any other ID fails here.
  HRSRC found = FindResourceW(module.get(), MAKEINTRESOURCEW(1), RT_MANIFEST);
  if (found == nullptr) fail("no manifest in " + utf8_of(file));
  HGLOBAL loaded = LoadResource(module.get(), found);
  // The pointer points into the loaded module and stays valid until `module` is freed, which
  // happens after write_out returns.
  const auto* bytes = static_cast<const char*>(LockResource(loaded));
  if (bytes == nullptr) fail("cannot read the manifest");
  write_out(std::string_view(bytes, SizeofResource(module.get(), found)));
}

// Carries the wanted title into the EnumWindows callback through LPARAM and brings back the match;
// `found` stays null until a window matches.
struct Search {
  const std::wstring* title;
  HWND found;
};

BOOL CALLBACK match_title(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  std::array<wchar_t, 256> text{};
  GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  // Returning FALSE stops the enumeration at the first visible window whose title equals TITLE
  // exactly. Titles are read into 256 wide characters, so text past 255 characters is cut off.
  if (IsWindowVisible(window) && *search->title == text.data()) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

void open_and_close(const std::wstring& path, const std::wstring& title) {
  // Initialises COM in a single-threaded apartment before ShellExecuteExW.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // SEE_MASK_NOASYNC makes the launch complete before ShellExecuteExW returns.
  info.fMask = SEE_MASK_NOASYNC;
  info.lpFile = path.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) fail("cannot open " + utf8_of(path));

  // Under a loaded machine Wine may take many seconds for a first start.
  Search search{&title, nullptr};
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Each round sleeps 100 ms before enumerating, so the first check comes after 100 ms and the
  // last near the 60 s deadline.
  while (search.found == nullptr) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("no window titled " + utf8_of(title) +
                               " after 60 s");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EnumWindows(match_title, reinterpret_cast<LPARAM>(&search));
  }
  write_out("window " + utf8_of(title) + "\n");

  DWORD process_id = 0;
  GetWindowThreadProcessId(search.found, &process_id);
  // SYNCHRONIZE is the only access asked for, enough for the wait. The handle is opened before
  // WM_CLOSE is posted, so the process cannot end before it can be waited on.
  const Handle process(OpenProcess(SYNCHRONIZE, FALSE, process_id));
  if (!process) fail("cannot open the window's process");
  PostMessageW(search.found, WM_CLOSE, 0, 0);
  // A timeout and a failed wait alike throw after at most 30 s.
  if (WaitForSingleObject(process.get(), 30'000) != WAIT_OBJECT_0) {
    throw std::runtime_error("the program did not end after WM_CLOSE");
  }
}

}  // namespace

// The wide argv carries non-ASCII paths and titles unchanged. The exit status is 2 for wrong
// usage, 1 for a thrown failure and 0 otherwise.
int wmain(int argc, wchar_t** argv) {
  try {
    // With no argument the command is empty, so it reaches the usage message.
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"version" && argc == 3) {
      print_version(argv[2]);
    } else if (command == L"manifest" && argc == 3) {
      print_manifest(argv[2]);
    } else if (command == L"open" && argc == 4) {
      open_and_close(argv[2], argv[3]);
    } else {
      std::fputs(
          "usage: installed_program_probe version FILE | manifest FILE | open "
          "PATH TITLE\n",
          stderr);
      return 2;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "installed_program_probe: %s\n", e.what());
    return 1;
  }
}
