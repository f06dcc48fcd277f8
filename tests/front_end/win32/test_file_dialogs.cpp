// Tests of the file dialogs alone: the folder remembered between runs (in
// the test prefix's registry) and its check bounded in time, and the real
// save and folder dialogs over a plain window, filled in and answered as a
// user would, with the overwrite question. Run under Wine on a display.
#include "front_end/win32/file_dialogs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "front_end/generate_action.hpp"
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

// A remembered folder that does not answer in time (a network share out of
// reach) counts as gone: the dialog starts in Documents at once, and the
// check ends by itself later.
TEST_F(FileDialogs, RememberedFolderThatDoesNotAnswerIsPassedOver) {
  const fs::path folder = _directory / L"sdílená";
  fs::create_directories(folder);
  remember_save_folder(folder);

  struct Check {
    std::mutex mutex;
    std::condition_variable released_condition;
    bool released = false;
    bool answered = false;
  };
  const auto check = std::make_shared<Check>();
  // Blocks until released (at most 30 s), as a share out of reach does.
  const auto hanging = [check](const fs::path&) {
    std::unique_lock lock(check->mutex);
    check->released_condition.wait_for(lock, std::chrono::seconds(30),
                                       [&] { return check->released; });
    check->answered = true;
    return true;
  };
  EXPECT_EQ(save_folder(hanging), documents_folder());
  {
    const std::lock_guard lock(check->mutex);
    EXPECT_FALSE(check->answered);  // returned without waiting for it
    check->released = true;
  }
  check->released_condition.notify_all();

  // A check that fails counts as gone too; a quick one is taken.
  const auto failing = [](const fs::path&) -> bool {
    throw std::runtime_error("the network path was not found");
  };
  EXPECT_EQ(save_folder(failing), documents_folder());
  EXPECT_EQ(save_folder([](const fs::path&) { return true; }), folder);
}

// The save dialog's file-name field holds `name`; "Uložit" pressed.
void save_as(HWND dialog, const std::wstring& name) {
  SetWindowTextW(file_name_field(dialog), name.c_str());
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

// The summary of the task dialog `box`: its visible text that is not an
// icon.
std::string summary_of(HWND box) {
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (class_of(child) == L"Static" && IsWindowVisible(child) &&
        !window_test::is_icon(child) && GetWindowTextLengthW(child) > 0) {
      return narrow(text_of(child));
    }
  }
  return {};
}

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

// The dialog offers the chosen format's files, and the name chosen gets
// that format's suffix unless it has it.
TEST_F(FileDialogs, SaveDialogOffersTheFormatsFiles) {
  using front_end::SubtitleFormat;
  const fs::path folder = _directory / L"Kurz";
  fs::create_directories(folder);
  const std::string proposal = narrow((folder / L"Přednáška").native());
  struct FormatCase {
    const char* name;
    SubtitleFormat format;
    std::wstring typed;  // empty: the proposal accepted
    std::wstring file_type;
    fs::path expected;
  };
  const std::vector<FormatCase> cases = {
      {"SRT", SubtitleFormat::srt, L"", L"Titulky SRT (*.srt)",
       folder / L"Přednáška.srt"},
      {"WebVTT", SubtitleFormat::vtt, L"", L"Titulky WebVTT (*.vtt)",
       folder / L"Přednáška.vtt"},
      {"text", SubtitleFormat::txt, L"", L"Přepis (*.txt)",
       folder / L"Přednáška.txt"},
      {"WebVTT, another suffix typed", SubtitleFormat::vtt, L"notes.srt",
       L"Titulky WebVTT (*.vtt)", folder / L"notes.srt.vtt"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::wstring> lists;
    const DialogWatcher watcher([&](HWND dialog) {
      // The file types' list shows the one type offered.
      EnumChildWindows(
          dialog,
          [](HWND child, LPARAM found) {
            if (class_of(child) == L"ComboBox") {
              reinterpret_cast<std::vector<std::wstring>*>(found)->push_back(
                  text_of(child));
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&lists));
      const HWND field = file_name_field(dialog);
      if (!c.typed.empty()) SetWindowTextW(field, c.typed.c_str());
      PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    const std::optional<std::string> chosen =
        choose_save_file(_owner, proposal, c.format);
    EXPECT_NE(std::find(lists.begin(), lists.end(), c.file_type), lists.end())
        << "lists seen: " << lists.size();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, narrow(c.expected.native()));
  }
}

// The question about replacing a file names the file that will be
// written (the suffix rule applied to the chosen name), not the one
// chosen: "notes.txt" writes "notes.txt.srt". "Ne" returns to the dialog.
TEST_F(FileDialogs, OverwriteQuestionNamesTheFileThatWillBeWritten) {
  const fs::path folder = _directory / L"Poznámky";
  fs::create_directories(folder);
  const std::wstring typed = L"notes.txt";
  const fs::path written(front_end::win32::widen(front_end::with_format_suffix(
      narrow((folder / typed).native()), front_end::SubtitleFormat::srt)));
  ASSERT_EQ(written.filename(), L"notes.txt.srt");
  const std::string proposal = narrow((folder / L"titulky").native());

  struct OverwriteCase {
    const char* name;
    std::vector<fs::path> existing;
    std::optional<int> answer;  // to the question; none: no question
    bool chosen;
  };
  const std::vector<OverwriteCase> cases = {
      {"only the chosen name exists", {folder / typed}, std::nullopt, true},
      {"the file to be written exists, Ano", {written}, IDYES, true},
      {"the file to be written exists, Ne", {written}, IDNO, false},
  };
  for (const OverwriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& file : c.existing) std::ofstream(file) << "1\n";
    HWND save_dialog = nullptr;
    std::vector<std::string> questions;
    bool back_in_the_dialog = false;
    const DialogWatcher watcher(
        [&](HWND dialog) {
          if (save_dialog == nullptr) {
            save_dialog = dialog;
            save_as(dialog, typed);
            return;
          }
          // The question, over the save dialog.
          EXPECT_EQ(GetWindow(dialog, GW_OWNER), save_dialog);
          EXPECT_EQ(narrow(text_of(dialog)), "Potvrdit uložení jako");
          questions.push_back(summary_of(dialog));
          PostMessageW(dialog, TDM_CLICK_BUTTON, c.answer.value_or(IDNO), 0);
        },
        [&] {
          // After "Ne" the save dialog is still there, and is cancelled.
          if (!questions.empty() && c.answer == IDNO && !back_in_the_dialog &&
              window_test::find_dialog(std::set<HWND>{save_dialog}) ==
                  nullptr &&
              IsWindowVisible(save_dialog)) {
            back_in_the_dialog = true;
            PostMessageW(save_dialog, WM_COMMAND, IDCANCEL, 0);
          }
        });
    const std::optional<std::string> chosen =
        choose_save_file(_owner, proposal);
    if (c.answer) {
      EXPECT_EQ(questions,
                std::vector<std::string>{
                    "Soubor „notes.txt.srt“ už existuje. Chcete ho nahradit?"});
    } else {
      EXPECT_TRUE(questions.empty());
    }
    EXPECT_EQ(back_in_the_dialog, c.answer == IDNO);
    ASSERT_EQ(chosen.has_value(), c.chosen);
    if (chosen) {
      EXPECT_EQ(*chosen, narrow(written.native()));
    }
    for (const fs::path& file : c.existing) fs::remove(file);
  }
}

// The folder dialog starts in the folder proposed, or in the remembered
// one when none is, and returns the folder chosen.
TEST_F(FileDialogs, FolderDialogStartsInTheRememberedFolder) {
  const fs::path remembered = _directory / L"Uložené";
  const fs::path proposed = _directory / L"Navržená";
  for (const fs::path& folder : {remembered, proposed}) {
    fs::create_directories(folder / L"Podsložka");
  }
  remember_save_folder(remembered);

  struct FolderCase {
    const char* name;
    std::string proposal;
    std::optional<std::wstring> typed;  // none: Cancel
    std::optional<fs::path> expected;
  };
  const std::vector<FolderCase> cases = {
      {"no proposal: the remembered folder", "", L"Podsložka",
       remembered / L"Podsložka"},
      {"a proposal", narrow(proposed.native()), L"Podsložka",
       proposed / L"Podsložka"},
      {"a full path typed", narrow(proposed.native()), remembered.native(),
       remembered},
      {"cancelled", "", std::nullopt, std::nullopt},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> titles;
    const DialogWatcher watcher([&](HWND dialog) {
      titles.push_back(narrow(text_of(dialog)));
      if (!c.typed) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      save_as(dialog, *c.typed);
    });
    const std::optional<std::string> chosen =
        front_end::win32::choose_folder(_owner, c.proposal);
    EXPECT_EQ(titles, std::vector<std::string>{"Vyberte složku"});
    ASSERT_EQ(chosen.has_value(), c.expected.has_value());
    if (chosen) {
      EXPECT_EQ(*chosen, narrow(c.expected->native()));
    }
  }
}

}  // namespace
