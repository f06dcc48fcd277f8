// Tests of what the program asks of the shell alone: full paths as Windows
// resolves them, and Explorer opened on a written file's folder. Run under
// Wine on a display: Wine's Explorer opens a window of its own, which the
// test finds and closes.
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
// 30 s.
HWND other_process_window(const std::wstring& title) {
  for (int waited = 0; waited < 3000; ++waited) {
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
  // process of its own, which the test closes again.
  const HWND explorer = other_process_window(folder.filename().native());
  ASSERT_NE(explorer, nullptr) << "no Explorer window";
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
}

TEST_F(Shell, AFileThatIsGoneShowsNothing) {
  EXPECT_FALSE(
      select_in_explorer(narrow((_directory / L"smazáno.srt").native())));
}

}  // namespace
