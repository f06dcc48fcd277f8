// Tests of the file dialogs alone: the folder remembered between runs (in
// the test prefix's registry), and the real save dialog over a plain
// window, filled in and answered as a user would. Run under Wine on a
// display.
#include "front_end/win32/file_dialogs.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "front_end/win32/handles.hpp"
#include "tests/front_end/win32/window_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using front_end::win32::choose_save_file;
using front_end::win32::documents_folder;
using front_end::win32::narrow;
using front_end::win32::remember_save_folder;
using front_end::win32::save_folder;
using window_test::class_of;
using window_test::DialogWatcher;
using window_test::text_of;

constexpr const wchar_t* SETTINGS_KEY = L"Software\\titulky";

class FileDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    _directory =
        fs::temp_directory_path() /
        ("titulky-dialogs-" + std::to_string(GetCurrentProcessId()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(_directory);
    fs::create_directories(_directory);
    RegDeleteTreeW(HKEY_CURRENT_USER, SETTINGS_KEY);
    _owner = CreateWindowExW(
        0, L"Static", L"Vlastník", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150,
        500, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(_owner, nullptr);
  }
  void TearDown() override {
    DestroyWindow(_owner);
    RegDeleteTreeW(HKEY_CURRENT_USER, SETTINGS_KEY);
    std::error_code ignored;
    fs::remove_all(_directory, ignored);
  }

  fs::path _directory;
  HWND _owner = nullptr;
  const front_end::win32::ComApartment _com;
};

TEST_F(FileDialogs, RemembersTheFolderWhileItIsThere) {
  const fs::path documents = documents_folder();
  ASSERT_FALSE(documents.empty());
  ASSERT_TRUE(fs::is_directory(documents));
  const fs::path folder = _directory / L"Přednášky";
  fs::create_directories(folder);
  const fs::path file = _directory / L"soubor.srt";
  std::ofstream(file) << "1\n";

  struct FolderCase {
    const char* name;
    std::function<void()> arrange;
    fs::path expected;
  };
  const std::vector<FolderCase> cases = {
      {"none kept", [] {}, documents},
      {"a folder kept", [&] { remember_save_folder(folder); }, folder},
      {"kept, then removed",
       [&] {
         remember_save_folder(_directory / L"smazaná");
         fs::remove_all(_directory / L"smazaná");
       },
       documents},
      {"a file, not a folder", [&] { remember_save_folder(file); }, documents},
      {"an empty value", [&] { remember_save_folder({}); }, documents},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    RegDeleteTreeW(HKEY_CURRENT_USER, SETTINGS_KEY);
    fs::create_directories(_directory / L"smazaná");
    c.arrange();
    EXPECT_EQ(save_folder(), c.expected);
  }
}

// The dialog's file-name field: the one visible edit in it.
HWND file_name_field(HWND dialog) {
  HWND found = nullptr;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM result) -> BOOL {
        if (class_of(child) == L"Edit" && IsWindowVisible(child)) {
          *reinterpret_cast<HWND*>(result) = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

struct SeenDialog {
  std::string title;
  std::string proposed_name;
};

TEST_F(FileDialogs, SaveDialogProposesAndReturnsTheChosenPath) {
  const fs::path folder = _directory / L"Přednášky";
  fs::create_directories(folder);
  const std::string proposal = narrow((folder / L"Přednáška č. 3").native());

  struct ChoiceCase {
    const char* name;
    std::optional<std::wstring> typed;  // none: Cancel
    std::optional<fs::path> expected;
  };
  const std::vector<ChoiceCase> cases = {
      {"the proposal accepted", L"", folder / L"Přednáška č. 3.srt"},
      {"another name", L"jiná", folder / L"jiná.srt"},
      {"cancelled", std::nullopt, std::nullopt},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SeenDialog> seen;
    const DialogWatcher watcher([&](HWND dialog) {
      const HWND field = file_name_field(dialog);
      seen.push_back({narrow(text_of(dialog)), narrow(text_of(field))});
      if (!c.typed) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      if (!c.typed->empty()) SetWindowTextW(field, c.typed->c_str());
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    const std::optional<std::string> chosen =
        choose_save_file(_owner, proposal);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Uložit jako");
    EXPECT_EQ(seen[0].proposed_name, "Přednáška č. 3");
    ASSERT_EQ(chosen.has_value(), c.expected.has_value());
    if (chosen) {
      EXPECT_EQ(*chosen, narrow(c.expected->native()));
    }
    EXPECT_TRUE(IsWindowEnabled(_owner));
  }
}

}  // namespace
