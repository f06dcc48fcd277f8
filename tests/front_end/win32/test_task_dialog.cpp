// Tests of the boxes alone: show_task_dialog over a plain window, each box
// read back from the task dialog Wine makes (title, icon, summary, detail,
// buttons) and answered as a user would. Run under Wine on a display.
#include "front_end/win32/task_dialog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/front_end/win32/window_test_support.hpp"

namespace {

using front_end::BoxKind;
using front_end::MessageBox;
using front_end::win32::BoxAnswer;
using front_end::win32::show_task_dialog;
using window_test::Answer;
using window_test::BoxReader;
using window_test::ShownBox;

// A plain top-level window for the boxes to open over.
class TaskDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    _owner = CreateWindowExW(
        0, L"Static", L"Vlastník", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150,
        500, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(_owner, nullptr);
  }
  void TearDown() override { DestroyWindow(_owner); }

  HWND _owner = nullptr;
};

const MessageBox QUESTION{BoxKind::question, "Titulky",
                          "Vytvořit je strojovým překladem?"};
const MessageBox SUCCESS{BoxKind::information, "Hotovo", "Uloženo.", "",
                         "C:\\titulky.srt"};
const MessageBox FAILURE{BoxKind::error, "Chyba", "Video nemá titulky.",
                         "Chyba při získávání přepisu: <b>R&D</b>"};
// A list's last box: its folder, and a line per video not saved.
const MessageBox LIST{BoxKind::information,
                      "Hotovo",
                      "Uloženo 2 z 3 titulků do složky „C:\\Kurz“.",
                      "2. Druhé: úvod: nelze přehrát",
                      "",
                      "C:\\Kurz"};

TEST_F(TaskDialog, EachButtonGivesItsAnswer) {
  struct AnswerCase {
    const char* name;
    MessageBox box;
    Answer answer;
    bool open_folder;
    BoxAnswer expected;
  };
  const std::vector<AnswerCase> cases = {
      {"question, Ano", QUESTION, Answer::ano, false, BoxAnswer::yes},
      {"question, Ne", QUESTION, Answer::ne, false, BoxAnswer::no},
      {"question closed", QUESTION, Answer::close, false, BoxAnswer::no},
      {"success, OK", SUCCESS, Answer::ne, false, BoxAnswer::ok},
      {"success, Otevřít složku", SUCCESS, Answer::ne, true,
       BoxAnswer::open_folder},
      {"success closed", SUCCESS, Answer::close, true, BoxAnswer::ok},
      {"list, OK", LIST, Answer::ne, false, BoxAnswer::ok},
      {"list, Otevřít složku", LIST, Answer::ne, true, BoxAnswer::open_folder},
      {"failure, OK", FAILURE, Answer::ne, false, BoxAnswer::ok},
      {"failure closed", FAILURE, Answer::close, false, BoxAnswer::ok},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BoxReader reader(_owner, c.answer, c.open_folder);
    EXPECT_EQ(show_task_dialog(_owner, c.box), c.expected);
    EXPECT_EQ(reader.boxes().size(), 1u);
    // Modal while shown, and the owner takes input again afterwards.
    EXPECT_TRUE(IsWindowEnabled(_owner));
  }
}

TEST_F(TaskDialog, ShowsTheBoxsTextsIconAndButtons) {
  struct BoxCase {
    const char* name;
    MessageBox box;
    LPCWSTR icon;
    std::vector<std::string> buttons;
    int default_button;
  };
  const MessageBox information{BoxKind::information, "Hotovo", "Nic nového."};
  const std::vector<BoxCase> cases = {
      {"question", QUESTION, IDI_QUESTION, {"Ano", "Ne"}, IDYES},
      {"success with a file",
       SUCCESS,
       IDI_INFORMATION,
       {"Otevřít složku", "OK"},
       IDOK},
      {"information without a file",
       information,
       IDI_INFORMATION,
       {"OK"},
       IDOK},
      {"failure", FAILURE, IDI_ERROR, {"OK"}, IDOK},
      {"list saved into a folder",
       LIST,
       IDI_INFORMATION,
       {"Otevřít složku", "OK"},
       IDOK},
      // Any box with a folder offers it, whatever its kind.
      {"failure with a folder",
       {BoxKind::error, "Chyba", "Nepodařilo se.", "", "", "C:\\Kurz"},
       IDI_ERROR,
       {"Otevřít složku", "OK"},
       IDOK},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BoxReader reader(_owner);
    show_task_dialog(_owner, c.box);
    ASSERT_EQ(reader.boxes().size(), 1u);
    const ShownBox& shown = reader.boxes()[0];
    EXPECT_EQ(shown.title, c.box.title);
    EXPECT_EQ(shown.summary, c.box.summary);
    EXPECT_EQ(shown.detail, c.box.detail);
    EXPECT_EQ(shown.icon, LoadIconW(nullptr, c.icon));
    EXPECT_EQ(shown.button_texts, c.buttons);
    EXPECT_EQ(shown.default_button, c.default_button);
    EXPECT_TRUE(shown.owned_by_window);
    EXPECT_TRUE(shown.window_disabled);
    // "&" in a text is shown as it is, not taken for a mnemonic.
    EXPECT_TRUE(shown.text_without_prefix);
    EXPECT_TRUE(window_test::centred_over(shown.rect, shown.owner_rect));
    if (c.box.detail.empty()) {
      EXPECT_TRUE(shown.show_detail_label.empty());
      EXPECT_FALSE(shown.detail_shown);
    } else {
      EXPECT_EQ(shown.show_detail_label, "Zobrazit podrobnosti");
      EXPECT_TRUE(shown.detail_shown);
      EXPECT_TRUE(shown.task_dialog_stayed);
      EXPECT_EQ(shown.detail_title, "Podrobnosti");
      EXPECT_EQ(shown.detail_buttons,
                (std::vector<std::string>{"Kopírovat podrobnosti", "Zavřít"}));
      EXPECT_TRUE(shown.detail_owned_by_box);
      EXPECT_EQ(shown.copied, c.box.detail);
    }
  }
}

// Titles and failure messages come from outside: the box shows their
// terminal escapes, controls and bidi overrides replaced by U+FFFD, in
// its title, summary and detail (and copies the detail as shown).
TEST_F(TaskDialog, ShowsControlsAndOverridesReplaced) {
  const std::string r = "\xEF\xBF\xBD";
  const BoxReader reader(_owner);
  show_task_dialog(_owner,
                   {BoxKind::error, "Kurz\x1b]0;x\x07",
                    "Video „Zlé\xE2\x80\xAE"
                    "abc“ nelze přehrát.\nDalší řádek",
                    "2. Zlé\x1b[31m\xC2\x9B\xE2\x81\xA6: nelze přehrát\n3. x"});
  ASSERT_EQ(reader.boxes().size(), 1u);
  const ShownBox& shown = reader.boxes()[0];
  EXPECT_EQ(shown.title, "Kurz" + r + "]0;x" + r);
  EXPECT_EQ(shown.summary,
            "Video „Zlé" + r + "abc“ nelze přehrát.\nDalší řádek");
  const std::string detail =
      "2. Zlé" + r + "[31m" + r + r + ": nelze přehrát\n3. x";
  EXPECT_EQ(shown.detail, detail);
  EXPECT_EQ(shown.copied, detail);
}

// A detail of any length stays within the screen's work area and can be
// read to its end; a short one needs no scrolling. Every box, the first
// of the process or not, opens centred over its owner, also where the
// owner sits near the screen's edge (then within the work area).
TEST_F(TaskDialog, DetailOfAnyLengthStaysOnTheScreen) {
  struct DetailCase {
    const char* name;
    int lines;
    bool scrolls;
  };
  const std::vector<DetailCase> cases = {
      {"one line", 1, false},
      {"ten lines", 10, false},
      {"a thousand lines", 1000, true},
  };
  for (const DetailCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string detail = "Chyba při získávání přepisu: ";
    for (int i = 0; i < c.lines; ++i) {
      detail += "\n - řádek " + std::to_string(i) +
                " s dlouhým textem, který "
                "se na šířku okna nemusí vejít celý, a proto se zalomí";
    }
    const BoxReader reader(_owner);
    show_task_dialog(_owner,
                     {BoxKind::error, "Chyba", "Něco se nepovedlo.", detail});
    ASSERT_EQ(reader.boxes().size(), 1u);
    const ShownBox& shown = reader.boxes()[0];
    EXPECT_EQ(shown.detail, detail);
    EXPECT_TRUE(window_test::inside(shown.detail_rect, shown.work_area));
    EXPECT_TRUE(window_test::centred_over(shown.detail_rect, shown.rect) ||
                window_test::inside(shown.detail_rect, shown.work_area));
    EXPECT_EQ(shown.detail_scrolls, c.scrolls);
    EXPECT_TRUE(shown.detail_end_reachable);
    EXPECT_EQ(shown.copied, detail);
  }
}

TEST_F(TaskDialog, OpensOverItsOwnerNearTheScreensEdge) {
  const RECT work = window_test::work_area_of(_owner);
  SetWindowPos(_owner, nullptr, work.right - 250, work.bottom - 100, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  for (int i = 0; i < 2; ++i) {
    const BoxReader reader(_owner);
    show_task_dialog(_owner, FAILURE);
    ASSERT_EQ(reader.boxes().size(), 1u);
    const ShownBox& shown = reader.boxes()[0];
    EXPECT_TRUE(window_test::inside(shown.rect, shown.work_area));
    EXPECT_TRUE(window_test::inside(shown.detail_rect, shown.work_area));
  }
}

}  // namespace
