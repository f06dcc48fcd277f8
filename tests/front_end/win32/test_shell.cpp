// Tests of what the program asks of the shell alone: full paths as Windows
// resolves them, Explorer opened on a written file's folder and on a
// list's folder. Run under Wine on a display: Wine's Explorer opens a
// window of its own, which the test finds and closes.
#include "front_end/win32/shell.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/front_end/win32/window_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using front_end::win32::full_path;
using front_end::win32::narrow;
using front_end::win32::open_folder;
using front_end::win32::select_in_explorer;
using window_test::text_of;

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    _directory =
        fs::temp_directory_path() /
        ("titulky-shell-" + std::to_string(GetCurrentProcessId()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(_directory);
    fs::create_directories(_directory);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(_directory, ignored);
  }

  fs::path _directory;
};

TEST_F(Shell, FullPathResolvesAsWindowsOpens) {
  const fs::path previous = fs::current_path();
  fs::current_path(_directory);
  const std::string here = narrow(_directory.native());
  struct PathCase {
    const char* name;
    std::string file;
    std::string expected;
  };
  const std::vector<PathCase> cases = {
      {"bare name", "titulky.srt", here + "\\titulky.srt"},
      {"Czech name", "Přednáška č. 3.srt", here + "\\Přednáška č. 3.srt"},
      {"up a folder", "..\\x.srt",
       narrow(_directory.parent_path().native()) + "\\x.srt"},
      {"forward slashes", "a/b.srt", here + "\\a\\b.srt"},
      {"full path unchanged", "C:\\video\\titulky.srt",
       "C:\\video\\titulky.srt"},
      {"longer than MAX_PATH", std::string(300, 'd') + ".srt",
       here + "\\" + std::string(300, 'd') + ".srt"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(full_path(c.file), c.expected);
  }
  fs::current_path(previous);
}

// A top-level window of another process with `title`, waited for up to
// `seconds`.
HWND other_process_window(const std::wstring& title, int seconds = 30) {
  for (int waited = 0; waited < seconds * 100; ++waited) {
    struct Search {
      const std::wstring* title;
      HWND found;
    } search{&title, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* search = reinterpret_cast<Search*>(data);
          DWORD process = 0;
          GetWindowThreadProcessId(window, &process);
          if (process != GetCurrentProcessId() && IsWindowVisible(window) &&
              text_of(window) == *search->title) {
            search->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    Sleep(10);
  }
  return nullptr;
}

// Closes the Explorer window titled `title` of another process, waited for
// up to `seconds`, and waits for its process to end; false when none came.
bool close_explorer(const std::wstring& title, int seconds = 30) {
  const HWND explorer = other_process_window(title, seconds);
  if (explorer == nullptr) return false;
  DWORD process_id = 0;
  GetWindowThreadProcessId(explorer, &process_id);
  const HANDLE process =
      OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, process_id);
  PostMessageW(explorer, WM_CLOSE, 0, 0);
  if (process != nullptr) {
    if (WaitForSingleObject(process, 10000) != WAIT_OBJECT_0) {
      TerminateProcess(process, 1);
    }
    CloseHandle(process);
  }
  return true;
}

TEST_F(Shell, ExplorerOpensOnTheFilesFolder) {
  const fs::path folder = _directory / L"Titulky ke stažení";
  fs::create_directories(folder);
  const fs::path file = folder / L"Přednáška.srt";
  std::ofstream(file) << "1\n";
  // What counts is the window: Wine gives a new Explorer one second to
  // show itself before it reports failure, which a loaded machine
  // overruns, and the window still comes.
  select_in_explorer(narrow(file.native()));

  // Wine's Explorer: its window, titled with the folder's name, in a
  // process of its own, which the test closes again. On a machine busy
  // with other tests Wine's Explorer sometimes never shows itself after
  // that second: a user would click again, and so does the test, once.
  const std::wstring title = folder.filename().native();
  bool shown = close_explorer(title, 10);
  if (!shown) {
    select_in_explorer(narrow(file.native()));
    shown = close_explorer(title);
  }
  EXPECT_TRUE(shown) << "no Explorer window";
}

// A list's folder is opened itself: Explorer's window is titled with its
// name, not with the name of the folder above it.
TEST_F(Shell, ExplorerOpensTheListsFolderItself) {
  const fs::path folder = _directory / L"Kurz fyziky";
  fs::create_directories(folder / L"uvnitř");
  std::ofstream(folder / L"01 Úvod.srt") << "1\n";
  open_folder(narrow(folder.native()));
  EXPECT_TRUE(close_explorer(folder.filename().native()))
      << "no Explorer window";
}

// Only a folder is opened: a file of that name is neither started nor
// shown, and a folder that is gone shows nothing.
TEST_F(Shell, OpenFolderLeavesAnythingButAFolder) {
  const fs::path file = _directory / L"spustit.bat";
  std::ofstream(file) << "echo nic > \""
                      << narrow((_directory / L"spusteno.txt").native())
                      << "\"\n";
  EXPECT_FALSE(open_folder(narrow(file.native())));
  EXPECT_FALSE(open_folder(narrow((_directory / L"smazáno").native())));
  Sleep(500);
  EXPECT_FALSE(fs::exists(_directory / L"spusteno.txt"));
}

TEST_F(Shell, AFileThatIsGoneShowsNothing) {
  EXPECT_FALSE(
      select_in_explorer(narrow((_directory / L"smazáno.srt").native())));
}

}  // namespace
