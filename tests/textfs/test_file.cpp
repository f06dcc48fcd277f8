// Files by UTF-8 names: the names Windows refuses (checked as text on every
// platform, enforced on Windows only) and paths longer than Windows' plain
// limit of 260 characters.
#include "textfs/file.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using textfs::file_path;
using textfs::is_refused_file_name;
using textfs::open_file;
using textfs::windows_refuses_file_name;

// windows_refuses_file_name applies the Windows rules as text on every platform, while
// is_refused_file_name enforces them only on Windows, so elsewhere it answers false even for NUL.
TEST(FileNames, WhatWindowsRefuses) {
  struct Case {
    const char* name;
    std::string path;
    bool refused;
  };
  // Only the last component is judged, so "NUL\\a.srt" and "a?b\\c.srt" pass. Ports run from 0 to
  // 9 plus superscripts such as ¹ and ³, so COM10 and COM⁴ pass. A colon is allowed only after a
  // drive letter with a separator following it.
  const Case cases[] = {
      {"device", "NUL", true},
      {"device with an extension", "nul.txt", true},
      {"device in another case", "Com1.srt", true},
      {"last printer port", "LPT9", true},
      {"console with two extensions", "CON.tar.srt", true},
      {"device with blanks before the dot", "aux  .srt", true},
      {"superscript port", "COM\u00b9.srt", true},
      {"device in a folder", "C:\\Users\\x\\prn.srt", true},
      {"device after a slash", "titulky/NUL.srt", true},
      {"device after a drive", "D:/nul.srt", true},
      {"drive without a separator", "C:a.srt", true},
      {"question mark", "a?b.srt", true},
      {"colon after the drive", "a:b.srt", true},
      {"each refused character", "a<b>c\"d|e*f.srt", true},
      {"control character", "a\tb.srt", true},
      {"final dot", "konec.", true},
      {"final space", "konec ", true},
      {"full path", "C:\\Users\\x\\a.srt", false},
      {"forward slashes", "C:/Users/x/a.srt", false},
      {"Czech name", "Přednáška č. 3.srt", false},
      {"device name inside a longer name", "console.srt", false},
      {"COM10", "COM10.srt", false},
      {"port zero", "COM0.srt", true},
      {"printer port zero", "lpt0", true},
      {"superscript printer port", "LPT\u00b3.txt", true},
      {"console input", "CONIN$", true},
      {"console output in another case", "conout$.srt", true},
      {"console name without its dollar", "CONIN.srt", false},
      {"superscript four is no port", "COM\u2074.srt", false},
      {"device name as a folder", "NUL\\a.srt", false},
      {"refused character in a folder", "a?b\\c.srt", false},
      {"dot in the middle", "a.b.srt", false},
      {"leading space", " a.srt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(windows_refuses_file_name(c.path), c.refused);
#ifdef _WIN32
    EXPECT_EQ(is_refused_file_name(c.path), c.refused);
#else
    EXPECT_FALSE(is_refused_file_name(c.path));
#endif
  }
}

// The file is written in text mode and read in binary mode, so the bytes read show the newline
// translation: "1\r\n" on Windows and "1\n" elsewhere.
TEST(FilePaths, LongPathIsWrittenAndRead) {
  // The clock's count keeps separate runs from sharing one tree.
  const auto stamp =
      std::chrono::steady_clock::now().time_since_epoch().count();
  const std::filesystem::path base = std::filesystem::temp_directory_path() /
                                     ("titulky-long-" + std::to_string(stamp));
  std::string folder = base.string();
  // Past 260 characters in all, in folders of at most 60 characters each.
  while (folder.size() < 280) folder += "/" + std::string(60, 'd');
  const std::string path = folder + "/titulky s dlouhou cestou.srt";
  // At least 280 characters of folders plus the 29-character file name make at least 309.
  ASSERT_GT(path.size(), 300U);

  std::error_code error;
  std::filesystem::create_directories(file_path(folder), error);
  ASSERT_FALSE(error) << error.message();
  {
    const textfs::FilePtr file = open_file(path, "w", error);
    ASSERT_TRUE(file) << error.message();
    ASSERT_GE(std::fputs("1\n", file.get()), 0);
  }
  {
    const textfs::FilePtr file = open_file(path, "rb", error);
    ASSERT_TRUE(file) << error.message();
    char text[8] = {};
    const std::size_t read = std::fread(text, 1, sizeof text, file.get());
#ifdef _WIN32
    EXPECT_EQ(std::string(text, read), "1\r\n");
#else
    EXPECT_EQ(std::string(text, read), "1\n");
#endif
  }
  std::filesystem::remove_all(file_path(base.string()), error);
}

// A folder of its own for a test, removed at its end.
class Folder {
 public:
  // The clock's count keeps folders of the same name apart. create_directories without an
  // error_code throws if the folder cannot be made.
  explicit Folder(const std::string& name)
      : _path(std::filesystem::temp_directory_path() /
              ("titulky-" + name + "-" +
               std::to_string(std::chrono::steady_clock::now()
                                  .time_since_epoch()
                                  .count()))) {
    std::filesystem::create_directories(_path);
  }
  // The error_code overload keeps the destructor from throwing.
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  // The folder with its separator, or a file in it.
  std::string operator/(const std::string& name) const {
    // For example, folder / "a.srt" is the path string of a.srt inside the folder, ready for C
    // calls through c_str().
    return (_path / name).string();
  }
  const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

// Left behind by a writer killed long ago: removed when the next file goes
// into the folder; a fresh one (another writer at work) and names not of
// ours stay.
TEST(NewFiles, StaleOnesAreRemovedWhenTheNextFileGoesIntoTheFolder) {
  namespace fs = std::filesystem;
  const Folder folder("stale");
  const auto two_days_ago =
      fs::file_time_type::clock::now() - std::chrono::hours(48);
  // Creates an empty file and, when old is true, sets its write time 48 hours back.
  const auto make = [&](const std::string& name, bool old) {
    std::FILE* file = std::fopen((folder / name).c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    if (old) fs::last_write_time(folder / name, two_days_ago);
  };
  // Only the first must go, being old with lowercase hex digits in its name. The fresh one, "old",
  // the one in capitals and "notes.tmp" all stay.
  make(".titulky-0000abcd.tmp", true);
  make(".titulky-0000beef.tmp", false);
  make(".titulky-old.tmp", true);
  make(".titulky-0000FFFF.tmp", true);
  make("notes.tmp", true);
  std::string created;
  std::error_code error;
  // The sweep is expected within this call, which also makes the new file and puts its path in
  // created.
  const textfs::FilePtr file =
      textfs::create_file_beside(folder / "a.srt", "w", created, error);
  ASSERT_TRUE(file) << error.message();
  EXPECT_FALSE(fs::exists(folder / ".titulky-0000abcd.tmp"));
  EXPECT_TRUE(fs::exists(folder / ".titulky-0000beef.tmp"));
  EXPECT_TRUE(fs::exists(folder / ".titulky-old.tmp"));
  EXPECT_TRUE(fs::exists(folder / ".titulky-0000FFFF.tmp"));
  EXPECT_TRUE(fs::exists(folder / "notes.tmp"));
  textfs::remove_file(created);
}

TEST(SymbolicLinks, APlantedOneIsOnlyOneOfAnotherUserInASharedFolder) {
  using textfs::LinkPlace;
  struct Case {
    const char* name;
    LinkPlace place;
    bool planted;
  };
  constexpr unsigned user = 1000;
  constexpr unsigned root = 0;
  constexpr unsigned other = 1001;
  // By the case names, each place gives in order: whether the folder is sticky, whether others may
  // write it, the folder's owner, the link's owner and the user following. A link is planted only
  // in a sticky folder others write, when it is owned by neither that user nor the folder's owner,
  // and root is no exception.
  const Case cases[] = {
      {"another user's link in /tmp", {true, true, root, other, user}, true},
      {"the user's own link in /tmp", {true, true, root, user, user}, false},
      {"the folder owner's link", {true, true, other, other, user}, false},
      {"a folder that is not sticky", {false, true, root, other, user}, false},
      {"a sticky folder only its owner writes",
       {true, false, root, other, user},
       false},
      {"root following another's link", {true, true, user, other, root}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(textfs::is_planted_link(c.place), c.planted);
  }
}

#ifndef _WIN32
// A link another user left in a shared folder is never followed; the
// user's own is, to the file it leads to. Needs root to give a link
// another owner.
TEST(SymbolicLinks, APlantedLinkInASharedFolderIsRefused) {
  // Giving a link another owner needs root, so other users skip.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant a link";
  const Folder shared("shared");
  const Folder home("home");
  // Sticky and writable by all, as /tmp is.
  ASSERT_EQ(::chmod(shared.path().c_str(), 01777), 0);
  const std::string bashrc = home / ".bashrc";
  {
    std::FILE* file = std::fopen(bashrc.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("export PATH\n", file);
    std::fclose(file);
  }
  // Both links lead to .bashrc. lchown then gives only the first another owner, changing the link
  // itself, not its target.
  ASSERT_EQ(::symlink(bashrc.c_str(), (shared / "01 X.srt").c_str()), 0);
  ASSERT_EQ(::symlink(bashrc.c_str(), (shared / "own.srt").c_str()), 0);
  constexpr uid_t nobody = 65534;
  ASSERT_EQ(::lchown((shared / "01 X.srt").c_str(), nobody, nobody), 0);
  try {
    // Must throw permission_denied with a message naming the link's path; reaching ADD_FAILURE
    // means the link was followed.
    textfs::examine_file(shared / "01 X.srt");
    ADD_FAILURE() << "the planted link was followed";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::permission_denied);
    EXPECT_EQ(
        std::string(e.what()),
        "cannot open file " + (shared / "01 X.srt") + ": Permission denied");
  }
  // The user's own link resolves to the regular file it leads to.
  const textfs::FileTarget own = textfs::examine_file(shared / "own.srt");
  EXPECT_EQ(own.kind, textfs::FileKind::regular);
  EXPECT_EQ(own.path, bashrc);
}

// The new files (.titulky-*.tmp) in `folder`.
std::vector<std::string> new_files_in(const std::filesystem::path& folder) {
  // Names beginning ".titulky-" count whatever their suffix; subfolders are not searched.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".titulky-")) names.push_back(name);
  }
  return names;
}

// The second Ctrl+C of a program that caught the first (as the command
// line does): its handler runs once, then the signal ends the program.
bool first_interrupt_seen = false;
// SA_RESETHAND restores the default action after this runs once, so the next SIGINT ends the
// process.
extern "C" void on_first_interrupt(int) { first_interrupt_seen = true; }

int ending_signal = 0;
// Hook run inside replace_file before the rename. Exit code 3 means the process outlived the first
// SIGINT without the handler running; 4 means the final raise did not end it.
void end_by_signal() {
  if (ending_signal == SIGINT) {
    ::raise(SIGINT);
    if (!first_interrupt_seen) ::_exit(3);
  }
  ::raise(ending_signal);
  ::_exit(4);  // the signal did not end the process
}

// A signal that ends the program between the new file and the rename
// leaves no new file behind, and ends the program as the signal would.
TEST(NewFiles, ASignalBetweenTheNewFileAndTheRenameLeavesNone) {
  // Each signal gets its own forked child, so the signal ends the child, not the test runner.
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    const Folder folder("signal");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves only by _exit or a signal, never returning into the framework it inherited.
    if (child == 0) {
      if (signal == SIGINT) {
        struct sigaction action {};
        action.sa_handler = on_first_interrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(SIGINT, &action, nullptr);
      }
      ending_signal = signal;
      std::string created;
      std::error_code error;
      textfs::FilePtr file =
          textfs::create_file_beside(folder / "a.srt", "w", created, error);
      // Exit codes 2 to 5 each name the failing step: 2 here, 3 and 4 in end_by_signal, and 5 if
      // replace_file returns.
      if (!file) ::_exit(2);
      std::fputs("1\n", file.get());
      file.reset();
      // Puts the signal between the new file and the rename, a moment that timing alone would
      // hardly reach.
      textfs::set_before_replace_for_testing(end_by_signal);
      textfs::replace_file(created, folder / "a.srt", error);
      ::_exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that exits instead of dying by the signal shows its status, which names the failed
    // step.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    // No .titulky- file may remain, and a.srt must not exist, since the rename never ran.
    EXPECT_TRUE(new_files_in(folder.path()).empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "a.srt"));
  }
}
#endif

#ifdef _WIN32
// Wine opens long paths in either form; Windows needs the \\?\ one, so the
// form itself is checked here.
TEST(FilePaths, LongPathsTakeTheExtendedForm) {
  // "C:\" plus 260 letters make 263 characters, so every path built on it is long.
  const std::wstring folder = L"C:\\" + std::wstring(260, L'd');
  struct Case {
    const char* name;
    std::wstring path;
    std::wstring expected;
  };
  const Case cases[] = {
      {"short stays", L"C:\\x\\a.srt", L"C:\\x\\a.srt"},
      {"short relative stays", L"a.srt", L"a.srt"},
      {"long", folder + L"\\a.srt", L"\\\\?\\" + folder + L"\\a.srt"},
      {"long, with slashes and dots", folder + L"/x/../a.srt",
       L"\\\\?\\" + folder + L"\\a.srt"},
      {"long share", L"\\\\server\\share\\" + std::wstring(250, L's'),
       L"\\\\?\\UNC\\server\\share\\" + std::wstring(250, L's')},
      {"already extended", L"\\\\?\\" + folder, L"\\\\?\\" + folder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(textfs::system_path(c.path), c.expected);
  }
}
#endif

}  // namespace
