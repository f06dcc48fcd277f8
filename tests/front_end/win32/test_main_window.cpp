// Tests of the Win32 main window, driven in-process by messages as a user's
// clicks and keys would drive it: its controls and their placement, the
// generate action with the video service stood in for and the real task
// dialogs read back and answered, the save dialog's seam, and the
// window staying alive while the work runs. Run under Wine, which needs a
// display (Xvfb) for windows.
#include "front_end/win32/main_window.hpp"

#include <commctrl.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "front_end/generation_runner.hpp"
#include "front_end/srt_writer.hpp"
#include "front_end/win32/layout.hpp"
#include "front_end/win32/wide_text.hpp"
#include "sublimo/sublimo.hpp"
#include "tests/front_end/stand_in_service.hpp"
#include "tests/front_end/win32/window_test_support.hpp"
#include "tests/support/files.hpp"
#include "textfs/file.hpp"

namespace {

namespace fs = std::filesystem;
using front_end::win32::lay_out;
using front_end::win32::MainWindow;
using front_end::win32::narrow;
using front_end::win32::Rect;
using front_end::win32::scale;
using front_end::win32::Size;
using front_end::win32::widen;
using front_end::win32::WindowLayout;
using sublimo::TranscriptEntry;
using test_support::read_file;
using test_support::StandInService;
using window_test::Answer;
using window_test::BoxReader;
using window_test::class_of;
using window_test::pump;
using window_test::pump_until;
using window_test::ShownBox;
using window_test::take_quit;
using window_test::text_of;

HCURSOR wait_cursor() { return LoadCursorW(nullptr, IDC_WAIT); }

// The cursor `window` asks for when the mouse is over its client area.
HCURSOR cursor_over(HWND window) {
  SetCursor(nullptr);
  SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return GetCursor();
}

// Reads the boxes over the main window, and its state meanwhile: busy, and
// the cursor over it.
class WindowBoxReader : public BoxReader {
 public:
  explicit WindowBoxReader(const MainWindow& window, Answer answer = Answer::ne,
                           bool open_folder = false)
      : BoxReader(window.hwnd(), answer, open_folder,
                  [&window](ShownBox& shown) {
                    shown.busy = window.busy();
                    shown.wait_cursor =
                        cursor_over(window.url_entry()) == wait_cursor();
                  }) {}
};

// ------------------------------------------------------------- fixtures

// The window with the dialogs and the shell stood in for.
class ScriptedWindow : public MainWindow {
 public:
  using MainWindow::MainWindow;
  using MainWindow::on_failure;

  std::optional<std::string> dialog_answer;
  std::vector<std::string> dialog_proposals;
  std::optional<std::string> folder_answer;
  std::vector<std::string> folder_proposals;
  std::vector<std::string> files_shown;
  std::vector<std::string> folders_opened;
  // Posts refused before they reach the queue, as a full queue refuses.
  std::atomic<int> posts_to_refuse{0};

 protected:
  bool post(UINT message, LPARAM lparam) override {
    if (posts_to_refuse > 0) {
      --posts_to_refuse;
      return false;
    }
    return MainWindow::post(message, lparam);
  }
  std::optional<std::string> choose_output_file(
      const std::string& proposal) override {
    dialog_proposals.push_back(proposal);
    return dialog_answer;
  }
  std::optional<std::string> choose_folder(
      const std::string& proposal) override {
    folder_proposals.push_back(proposal);
    return folder_answer;
  }
  void show_in_folder(const std::string& file) override {
    files_shown.push_back(file);
  }
  void open_folder(const std::string& folder) override {
    folders_opened.push_back(folder);
  }
};

const std::string VIDEO_URL = "https://www.youtube.com/watch?v=Ab3_De6-Gh9";
const std::string ERROR_PREFIX = "Chyba při získávání přepisu: ";

std::vector<fs::path> files_in(const fs::path& directory) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    files.push_back(entry.path());
  }
  return files;
}

// Clicks a button as the mouse would: the button tells the window.
void click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

void set_text(HWND control, const std::string& text) {
  SetWindowTextW(control, widen(text).c_str());
}

// Removes `folder` and everything in it, paths longer than Windows' plain
// limit of 260 characters included (the \\?\ form reaches them).
void remove_tree(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(L"\\\\?\\" + fs::absolute(folder).native(), ignored);
}

class Win32Window : public ::testing::Test {
 protected:
  void SetUp() override {
    // Wine reuses process ids from run to run: a tick count makes the
    // folder this run's own, whatever an earlier run left behind.
    _directory =
        fs::temp_directory_path() /
        ("titulky-test-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(GetTickCount64()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    remove_tree(_directory);
    fs::create_directories(_directory);
    // No save-dialog folder kept by an earlier test.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\titulky");
    _window = std::make_unique<ScriptedWindow>(_service);
    _window->show(SW_SHOWNORMAL);
    pump(_window->hwnd());
  }

  void TearDown() override {
    if (_window && _window->hwnd() != nullptr) {
      _window.reset();
      // The program's window ends the message loop when it goes.
      EXPECT_TRUE(take_quit());
    }
    _window.reset();
    // Abandoned work ends by itself once released.
    _service->release();
    EXPECT_TRUE(pump_until(nullptr, [] {
      return front_end::GenerationRunner::running_workers() == 0;
    }));
    take_quit();
    remove_tree(_directory);
  }

  // Fills the fields, clicks "Generuj" and returns the boxes shown until
  // the window is idle again.
  std::vector<ShownBox> press(const std::string& video_url,
                              const std::string& output_filename,
                              Answer answer = Answer::ne) {
    set_text(_window->url_entry(), video_url);
    set_text(_window->output_entry(), output_filename);
    return press_again(answer);
  }

  std::vector<ShownBox> press_again(Answer answer = Answer::ne,
                                    bool open_folder = false) {
    WindowBoxReader reader(*_window, answer, open_folder);
    click(_window->generate_button());
    EXPECT_TRUE(pump_until(_window->hwnd(), [&] {
      return !_window->busy() && !reader.boxes().empty() && !reader.showing();
    }));
    // Nothing more arrives afterwards.
    pump(_window->hwnd());
    return reader.boxes();
  }

  // What write_srt itself puts into a file for the service's entries.
  std::string expected_contents() const {
    const fs::path reference = _directory / "reference.srt";
    front_end::write_srt(_service->entries, reference.string());
    std::string contents = read_file(reference);
    fs::remove(reference);
    return contents;
  }

  // A box with OK, centred over the window: `summary` shown, `detail`
  // (none: empty) in the detail box behind "Zobrazit podrobnosti", the
  // whole of it within the screen and copied by "Kopírovat podrobnosti".
  static void expect_box(const std::vector<ShownBox>& boxes,
                         const std::string& title, const std::string& summary,
                         const std::string& detail, LPCWSTR icon,
                         const std::vector<std::string>& buttons = {"OK"}) {
    ASSERT_EQ(boxes.size(), 1u);
    const ShownBox& box = boxes[0];
    EXPECT_EQ(box.title, title);
    EXPECT_EQ(box.summary, summary);
    EXPECT_EQ(box.detail, detail);
    if (!detail.empty()) {
      EXPECT_EQ(box.show_detail_label, "Zobrazit podrobnosti");
      EXPECT_TRUE(box.detail_shown);
      EXPECT_TRUE(box.task_dialog_stayed);
      EXPECT_TRUE(box.detail_owned_by_box);
      EXPECT_TRUE(window_test::inside(box.detail_rect, box.work_area));
      EXPECT_TRUE(box.detail_end_reachable);
      EXPECT_EQ(box.copied, detail);
    } else {
      EXPECT_TRUE(box.show_detail_label.empty());
      EXPECT_FALSE(box.detail_shown);
    }
    EXPECT_TRUE(window_test::centred_over(box.rect, box.owner_rect));
    EXPECT_EQ(box.icon, LoadIconW(nullptr, icon));
    EXPECT_EQ(box.button_texts, buttons);
    EXPECT_EQ(box.buttons.back(), IDOK);
    EXPECT_EQ(box.default_button, IDOK);
    EXPECT_TRUE(box.owned_by_window);
    EXPECT_TRUE(box.window_disabled);
    EXPECT_TRUE(box.text_without_prefix);
    EXPECT_FALSE(box.busy);
    EXPECT_FALSE(box.wait_cursor);
  }

  static void expect_success_box(const std::vector<ShownBox>& boxes,
                                 const std::string& file_name) {
    expect_box(boxes, "Hotovo", "Titulky byly uloženy jako " + file_name + ".",
               "", IDI_INFORMATION, {"Otevřít složku", "OK"});
  }

  static void expect_error_box(const std::vector<ShownBox>& boxes,
                               const std::string& summary,
                               const std::string& detail = "") {
    expect_box(boxes, "Chyba", summary, detail, IDI_ERROR);
  }

  std::shared_ptr<StandInService> _service = std::make_shared<StandInService>();
  fs::path _directory;
  std::unique_ptr<ScriptedWindow> _window;
};

// ------------------------------------------------------------- the window

using Win32WindowLayout = Win32Window;

// The window's client area and a control's rectangle in it.
Size client_size(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

Rect rect_in_parent(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(control),
                  reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

TEST_F(Win32WindowLayout, HasTheTitleControlsAndTexts) {
  EXPECT_EQ(text_of(_window->hwnd()), L"YouTube Titulky do SRT");
  struct ControlCase {
    std::wstring control_class;
    std::wstring text;
  };
  // Every child, in the order Windows keeps them (the tab order).
  const std::vector<ControlCase> expected = {
      {L"Static", L"Zadejte adresu videa:"},
      {L"Edit", L""},
      {L"Static", L"Uložit jako:"},
      {L"Edit", L""},
      {L"Button", L"Procházet…"},
      {L"Static", L"Formát:"},
      {L"ComboBox", L"SRT (titulky)"},
      {L"Static", L"Jazyk:"},
      {L"ComboBox", L"čeština"},
      {L"Button", L"Generuj"},
  };
  std::vector<HWND> children;
  for (HWND child = GetWindow(_window->hwnd(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  ASSERT_EQ(children.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(class_of(children[i]), expected[i].control_class);
    EXPECT_EQ(text_of(children[i]), expected[i].text);
    // Everything in the system's message font at the window's DPI.
    EXPECT_EQ(
        reinterpret_cast<HFONT>(SendMessageW(children[i], WM_GETFONT, 0, 0)),
        _window->font());
  }
  EXPECT_EQ(children[1], _window->url_entry());
  EXPECT_EQ(children[3], _window->output_entry());
  EXPECT_EQ(children[4], _window->browse_button());
  EXPECT_EQ(children[6], _window->format_choice());
  EXPECT_EQ(children[8], _window->language_choice());
  EXPECT_EQ(children[9], _window->generate_button());
  // The lists' items, in their order.
  const auto items = [](HWND list) {
    std::vector<std::string> texts;
    const auto count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring text(
          static_cast<std::size_t>(SendMessageW(list, CB_GETLBTEXTLEN, i, 0)),
          L'\0');
      SendMessageW(list, CB_GETLBTEXT, i,
                   reinterpret_cast<LPARAM>(text.data()));
      texts.push_back(narrow(text));
    }
    return texts;
  };
  EXPECT_EQ(items(_window->format_choice()),
            (std::vector<std::string>{"SRT (titulky)", "WebVTT (web, Moodle)",
                                      "Text (přepis bez časů)"}));
  EXPECT_EQ(items(_window->language_choice()),
            (std::vector<std::string>{
                "čeština", "slovenština", "angličtina", "němčina", "polština",
                "francouzština", "španělština", "italština", "ruština",
                "ukrajinština", "maďarština", "vietnamština"}));
  // Drop-down lists: the user picks, never types.
  for (HWND list : {_window->format_choice(), _window->language_choice()}) {
    EXPECT_EQ(GetWindowLongPtrW(list, GWL_STYLE) & 3, CBS_DROPDOWNLIST);
  }
}

TEST_F(Win32WindowLayout, UsesTheSystemMessageFont) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS,
                                         sizeof metrics, &metrics, 0,
                                         static_cast<UINT>(_window->dpi())));
  LOGFONTW font{};
  ASSERT_NE(GetObjectW(_window->font(), sizeof font, &font), 0);
  EXPECT_EQ(std::wstring(font.lfFaceName),
            std::wstring(metrics.lfMessageFont.lfFaceName));
  EXPECT_EQ(font.lfHeight, metrics.lfMessageFont.lfHeight);
  EXPECT_EQ(_window->dpi(), static_cast<int>(GetDpiForWindow(_window->hwnd())));
}

// 500 × 250, or as tall as the elements need where the row of choices
// takes more (Segoe UI: 254).
TEST_F(Win32WindowLayout, OpensAtFiveHundredByTwoHundredFiftyAndNoSmaller) {
  const int dpi = _window->dpi();
  const Size minimum =
      front_end::win32::minimum_client_size(_window->layout_metrics());
  EXPECT_EQ(minimum.width, scale(500, dpi));
  EXPECT_GE(minimum.height, scale(250, dpi));
  // The client area, as the size of a Tk window is meant.
  EXPECT_EQ(client_size(_window->hwnd()), minimum);

  MINMAXINFO limits{};
  SendMessageW(_window->hwnd(), WM_GETMINMAXINFO, 0,
               reinterpret_cast<LPARAM>(&limits));
  RECT frame{0, 0, minimum.width, minimum.height};
  AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0,
                           static_cast<UINT>(dpi));
  EXPECT_EQ(limits.ptMinTrackSize.x, frame.right - frame.left);
  EXPECT_EQ(limits.ptMinTrackSize.y, frame.bottom - frame.top);

  // Sizing it smaller stops at the minimum; larger is taken as asked.
  SetWindowPos(_window->hwnd(), nullptr, 0, 0, 300, 100,
               SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(client_size(_window->hwnd()), minimum);
  SetWindowPos(_window->hwnd(), nullptr, 0, 0, 900, 700,
               SWP_NOMOVE | SWP_NOZORDER);
  RECT window{};
  GetWindowRect(_window->hwnd(), &window);
  EXPECT_EQ((Size{window.right - window.left, window.bottom - window.top}),
            (Size{900, 700}));
  EXPECT_TRUE(GetWindowLongPtrW(_window->hwnd(), GWL_STYLE) & WS_THICKFRAME);
}

// The natural sizes the window works from, checked against its font
// measured here, then the controls where the layout puts them.
TEST_F(Win32WindowLayout, MeasuresInTheMessageFontAndPlacesTheControls) {
  const HDC dc = GetDC(_window->hwnd());
  const HGDIOBJ previous = SelectObject(dc, _window->font());
  TEXTMETRICW text_metrics{};
  GetTextMetricsW(dc, &text_metrics);
  SIZE url_label{};
  GetTextExtentPoint32W(dc, L"Zadejte adresu videa:", 21, &url_label);
  SelectObject(dc, previous);
  ReleaseDC(_window->hwnd(), dc);

  const front_end::win32::LayoutMetrics& m = _window->layout_metrics();
  const int average = text_metrics.tmAveCharWidth;
  EXPECT_EQ(m.url_label, (Size{url_label.cx, text_metrics.tmHeight}));
  // 50 average characters of text, plus margins and frame (a few pixels).
  EXPECT_GE(m.field_width, 50 * average);
  EXPECT_LE(m.field_width, 50 * average + 4 * average);
  EXPECT_GE(m.minimum_output_field_width, 40 * average);
  EXPECT_GT(m.field_height, text_metrics.tmHeight);

  struct SizeCase {
    const char* name;
    int width;
    int height;
  };
  const std::vector<SizeCase> sizes = {
      {"initial", 0, 0}, {"taller", 0, 200}, {"wider and taller", 240, 201}};
  const Size initial = client_size(_window->hwnd());
  RECT frame{};
  GetWindowRect(_window->hwnd(), &frame);
  for (const SizeCase& c : sizes) {
    SCOPED_TRACE(c.name);
    SetWindowPos(
        _window->hwnd(), nullptr, 0, 0, frame.right - frame.left + c.width,
        frame.bottom - frame.top + c.height, SWP_NOMOVE | SWP_NOZORDER);
    const Size client = client_size(_window->hwnd());
    ASSERT_EQ(client,
              (Size{initial.width + c.width, initial.height + c.height}));
    const WindowLayout l = lay_out(client, m);
    EXPECT_EQ(rect_in_parent(_window->url_entry()), l.url_field);
    EXPECT_EQ(rect_in_parent(_window->output_entry()), l.output_field);
    EXPECT_EQ(rect_in_parent(_window->browse_button()), l.browse_button);
    EXPECT_EQ(rect_in_parent(_window->generate_button()), l.generate_button);
    // The lists as they show closed.
    EXPECT_EQ(rect_in_parent(_window->format_label()), l.format_label);
    EXPECT_EQ(rect_in_parent(_window->format_choice()), l.format_choice);
    EXPECT_EQ(rect_in_parent(_window->language_label()), l.language_label);
    EXPECT_EQ(rect_in_parent(_window->language_choice()), l.language_choice);
    HWND label = GetWindow(_window->hwnd(), GW_CHILD);
    EXPECT_EQ(rect_in_parent(label), l.url_label);

    // The numbers themselves, at the window's DPI.
    const int dpi = _window->dpi();
    const Rect url = rect_in_parent(_window->url_entry());
    const Rect output = rect_in_parent(_window->output_entry());
    const Rect button = rect_in_parent(_window->generate_button());
    EXPECT_EQ(url.x, scale(20, dpi));
    EXPECT_EQ(url.width, client.width - 2 * scale(20, dpi));
    EXPECT_GE(url.width, 50 * average);
    EXPECT_GE(output.width, 40 * average);
    EXPECT_EQ(rect_in_parent(label).y, scale(20, dpi) + scale(5, dpi));
    EXPECT_EQ(client.height - button.bottom(), 2 * scale(20, dpi));
    EXPECT_NEAR(button.x + button.width / 2.0, client.width / 2.0, 0.5);
  }
}

// Moved to a monitor of 144 DPI: Windows sends WM_DPICHANGED with the new
// DPI and a suggested window rectangle.
TEST_F(Win32WindowLayout, FollowsTheMonitorsDpi) {
  constexpr int dpi = 144;
  RECT window{};
  GetWindowRect(_window->hwnd(), &window);
  RECT suggested{window.left, window.top,
                 window.left + (window.right - window.left) * 3 / 2,
                 window.top + (window.bottom - window.top) * 3 / 2};
  SendMessageW(_window->hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
               reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(_window->dpi(), dpi);

  // The message font for 144 DPI, on every control.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS,
                                         sizeof metrics, &metrics, 0, dpi));
  LOGFONTW font{};
  ASSERT_NE(GetObjectW(_window->font(), sizeof font, &font), 0);
  EXPECT_EQ(font.lfHeight, metrics.lfMessageFont.lfHeight);
  for (HWND child = GetWindow(_window->hwnd(), GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)),
              _window->font());
  }

  // Sizes and pads for 144 DPI: at least 750 × 375, the controls where the
  // layout puts them.
  const front_end::win32::LayoutMetrics& m = _window->layout_metrics();
  EXPECT_EQ(m.dpi, dpi);
  const Size client = client_size(_window->hwnd());
  EXPECT_GE(client.width, 750);
  EXPECT_GE(client.height, 375);
  const WindowLayout l = lay_out(client, m);
  EXPECT_EQ(rect_in_parent(_window->url_entry()), l.url_field);
  EXPECT_EQ(rect_in_parent(_window->generate_button()), l.generate_button);
  EXPECT_EQ(rect_in_parent(_window->url_entry()).x, 30);
  EXPECT_EQ(rect_in_parent(_window->language_choice()), l.language_choice);
  const Size minimum = front_end::win32::minimum_client_size(m);
  EXPECT_EQ(minimum.width, 750);
  EXPECT_GE(minimum.height, 375);
  MINMAXINFO limits{};
  SendMessageW(_window->hwnd(), WM_GETMINMAXINFO, 0,
               reinterpret_cast<LPARAM>(&limits));
  RECT frame{0, 0, minimum.width, minimum.height};
  AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
  EXPECT_EQ(limits.ptMinTrackSize.x, frame.right - frame.left);
  EXPECT_EQ(limits.ptMinTrackSize.y, frame.bottom - frame.top);
}

TEST_F(Win32WindowLayout, TabRunsAddressFileNameBrowseChoicesGenerate) {
  const std::vector<HWND> order = {
      _window->url_entry(),       _window->output_entry(),
      _window->browse_button(),   _window->format_choice(),
      _window->language_choice(), _window->generate_button(),
      _window->url_entry()};
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    EXPECT_EQ(GetNextDlgTabItem(_window->hwnd(), order[i], FALSE), order[i + 1])
        << "after element " << i;
  }
  // Tab pressed in the window goes through the dialog manager of the
  // message loop.
  SetFocus(_window->url_entry());
  ASSERT_EQ(GetFocus(), _window->url_entry());
  for (std::size_t i = 1; i < order.size(); ++i) {
    MSG tab{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessageW(_window->hwnd(), &tab));
    EXPECT_EQ(GetFocus(), order[i]) << "after " << i << " presses";
  }
}

// ------------------------------------------------------ the generate action

TEST_F(Win32Window, AddressWithoutIdShowsTheErrorAndDoesNothingElse) {
  const std::vector<std::string> addresses = {
      "Ab3_De6-Gh9", "https://www.youtube.com/watch?V=Ab3_De6-Gh9", ""};
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    const auto boxes = press(address, (_directory / "titulky").string());
    expect_error_box(boxes, "Neplatná adresa videa!");
    EXPECT_TRUE(_service->calls().empty());
    EXPECT_TRUE(files_in(_directory).empty());
  }
}

TEST_F(Win32Window, RetrievesTheIdAndWritesTheFile) {
  const std::string output = (_directory / "titulky.srt").string();
  const auto boxes = press(VIDEO_URL + "&t=42s", output);
  expect_success_box(boxes, output);
  const auto calls = _service->calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "list Ab3_De6-Gh9");
  EXPECT_TRUE(calls[1].starts_with("fetch cs ")) << calls[1];
  EXPECT_EQ(read_file(output), expected_contents());
  // The fields are left as typed.
  EXPECT_EQ(narrow(text_of(_window->url_entry())), VIDEO_URL + "&t=42s");
  EXPECT_EQ(narrow(text_of(_window->output_entry())), output);
}

TEST_F(Win32Window, SettlesTheSuffixAndKeepsCzechNames) {
  struct SuffixCase {
    const char* name;
    std::string typed;
    std::string written;
  };
  const std::vector<SuffixCase> cases = {
      {"no suffix", "titulky", "titulky.srt"},
      {"suffix kept", "titulky.srt", "titulky.srt"},
      {"suffix then a space", "titulky.srt x", "titulky.srt x.srt"},
      {"Czech name", "Přednáška č. 3", "Přednáška č. 3.srt"},
      {"ampersand, shown as it is", "Tom & Jerry", "Tom & Jerry.srt"},
  };
  const std::string expected = expected_contents();
  for (const SuffixCase& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path typed = _directory / widen(c.typed);
    const fs::path written = _directory / widen(c.written);
    const auto boxes = press(VIDEO_URL, narrow(typed.native()));
    expect_success_box(boxes, narrow(written.native()));
    EXPECT_EQ(files_in(_directory), std::vector<fs::path>{written});
    EXPECT_EQ(read_file(written), expected);
    fs::remove(written);
  }
}

// "Otevřít složku" beside OK asks the shell to show the file written, a
// relative name as a full path; OK and the close button ask nothing.
TEST_F(Win32Window, OpenFolderShowsTheWrittenFile) {
  const std::string output = (_directory / "titulky.srt").string();
  set_text(_window->url_entry(), VIDEO_URL);
  set_text(_window->output_entry(), output);
  for (const Answer dismissal : {Answer::ne, Answer::close}) {
    expect_success_box(press_again(dismissal), output);
    EXPECT_TRUE(_window->files_shown.empty());
  }
  expect_success_box(press_again(Answer::ne, /*open_folder=*/true), output);
  EXPECT_EQ(_window->files_shown, std::vector<std::string>{output});

  // A bare name is written in the current folder, and shown there.
  const fs::path previous = fs::current_path();
  fs::current_path(_directory);
  set_text(_window->output_entry(), "relativni");
  const auto boxes = press_again(Answer::ne, /*open_folder=*/true);
  fs::current_path(previous);
  expect_success_box(boxes, "relativni.srt");
  ASSERT_EQ(_window->files_shown.size(), 2u);
  EXPECT_EQ(_window->files_shown[1],
            narrow((_directory / L"relativni.srt").native()));
}

// The task dialog shows the action's Czech summary; the failure's exact
// text waits behind "Zobrazit podrobnosti".
TEST_F(Win32Window, FailureShowsTheSummaryAndHoldsTheDetail) {
  struct FailureCase {
    const char* name;
    std::function<void()> fail;
    std::string summary;
    std::string detail;
  };
  const sublimo::TranscriptsDisabled disabled("Ab3_De6-Gh9");
  const std::string unexpected =
      "Při získávání titulků nastala neočekávaná chyba.";
  const std::vector<FailureCase> cases = {
      {"retrieval failure", [&] { throw disabled; },
       "Video nemá žádné titulky.", ERROR_PREFIX + disabled.what()},
      {"platform failure",
       [] { throw std::runtime_error("couldn't resolve host name"); },
       unexpected, ERROR_PREFIX + "couldn't resolve host name"},
      {"text with an ampersand and markup",
       [] { throw std::runtime_error("<b>R&D</b> at '<html>'"); }, unexpected,
       ERROR_PREFIX + "<b>R&D</b> at '<html>'"},
      {"not a std::exception", [] { throw 42; }, unexpected,
       ERROR_PREFIX + "unknown failure"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    _service->fetching = [&](const sublimo::Transcript&) {
      c.fail();
      return _service->entries;
    };
    const auto boxes = press(VIDEO_URL, (_directory / "titulky").string());
    expect_error_box(boxes, c.summary, c.detail);
    EXPECT_TRUE(files_in(_directory).empty());
  }
}

TEST_F(Win32Window, WriteFailureNamesTheFileAndHoldsTheSystemsText) {
  const fs::path output = _directory / "chybi" / "titulky";
  std::string write_failure;
  try {
    front_end::write_srt(_service->entries, output.string() + ".srt");
    FAIL() << "writing into a missing folder succeeded";
  } catch (const std::exception& e) {
    write_failure = e.what();
  }
  const auto boxes = press(VIDEO_URL, output.string());
  expect_error_box(
      boxes,
      "Titulky se nepodařilo uložit do souboru „" + output.string() + ".srt“.",
      ERROR_PREFIX + write_failure);
  // Retrieved first, then the write failed; nothing was created.
  EXPECT_EQ(_service->calls().size(), 2u);
  EXPECT_TRUE(files_in(_directory).empty());
}

// Two English tracks and 125 translation languages: the listing in the
// detail is about 140 lines, taller than a screen, yet the box is as tall
// as for a short listing, and the detail box keeps within the screen's work
// area, scrolls, and shows its last line when scrolled to the end; the
// whole listing is copied.
TEST_F(Win32Window, LongListingStaysOnTheScreen) {
  _service->description = test_support::long_listing_description();
  const auto long_listing = press(VIDEO_URL, (_directory / "a").string());
  _service->description = test_support::caption_description(
      test_support::caption_track("en", "English"));
  const auto short_listing = press_again();
  ASSERT_EQ(long_listing.size(), 2u);  // the question, then the error
  ASSERT_EQ(short_listing.size(), 1u);
  const ShownBox& shown = long_listing[1];
  EXPECT_EQ(shown.summary, "Video nemá české titulky.");
  EXPECT_EQ(short_listing[0].summary, shown.summary);
  EXPECT_GE(std::count(shown.detail.begin(), shown.detail.end(), '\n'), 130);
  EXPECT_LT(std::count(short_listing[0].detail.begin(),
                       short_listing[0].detail.end(), '\n'),
            30);
  EXPECT_EQ(shown.rect.bottom - shown.rect.top,
            short_listing[0].rect.bottom - short_listing[0].rect.top);
  EXPECT_TRUE(window_test::inside(shown.rect, shown.work_area));
  EXPECT_TRUE(window_test::inside(shown.detail_rect, shown.work_area));
  EXPECT_TRUE(shown.detail_scrolls);
  EXPECT_TRUE(shown.detail_end_reachable);
  EXPECT_EQ(shown.copied, shown.detail);
  EXPECT_NE(shown.detail.find("Language 124"), std::string::npos);
}

// -------------------------------------------------- machine translation

// The question's own buttons, "Ano" first and the default; every answer
// but "Ano" (the close button too) gives the box of a video without Czech
// captions.
TEST_F(Win32Window, QuestionOffersTheMachineTranslation) {
  _service->description = test_support::caption_description(
      test_support::caption_track("en", "English", "", true));
  const fs::path output = _directory / "titulky.srt";
  set_text(_window->url_entry(), VIDEO_URL);
  set_text(_window->output_entry(), output.string());
  const std::string question =
      "Video nemá české titulky. Vytvořit je strojovým překladem z jazyka "
      "„English“?";

  struct AnswerCase {
    const char* name;
    Answer answer;
  };
  // Away from the screen's corner, where a box at the window's corner
  // would look in place.
  SetWindowPos(_window->hwnd(), nullptr, 200, 150, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
  std::size_t listings = 0;
  for (const AnswerCase& c :
       {AnswerCase{"Ne", Answer::ne}, AnswerCase{"closed", Answer::close}}) {
    SCOPED_TRACE(c.name);
    const auto boxes = press_again(c.answer);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Titulky");
    EXPECT_EQ(boxes[0].summary, question);
    EXPECT_TRUE(boxes[0].detail.empty());
    EXPECT_EQ(boxes[0].icon, LoadIconW(nullptr, IDI_QUESTION));
    EXPECT_EQ(boxes[0].buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(boxes[0].button_texts, (std::vector<std::string>{"Ano", "Ne"}));
    EXPECT_EQ(boxes[0].default_button, IDYES);
    EXPECT_TRUE(boxes[0].owned_by_window);
    // The work waits for the answer: still busy, but no wait cursor.
    EXPECT_TRUE(boxes[0].busy);
    EXPECT_FALSE(boxes[0].wait_cursor);
    EXPECT_EQ(boxes[1].title, "Chyba");
    EXPECT_EQ(boxes[1].summary, "Video nemá české titulky.");
    EXPECT_TRUE(boxes[1].detail.starts_with(ERROR_PREFIX + "\n"))
        << boxes[1].detail;
    EXPECT_NE(boxes[1].detail.find("['cs']"), std::string::npos);
    // Both over the window: the box after the question too.
    for (const ShownBox& box : boxes) {
      EXPECT_TRUE(window_test::centred_over(box.rect, box.owner_rect))
          << box.title;
    }
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(_service->calls().size(), ++listings);  // listings only
  }

  // "Ano": the English track translated into Czech, the catalogue reused.
  const auto boxes = press_again(Answer::ano);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].summary, question);
  EXPECT_EQ(boxes[1].title, "Hotovo");
  EXPECT_EQ(boxes[1].button_texts,
            (std::vector<std::string>{"Otevřít složku", "OK"}));
  EXPECT_EQ(boxes[1].summary,
            "Titulky (strojový překlad z jazyka English) byly uloženy jako " +
                output.string() + ".");
  EXPECT_EQ(boxes[1].icon, LoadIconW(nullptr, IDI_INFORMATION));
  const auto calls = _service->calls();
  ASSERT_EQ(calls.size(), listings + 2);
  EXPECT_EQ(calls[listings], "list Ab3_De6-Gh9");
  EXPECT_NE(calls[listings + 1].find("tlang=cs"), std::string::npos)
      << calls[listings + 1];
  EXPECT_EQ(read_file(output), expected_contents());
}

// ------------------------------------------------------- the save dialog

std::string documents_folder() {
  wchar_t* path = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) {
    CoTaskMemFree(path);
    return {};
  }
  const std::string folder = narrow(path);
  CoTaskMemFree(path);
  return folder;
}

TEST_F(Win32Window, SaveDialogFillsTheFileNameField) {
  set_text(_window->output_entry(), "prednaska");
  const fs::path elsewhere = _directory / "jinde";
  fs::create_directories(elsewhere);
  const std::string chosen =
      narrow((elsewhere / L"Přednáška č. 3.srt").native());
  _window->dialog_answer = chosen;
  click(_window->browse_button());
  ASSERT_EQ(_window->dialog_proposals.size(), 1u);
  // The field's text as the proposed name, first in the Documents folder.
  const std::string documents = documents_folder();
  ASSERT_FALSE(documents.empty());
  EXPECT_EQ(_window->dialog_proposals[0], documents + "\\prednaska");
  EXPECT_EQ(narrow(text_of(_window->output_entry())), chosen);

  // Then in the last folder used; a cancelled dialog changes nothing.
  const std::string in_elsewhere = narrow((elsewhere / L"dalsi").native());
  set_text(_window->output_entry(), "dalsi");
  _window->dialog_answer = std::nullopt;
  click(_window->browse_button());
  ASSERT_EQ(_window->dialog_proposals.size(), 2u);
  EXPECT_EQ(_window->dialog_proposals[1], in_elsewhere);
  EXPECT_EQ(narrow(text_of(_window->output_entry())), "dalsi");

  // A full path typed in the field is proposed as it is.
  set_text(_window->output_entry(), "D:\\video\\titulky.srt");
  click(_window->browse_button());
  ASSERT_EQ(_window->dialog_proposals.size(), 3u);
  EXPECT_EQ(_window->dialog_proposals[2], "D:\\video\\titulky.srt");

  // The next run starts in the folder of this one...
  _window.reset();
  EXPECT_TRUE(take_quit());
  _window = std::make_unique<ScriptedWindow>(_service);
  set_text(_window->output_entry(), "dalsi");
  click(_window->browse_button());
  ASSERT_EQ(_window->dialog_proposals.size(), 1u);
  EXPECT_EQ(_window->dialog_proposals[0], in_elsewhere);

  // ...unless that folder is gone: then in Documents again.
  fs::remove_all(elsewhere);
  click(_window->browse_button());
  ASSERT_EQ(_window->dialog_proposals.size(), 2u);
  EXPECT_EQ(_window->dialog_proposals[1], documents + "\\dalsi");
}

// An empty (or blank) file name: the video's catalogue is read, then the
// save dialog asks for a name, proposing the video's title (the id when
// the catalogue has none): Cancel ends the press without a box; a chosen
// name fills the field and the work goes on with it.
TEST_F(Win32Window, EmptyFileNameAsksForOneAfterReadingTheVideo) {
  const std::string documents = documents_folder();
  for (const std::string typed : {"", "   "}) {
    SCOPED_TRACE("typed: '" + typed + "'");
    _window->dialog_proposals.clear();
    _window->dialog_answer = std::nullopt;
    set_text(_window->url_entry(), VIDEO_URL);
    set_text(_window->output_entry(), typed);
    WindowBoxReader reader(*_window);
    click(_window->generate_button());
    ASSERT_TRUE(pump_until(_window->hwnd(), [&] {
      return !_window->busy() && !_window->dialog_proposals.empty();
    }));
    pump(_window->hwnd());
    EXPECT_TRUE(reader.boxes().empty());
    ASSERT_EQ(_window->dialog_proposals.size(), 1u);
    EXPECT_EQ(_window->dialog_proposals[0], documents + "\\Ab3_De6-Gh9.srt");
  }
  EXPECT_EQ(_service->calls().size(), 2u);  // two listings, nothing fetched

  const fs::path chosen = _directory / L"Ab3_De6-Gh9.srt";
  _window->dialog_answer = narrow(chosen.native());
  const auto boxes = press(VIDEO_URL, "");
  expect_success_box(boxes, narrow(chosen.native()));
  EXPECT_EQ(narrow(text_of(_window->output_entry())), narrow(chosen.native()));
  EXPECT_EQ(read_file(chosen), expected_contents());
}

// Names Windows refuses give their box before any request; a path longer
// than Windows' plain limit of 260 characters is written.
TEST_F(Win32Window, RefusedNamesAndLongPaths) {
  for (const std::string name : {"NUL", "com1.txt", "a?b"}) {
    SCOPED_TRACE(name);
    const auto boxes =
        press(VIDEO_URL, narrow((_directory / widen(name)).native()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Chyba");
    EXPECT_EQ(boxes[0].summary,
              "Název souboru „" + name + "“ Windows nedovolují. Zvolte jiný.");
  }
  EXPECT_TRUE(_service->calls().empty());
  EXPECT_TRUE(files_in(_directory).empty());

  fs::path folder = _directory;
  while (folder.native().size() < 280) folder /= std::wstring(50, L'd');
  std::error_code error;
  fs::create_directories(L"\\\\?\\" + folder.native(), error);
  ASSERT_FALSE(error) << error.message();
  const fs::path written = folder / L"titulky s dlouhou cestou.srt";
  ASSERT_GT(written.native().size(), 300u);
  const auto boxes = press(VIDEO_URL, narrow(written.native()));
  expect_success_box(boxes, narrow(written.native()));
  const textfs::FilePtr file =
      textfs::open_file(narrow(written.native()), "rb", error);
  EXPECT_TRUE(file) << error.message();
}

// ------------------------------------------ the window while work runs

int timer_ticks = 0;
void CALLBACK count_tick(HWND, UINT, UINT_PTR, DWORD) { ++timer_ticks; }

// A failure of the window itself while the work runs is reported, and the
// window stays busy until the work's own box.
TEST_F(Win32Window, FailureOutsideTheActionKeepsTheWorkBusy) {
  set_text(_window->url_entry(), VIDEO_URL);
  const fs::path output = _directory / "titulky.srt";
  set_text(_window->output_entry(), output.string());
  _service->hold();
  WindowBoxReader reader(*_window);
  click(_window->generate_button());
  ASSERT_TRUE(pump_until(_window->hwnd(), [&] { return _service->waiting(); }));

  _window->on_failure(std::make_exception_ptr(
      std::runtime_error("CreateFontIndirectW failed")));
  ASSERT_EQ(reader.boxes().size(), 1u);
  EXPECT_EQ(reader.boxes()[0].title, "Chyba");
  EXPECT_EQ(reader.boxes()[0].summary,
            "V okně programu nastala neočekávaná chyba.");
  EXPECT_EQ(reader.boxes()[0].detail, "CreateFontIndirectW failed");
  EXPECT_TRUE(_window->busy());
  EXPECT_EQ(text_of(_window->generate_button()), L"Zastavit");
  EXPECT_EQ(_service->calls().size(), 1u);

  _service->release();
  ASSERT_TRUE(pump_until(_window->hwnd(), [&] {
    return !_window->busy() && reader.boxes().size() == 2 && !reader.showing();
  }));
  EXPECT_EQ(reader.boxes()[1].title, "Hotovo");
  EXPECT_TRUE(IsWindowEnabled(_window->generate_button()));
  EXPECT_EQ(_service->calls().size(), 2u);  // one listing, one fetch
}

TEST_F(Win32Window, StaysAliveAndBusyWhileTheWorkRuns) {
  set_text(_window->url_entry(), VIDEO_URL);
  const fs::path output = _directory / "titulky.srt";
  set_text(_window->output_entry(), output.string());
  _service->hold();
  WindowBoxReader reader(*_window);
  SetFocus(_window->generate_button());
  click(_window->generate_button());
  ASSERT_TRUE(pump_until(_window->hwnd(), [&] { return _service->waiting(); }));

  // The window's thread keeps running its message loop: a timer fires.
  timer_ticks = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 1, &count_tick);
  ASSERT_TRUE(pump_until(_window->hwnd(), [] { return timer_ticks >= 5; }));
  KillTimer(nullptr, timer);

  EXPECT_TRUE(_window->busy());
  // The button stops the work now; the rest waits.
  EXPECT_TRUE(IsWindowEnabled(_window->generate_button()));
  EXPECT_EQ(text_of(_window->generate_button()), L"Zastavit");
  EXPECT_FALSE(IsWindowEnabled(_window->browse_button()));
  for (HWND field : {_window->url_entry(), _window->output_entry()}) {
    EXPECT_TRUE(IsWindowEnabled(field));
    EXPECT_TRUE(GetWindowLongPtrW(field, GWL_STYLE) & ES_READONLY);
  }
  // The wait cursor over the window and over its controls.
  EXPECT_EQ(cursor_over(_window->hwnd()), wait_cursor());
  EXPECT_EQ(cursor_over(_window->url_entry()), wait_cursor());
  // The button keeps the keyboard focus: it stops the work.
  EXPECT_EQ(GetFocus(), _window->generate_button());
  EXPECT_TRUE(reader.boxes().empty());
  EXPECT_EQ(_service->calls().size(), 1u);

  _service->release();
  ASSERT_TRUE(pump_until(_window->hwnd(), [&] {
    return !_window->busy() && !reader.boxes().empty() && !reader.showing();
  }));
  pump(_window->hwnd());
  ASSERT_EQ(reader.boxes().size(), 1u);
  EXPECT_EQ(reader.boxes()[0].title, "Hotovo");
  EXPECT_EQ(_service->calls().size(), 2u);  // one listing, one fetch
  EXPECT_TRUE(IsWindowEnabled(_window->generate_button()));
  EXPECT_EQ(text_of(_window->generate_button()), L"Generuj");
  EXPECT_TRUE(IsWindowEnabled(_window->browse_button()));
  for (HWND field : {_window->url_entry(), _window->output_entry()}) {
    EXPECT_FALSE(GetWindowLongPtrW(field, GWL_STYLE) & ES_READONLY);
  }
  EXPECT_NE(cursor_over(_window->hwnd()), wait_cursor());
  EXPECT_NE(cursor_over(_window->url_entry()), wait_cursor());
  EXPECT_EQ(GetFocus(), _window->generate_button());
}

// "Zastavit" on a single video abandons the fetch at once: the window is
// ready again, no box comes, no file is written.
TEST_F(Win32Window, ZastavitAbandonsASingleVideoAtOnce) {
  const fs::path output = _directory / "titulky.srt";
  set_text(_window->url_entry(), VIDEO_URL);
  set_text(_window->output_entry(), output.string());
  _service->hold();
  WindowBoxReader reader(*_window);
  click(_window->generate_button());
  ASSERT_TRUE(pump_until(_window->hwnd(), [&] { return _service->waiting(); }));
  click(_window->generate_button());  // "Zastavit"
  EXPECT_FALSE(_window->busy());
  EXPECT_EQ(text_of(_window->generate_button()), L"Generuj");
  EXPECT_NE(cursor_over(_window->hwnd()), wait_cursor());
  _service->release();
  ASSERT_TRUE(pump_until(_window->hwnd(), [] {
    return front_end::GenerationRunner::running_workers() == 0;
  }));
  pump(_window->hwnd());
  EXPECT_TRUE(reader.boxes().empty());
  EXPECT_FALSE(fs::exists(output));
}

// A box that cannot be posted to the window (a full queue) is replaced by
// the box of an unexpected end, which ends the busy state.
TEST_F(Win32Window, FailedPostEndsBusyWithTheUnexpectedFailureBox) {
  set_text(_window->url_entry(), VIDEO_URL);
  set_text(_window->output_entry(), (_directory / "titulky.srt").string());
  _window->posts_to_refuse = 1;
  WindowBoxReader reader(*_window);
  click(_window->generate_button());
  ASSERT_TRUE(pump_until(_window->hwnd(), [&] {
    return !_window->busy() && !reader.boxes().empty() && !reader.showing();
  }));
  ASSERT_EQ(reader.boxes().size(), 1u);
  EXPECT_EQ(reader.boxes()[0].title, "Chyba");
  EXPECT_EQ(reader.boxes()[0].summary,
            "Při získávání titulků nastala neočekávaná chyba.");
}

TEST_F(Win32Window, ClosingWhileTheWorkRunsShowsNothingAndWritesNothing) {
  const fs::path output = _directory / "titulky.srt";
  WindowBoxReader reader(*_window);
  set_text(_window->url_entry(), VIDEO_URL);
  set_text(_window->output_entry(), output.string());
  _service->hold();
  click(_window->generate_button());
  ASSERT_TRUE(pump_until(_window->hwnd(), [&] { return _service->waiting(); }));

  // The close button: no question, the window goes and the loop ends.
  SendMessageW(_window->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(_window->hwnd(), nullptr);
  EXPECT_TRUE(take_quit());
  EXPECT_EQ(front_end::GenerationRunner::running_workers(), 1);

  // The abandoned work ends by itself later; nothing of it shows.
  _service->release();
  ASSERT_TRUE(pump_until(nullptr, [] {
    return front_end::GenerationRunner::running_workers() == 0;
  }));
  pump(nullptr);
  EXPECT_TRUE(reader.boxes().empty());
  EXPECT_FALSE(fs::exists(output));
}

// The whole program: closing its window while the work waits on a service
// that never answers ends the process, without a box and without a file.
TEST(ClosingTheProgram, WhileTheWorkRunsEndsItPromptly) {
  wchar_t test_program[MAX_PATH] = {};
  ASSERT_NE(GetModuleFileNameW(nullptr, test_program, MAX_PATH), 0u);
  const fs::path program =
      fs::path(test_program).parent_path() / L"win32_close_while_working.exe";
  const fs::path directory =
      fs::temp_directory_path() /
      ("titulky-close-" + std::to_string(GetCurrentProcessId()));
  fs::create_directories(directory);
  const fs::path output = directory / L"titulky.srt";

  std::wstring command =
      L"\"" + program.native() + L"\" \"" + output.native() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                             0, nullptr, nullptr, &startup, &process))
      << narrow(program.native());
  CloseHandle(process.hThread);
  // Generous: the point is that it ends, not how fast a loaded machine is.
  const DWORD waited = WaitForSingleObject(process.hProcess, 30000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  DWORD exit_code = 1;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);
  ASSERT_EQ(waited, WAIT_OBJECT_0) << "the program did not end";
  EXPECT_EQ(exit_code, 0u);
  EXPECT_FALSE(fs::exists(output));
  fs::remove_all(directory);
}

TEST_F(Win32Window, ClosingWithAnOutcomeOnItsWayDropsIt) {
  // The work ends and posts its box, but the window closes before the box
  // is taken from the queue.
  set_text(_window->url_entry(), VIDEO_URL);
  set_text(_window->output_entry(), (_directory / "titulky.srt").string());
  WindowBoxReader reader(*_window);
  click(_window->generate_button());
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (front_end::GenerationRunner::running_workers() > 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(front_end::GenerationRunner::running_workers(), 0);
  SendMessageW(_window->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(take_quit());
  pump(nullptr);
  EXPECT_TRUE(reader.boxes().empty());
}

// ------------------------------------------------------------- playlists

// The width of `text` in the window's font.
int text_width(const MainWindow& window, const std::wstring& text) {
  const HDC dc = GetDC(window.hwnd());
  const HGDIOBJ previous = SelectObject(dc, window.font());
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, previous);
  ReleaseDC(window.hwnd(), dc);
  return size.cx;
}

// A progress bar's range and position.
std::pair<int, int> bar_range(HWND bar) {
  PBRANGE range{};
  SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  return {range.iLow, range.iHigh};
}
int bar_position(HWND bar) {
  return static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
}

bool shown(HWND control) {
  return control != nullptr && IsWindowVisible(control);
}

// A course of three videos in the stand-in service, and a folder for it.
class Win32Playlist : public Win32Window {
 protected:
  void SetUp() override {
    Win32Window::SetUp();
    sublimo::Playlist playlist{"PLkurz", "Kurz", {}};
    const char* titles[] = {"První", "Druhé: úvod", "Třetí"};
    for (std::size_t i = 0; i < 3; ++i) {
      playlist.videos.push_back(
          {"video0000" + std::to_string(i + 1) + "xy", titles[i], i + 1, true});
    }
    _service->playlists["PLkurz"] = playlist;
    _folder = _directory / "kurz";
  }

  // Clicks "Generuj" and pumps until the list shows its progress on a
  // video that waits in the service's hold.
  void start_held_list() {
    _service->hold();
    click(_window->generate_button());
    ASSERT_TRUE(pump_until(_window->hwnd(), [&] {
      return _service->waiting() && shown(_window->progress_bar()) &&
             !text_of(_window->progress_line()).empty();
    }));
    pump(_window->hwnd());
  }

  std::string folder() const { return narrow(_folder.native()); }

  // The three files of the course, as the list names them.
  std::vector<fs::path> course_files() const {
    return {_folder / L"01 První.srt", _folder / L"02 Druhé úvod.srt",
            _folder / L"03 Třetí.srt"};
  }

  const std::string _playlist_url =
      "https://www.youtube.com/playlist?list=PLkurz";
  fs::path _folder;
};

// A playlist's address makes the second field a folder: its label says so
// without moving, "Procházet…" picks a folder (the one typed, or the
// remembered one, Documents at first), and a video's address gives the
// field its file name back.
TEST_F(Win32Playlist, AddressSwitchesTheSecondFieldToAFolder) {
  fs::create_directories(_folder);
  set_text(_window->url_entry(), VIDEO_URL);
  set_text(_window->output_entry(), "prednaska.srt");
  EXPECT_FALSE(_window->folder_mode());
  EXPECT_EQ(text_of(_window->output_label()), L"Uložit jako:");
  const Rect label = rect_in_parent(_window->output_label());

  set_text(_window->url_entry(), _playlist_url);
  EXPECT_TRUE(_window->folder_mode());
  EXPECT_EQ(text_of(_window->output_label()), L"Uložit do složky:");
  EXPECT_EQ(text_of(_window->output_entry()), L"");
  // The label had room for either text from the start: nothing moved.
  EXPECT_EQ(rect_in_parent(_window->output_label()), label);
  EXPECT_GE(label.width, text_width(*_window, L"Uložit do složky:"));
  EXPECT_GE(label.width, text_width(*_window, L"Uložit jako:"));

  // "Procházet…": the folder dialog, first in Documents; the chosen folder
  // goes into the field. No save dialog.
  _window->folder_answer = folder();
  click(_window->browse_button());
  ASSERT_EQ(_window->folder_proposals.size(), 1u);
  EXPECT_EQ(_window->folder_proposals[0], documents_folder());
  EXPECT_EQ(narrow(text_of(_window->output_entry())), folder());
  EXPECT_TRUE(_window->dialog_proposals.empty());

  // A folder typed is proposed as it is; an empty field proposes the
  // folder chosen last; a cancelled dialog changes nothing.
  _window->folder_answer = std::nullopt;
  set_text(_window->output_entry(), narrow(_directory.native()));
  click(_window->browse_button());
  set_text(_window->output_entry(), "");
  click(_window->browse_button());
  ASSERT_EQ(_window->folder_proposals.size(), 3u);
  EXPECT_EQ(_window->folder_proposals[1], narrow(_directory.native()));
  EXPECT_EQ(_window->folder_proposals[2], folder());
  EXPECT_EQ(text_of(_window->output_entry()), L"");
  set_text(_window->output_entry(), folder());

  // Another playlist keeps the folder; a video opened from the list is a
  // video's address: the file name again, and the save dialog.
  set_text(_window->url_entry(), _playlist_url + "&jine=1");
  EXPECT_EQ(narrow(text_of(_window->output_entry())), folder());
  set_text(_window->url_entry(), VIDEO_URL + "&list=PLkurz");
  EXPECT_FALSE(_window->folder_mode());
  EXPECT_EQ(text_of(_window->output_label()), L"Uložit jako:");
  EXPECT_EQ(text_of(_window->output_entry()), L"prednaska.srt");
  click(_window->browse_button());
  EXPECT_EQ(_window->dialog_proposals.size(), 1u);
  EXPECT_EQ(_window->folder_proposals.size(), 3u);
  set_text(_window->url_entry(), _playlist_url);
  EXPECT_EQ(narrow(text_of(_window->output_entry())), folder());
}

// "Generuj" on a playlist with no folder typed opens the folder dialog
// first: Cancel ends the press quietly, a chosen folder goes into the field
// and the list starts.
TEST_F(Win32Playlist, EmptyFolderFieldOpensTheFolderDialogFirst) {
  set_text(_window->url_entry(), _playlist_url);
  set_text(_window->output_entry(), "  ");
  {
    WindowBoxReader reader(*_window);
    click(_window->generate_button());
    pump(_window->hwnd());
    EXPECT_FALSE(_window->busy());
    EXPECT_TRUE(reader.boxes().empty());
  }
  ASSERT_EQ(_window->folder_proposals.size(), 1u);
  EXPECT_EQ(_window->folder_proposals[0], documents_folder());
  EXPECT_EQ(text_of(_window->output_entry()), L"  ");
  EXPECT_TRUE(_service->calls().empty());

  // The folder need not exist yet: one level is made.
  _window->folder_answer = folder();
  const auto boxes = press_again();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].summary,
            "Uloženo 3 z 3 titulků do složky „" + folder() + "“.");
  EXPECT_EQ(_window->folder_proposals.size(), 2u);
  EXPECT_EQ(narrow(text_of(_window->output_entry())), folder());
  for (const fs::path& file : course_files()) {
    EXPECT_TRUE(fs::exists(file)) << narrow(file.native());
  }
}

// A short list: the bar and its line while it works (the window grown to
// make room for them where it had none), the files in the folder, and one
// box at the end whose "Otevřít složku" opens the folder itself; then the
// window is as it was.
TEST_F(Win32Playlist, ShortListWritesItsFilesWithProgress) {
  set_text(_window->url_entry(), _playlist_url);
  set_text(_window->output_entry(), folder());
  const Size idle = client_size(_window->hwnd());
  EXPECT_EQ(_window->progress_bar(), nullptr);  // made with the first list

  WindowBoxReader reader(*_window, Answer::ne, /*open_folder=*/true);
  start_held_list();
  EXPECT_TRUE(_window->busy());
  EXPECT_EQ(text_of(_window->generate_button()), L"Zastavit");
  EXPECT_TRUE(IsWindowEnabled(_window->generate_button()));
  EXPECT_FALSE(IsWindowEnabled(_window->browse_button()));
  EXPECT_EQ(class_of(_window->progress_bar()), L"msctls_progress32");
  EXPECT_EQ(bar_range(_window->progress_bar()), std::make_pair(0, 3));
  EXPECT_EQ(bar_position(_window->progress_bar()), 0);
  ASSERT_TRUE(shown(_window->progress_line()));
  // Both lanes have started a video; the line names the later one.
  const std::wstring line = text_of(_window->progress_line());
  EXPECT_TRUE(line == L"Video 1 z 3: První" ||
              line == L"Video 2 z 3: Druhé: úvod")
      << narrow(line);
  EXPECT_EQ(reinterpret_cast<HFONT>(
                SendMessageW(_window->progress_line(), WM_GETFONT, 0, 0)),
            _window->font());

  // Placed by the layout with the progress, in a window at least as tall
  // as that needs: grown only where the idle window had no room.
  const front_end::win32::LayoutMetrics& m = _window->layout_metrics();
  const Size needed = front_end::win32::minimum_client_size(m, true);
  const Size client = client_size(_window->hwnd());
  EXPECT_EQ(client, (Size{idle.width, std::max(idle.height, needed.height)}));
  const WindowLayout l = lay_out(client, m, true);
  EXPECT_EQ(rect_in_parent(_window->progress_line()), l.progress_line);
  EXPECT_EQ(rect_in_parent(_window->progress_bar()), l.progress_bar);
  EXPECT_EQ(rect_in_parent(_window->output_entry()), l.output_field);
  EXPECT_EQ(rect_in_parent(_window->generate_button()), l.generate_button);
  MINMAXINFO limits{};
  SendMessageW(_window->hwnd(), WM_GETMINMAXINFO, 0,
               reinterpret_cast<LPARAM>(&limits));
  RECT frame{0, 0, needed.width, needed.height};
  AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0,
                           static_cast<UINT>(_window->dpi()));
  EXPECT_EQ(limits.ptMinTrackSize.y, frame.bottom - frame.top);

  _service->release();
  ASSERT_TRUE(pump_until(_window->hwnd(), [&] {
    return !_window->busy() && !reader.boxes().empty() && !reader.showing();
  }));
  pump(_window->hwnd());
  expect_box(reader.boxes(), "Hotovo",
             "Uloženo 3 z 3 titulků do složky „" + folder() + "“.", "",
             IDI_INFORMATION, {"Otevřít složku", "OK"});
  EXPECT_EQ(_window->folders_opened, std::vector<std::string>{folder()});
  EXPECT_TRUE(_window->files_shown.empty());
  const std::string expected = expected_contents();
  EXPECT_EQ(files_in(_folder).size(), 3u);
  for (const fs::path& file : course_files()) {
    EXPECT_EQ(read_file(file), expected) << narrow(file.native());
  }

  // Idle again: no progress, the window at its earlier size.
  EXPECT_FALSE(shown(_window->progress_bar()));
  EXPECT_FALSE(shown(_window->progress_line()));
  EXPECT_EQ(text_of(_window->generate_button()), L"Generuj");
  EXPECT_EQ(client_size(_window->hwnd()), idle);
  const WindowLayout after = lay_out(idle, m);
  EXPECT_EQ(rect_in_parent(_window->generate_button()), after.generate_button);
  EXPECT_EQ(rect_in_parent(_window->output_entry()), after.output_field);
}

// A list whose window the user made tall keeps its size: the progress
// fits, and the window does not change when the list ends.
TEST_F(Win32Playlist, TallWindowKeepsItsSize) {
  RECT frame{};
  GetWindowRect(_window->hwnd(), &frame);
  SetWindowPos(_window->hwnd(), nullptr, 0, 0, frame.right - frame.left,
               frame.bottom - frame.top + 150, SWP_NOMOVE | SWP_NOZORDER);
  const Size tall = client_size(_window->hwnd());
  set_text(_window->url_entry(), _playlist_url);
  set_text(_window->output_entry(), folder());
  WindowBoxReader reader(*_window);
  start_held_list();
  EXPECT_EQ(client_size(_window->hwnd()), tall);
  EXPECT_EQ(rect_in_parent(_window->progress_bar()),
            lay_out(tall, _window->layout_metrics(), true).progress_bar);
  _service->release();
  ASSERT_TRUE(pump_until(_window->hwnd(), [&] {
    return !_window->busy() && !reader.boxes().empty() && !reader.showing();
  }));
  EXPECT_EQ(client_size(_window->hwnd()), tall);
}

// Moved to a monitor of 144 DPI while a list runs: the progress takes the
// new font and its place in the layout, with room for it.
TEST_F(Win32Playlist, ProgressFollowsTheMonitorsDpi) {
  set_text(_window->url_entry(), _playlist_url);
  set_text(_window->output_entry(), folder());
  WindowBoxReader reader(*_window);
  start_held_list();
  RECT window{};
  GetWindowRect(_window->hwnd(), &window);
  RECT suggested{window.left, window.top,
                 window.left + (window.right - window.left) * 3 / 2,
                 window.top + (window.bottom - window.top) * 3 / 2};
  SendMessageW(_window->hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144),
               reinterpret_cast<LPARAM>(&suggested));
  const front_end::win32::LayoutMetrics& m = _window->layout_metrics();
  EXPECT_EQ(m.dpi, 144);
  for (HWND control : {_window->progress_line(), _window->progress_bar()}) {
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)),
              _window->font());
  }
  const Size client = client_size(_window->hwnd());
  EXPECT_GE(client.height,
            front_end::win32::minimum_client_size(m, true).height);
  const WindowLayout l = lay_out(client, m, true);
  EXPECT_EQ(rect_in_parent(_window->progress_line()), l.progress_line);
  EXPECT_EQ(rect_in_parent(_window->progress_bar()), l.progress_bar);
  EXPECT_EQ(rect_in_parent(_window->generate_button()), l.generate_button);
  EXPECT_EQ(l.progress_bar.height, scale(15, 144));
  _service->release();
  ASSERT_TRUE(pump_until(_window->hwnd(), [&] {
    return !_window->busy() && !reader.boxes().empty() && !reader.showing();
  }));
}

// "Zastavit" on a list: the button is disabled and the line says so until
// the list's box, which says it stopped; at most the two videos in hand
// are written.
TEST_F(Win32Playlist, ZastavitStopsAfterTheVideosInHand) {
  set_text(_window->url_entry(), _playlist_url);
  set_text(_window->output_entry(), folder());
  std::vector<std::wstring> line_under_box;
  BoxReader reader(_window->hwnd(), Answer::ne, false, [&](ShownBox& box) {
    box.busy = _window->busy();
    line_under_box.push_back(text_of(_window->progress_line()));
  });
  SetFocus(_window->generate_button());
  start_held_list();
  click(_window->generate_button());  // "Zastavit"
  EXPECT_TRUE(_window->busy());
  EXPECT_FALSE(IsWindowEnabled(_window->generate_button()));
  EXPECT_EQ(text_of(_window->progress_line()),
            L"Zastavuji po dokončení rozpracovaných videí…");
  // The disabled button gave the keyboard focus to the address field.
  EXPECT_EQ(GetFocus(), _window->url_entry());

  _service->release();
  ASSERT_TRUE(pump_until(_window->hwnd(), [&] {
    return !_window->busy() && !reader.boxes().empty() && !reader.showing();
  }));
  pump(_window->hwnd());
  ASSERT_EQ(reader.boxes().size(), 1u);
  EXPECT_TRUE(reader.boxes()[0].summary.ends_with("Ukládání bylo zastaveno."))
      << reader.boxes()[0].summary;
  // The videos finished after "Zastavit" did not take the line back.
  EXPECT_EQ(line_under_box,
            std::vector<std::wstring>{
                L"Zastavuji po dokončení rozpracovaných videí…"});
  EXPECT_LE(files_in(_folder).size(), 2u);
  EXPECT_TRUE(IsWindowEnabled(_window->generate_button()));
  EXPECT_EQ(text_of(_window->generate_button()), L"Generuj");
  EXPECT_EQ(GetFocus(), _window->generate_button());
}

// The list's last box: its detail (a line per video not saved) in the
// detail box; "Otevřít složku" only where something was saved.
TEST_F(Win32Playlist, LastBoxListsTheVideosNotSaved) {
  struct BoxCase {
    const char* name;
    std::vector<bool> playable;
    std::string title;
    std::string summary;
    std::string detail;
    LPCWSTR icon;
    std::vector<std::string> buttons;
  };
  const std::string saved_two =
      "Uloženo 2 z 3 titulků do složky „" + narrow(_folder.native()) + "“.";
  const std::vector<BoxCase> cases = {
      {"one not playable",
       {true, false, true},
       "Hotovo",
       saved_two,
       "2. Druhé: úvod: nelze přehrát",
       IDI_INFORMATION,
       {"Otevřít složku", "OK"}},
      {"none playable",
       {false, false, false},
       "Chyba",
       "Nic se neuložilo.",
       "1. První: nelze přehrát\n2. Druhé: úvod: nelze přehrát\n"
       "3. Třetí: nelze přehrát",
       IDI_ERROR,
       {"OK"}},
  };
  set_text(_window->url_entry(), _playlist_url);
  set_text(_window->output_entry(), folder());
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t i = 0; i < 3; ++i) {
      _service->playlists["PLkurz"].videos[i].is_playable = c.playable[i];
    }
    const auto boxes = press_again(Answer::ne, /*open_folder=*/true);
    expect_box(boxes, c.title, c.summary, c.detail, c.icon, c.buttons);
    remove_tree(_folder);
  }
  EXPECT_EQ(_window->folders_opened, std::vector<std::string>{folder()});
}

// A video opened from a playlist: the question first; "Ano" with a file
// name typed asks for a folder (proposing the name's folder), which stays
// out of the field, and saves the list there; "Ne" saves the video alone
// under the name typed.
TEST_F(Win32Playlist, VideoOpenedFromAPlaylistAsksFirst) {
  const std::string typed = narrow((_directory / L"titulky.srt").native());
  const std::string question =
      "Adresa patří do seznamu videí „Kurz“ (3 videa). Uložit titulky všech "
      "videí ze seznamu?";
  _window->folder_answer = folder();
  const auto list = press(VIDEO_URL + "&list=PLkurz", typed, Answer::ano);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].summary, question);
  EXPECT_EQ(list[0].button_texts, (std::vector<std::string>{"Ano", "Ne"}));
  EXPECT_EQ(list[1].summary,
            "Uloženo 3 z 3 titulků do složky „" + folder() + "“.");
  EXPECT_EQ(_window->folder_proposals,
            std::vector<std::string>{narrow(_directory.native())});
  EXPECT_EQ(narrow(text_of(_window->output_entry())), typed);
  EXPECT_EQ(files_in(_folder).size(), 3u);
  EXPECT_FALSE(fs::exists(typed));

  // Cancelled, the folder dialog ends the press quietly.
  _window->folder_answer = std::nullopt;
  remove_tree(_folder);
  const auto cancelled = press_again(Answer::ano);
  ASSERT_EQ(cancelled.size(), 1u);
  EXPECT_EQ(cancelled[0].summary, question);
  EXPECT_FALSE(fs::exists(_folder));
  EXPECT_EQ(_window->folder_proposals.size(), 2u);

  const auto single = press_again(Answer::ne);
  ASSERT_EQ(single.size(), 2u);
  EXPECT_EQ(single[0].summary, question);
  EXPECT_EQ(single[1].summary, "Titulky byly uloženy jako " + typed + ".");
  EXPECT_EQ(read_file(typed), expected_contents());
  EXPECT_EQ(_window->folder_proposals.size(), 2u);
  EXPECT_FALSE(fs::exists(_folder));
}

// ------------------------------------------------- the format and language

// Index of the choices in their lists.
constexpr int SRT = 0;
constexpr int WEBVTT = 1;
constexpr int TEXT = 2;
constexpr int CZECH = 0;
constexpr int ENGLISH = 2;

// Picks item `index` of a drop-down list as the user does: the list tells
// its window.
void choose(HWND list, int index) {
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(GetParent(list), WM_COMMAND,
               MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list));
}

LRESULT chosen(HWND list) { return SendMessageW(list, CB_GETCURSEL, 0, 0); }

// Both choices are kept beside the folder and come back in the next run;
// what this program does not know comes back as SRT and Czech.
TEST_F(Win32Window, ChoicesAreRememberedForTheNextRun) {
  EXPECT_EQ(chosen(_window->format_choice()), SRT);
  EXPECT_EQ(chosen(_window->language_choice()), CZECH);
  EXPECT_EQ(_window->settings().format, front_end::SubtitleFormat::srt);
  EXPECT_EQ(_window->settings().languages.codes(),
            std::vector<std::string>{"cs"});

  choose(_window->format_choice(), WEBVTT);
  choose(_window->language_choice(), ENGLISH);
  const auto next_run = [&] {
    _window.reset();
    EXPECT_TRUE(take_quit());
    _window = std::make_unique<ScriptedWindow>(_service);
  };
  next_run();
  EXPECT_EQ(text_of(_window->format_choice()), L"WebVTT (web, Moodle)");
  EXPECT_EQ(text_of(_window->language_choice()), L"angličtina");
  EXPECT_EQ(_window->settings().format, front_end::SubtitleFormat::vtt);
  EXPECT_EQ(_window->settings().languages.codes(),
            std::vector<std::string>{"en"});
  EXPECT_EQ(_window->settings().translation, front_end::Translation::ask);

  RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\titulky", L"Format", REG_SZ,
                  L"docx", 5 * sizeof(wchar_t));
  RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\titulky", L"Language", REG_SZ,
                  L"EN", 3 * sizeof(wchar_t));
  next_run();
  EXPECT_EQ(chosen(_window->format_choice()), SRT);
  EXPECT_EQ(chosen(_window->language_choice()), CZECH);
}

// A name typed with one of the three suffixes takes the format's, as
// Windows compares them (without regard to case); other names are the
// user's. While the field holds a playlist's folder, the file name kept
// aside follows, not the folder.
TEST_F(Win32Window, ChangingTheFormatChangesTheSuffixOfTheName) {
  struct Case {
    const char* name;
    std::string typed;
    int from;
    int to;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"SRT to WebVTT", "Přednáška 3.srt", SRT, WEBVTT, "Přednáška 3.vtt"},
      {"WebVTT to text", "D:\\kurz.vtt", WEBVTT, TEXT, "D:\\kurz.txt"},
      {"text to SRT", "kurz.txt", TEXT, SRT, "kurz.srt"},
      {"upper case", "kurz.SRT", SRT, WEBVTT, "kurz.vtt"},
      {"a suffix of another kind", "kurz.mp4", SRT, WEBVTT, "kurz.mp4"},
      {"no suffix", "kurz", SRT, TEXT, "kurz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    choose(_window->format_choice(), c.from);
    set_text(_window->output_entry(), c.typed);
    choose(_window->format_choice(), c.to);
    EXPECT_EQ(narrow(text_of(_window->output_entry())), c.shown);
  }

  choose(_window->format_choice(), SRT);
  set_text(_window->url_entry(), VIDEO_URL);
  set_text(_window->output_entry(), "prednaska.srt");
  set_text(_window->url_entry(),
           "https://www.youtube.com/playlist?list=PLkurz");
  set_text(_window->output_entry(), "D:\\kurz.srt");
  choose(_window->format_choice(), WEBVTT);
  EXPECT_EQ(narrow(text_of(_window->output_entry())), "D:\\kurz.srt");
  set_text(_window->url_entry(), VIDEO_URL);
  EXPECT_EQ(narrow(text_of(_window->output_entry())), "prednaska.vtt");
}

// The save dialog proposes a name with the format's suffix; the choices
// rest while the work runs.
TEST_F(Win32Window, SaveDialogFollowsTheFormatAndTheChoicesRestWhileBusy) {
  choose(_window->format_choice(), WEBVTT);
  set_text(_window->output_entry(), "prednaska.srt");  // typed, then pasted
  click(_window->browse_button());
  ASSERT_EQ(_window->dialog_proposals.size(), 1u);
  EXPECT_TRUE(_window->dialog_proposals[0].ends_with("\\prednaska.vtt"))
      << _window->dialog_proposals[0];

  set_text(_window->url_entry(), VIDEO_URL);
  set_text(_window->output_entry(), (_directory / "titulky.vtt").string());
  _service->hold();
  click(_window->generate_button());
  ASSERT_TRUE(pump_until(_window->hwnd(), [&] { return _service->waiting(); }));
  EXPECT_FALSE(IsWindowEnabled(_window->format_choice()));
  EXPECT_FALSE(IsWindowEnabled(_window->language_choice()));
  click(_window->generate_button());  // "Zastavit"
  EXPECT_TRUE(IsWindowEnabled(_window->format_choice()));
  EXPECT_TRUE(IsWindowEnabled(_window->language_choice()));
}

// English chosen: the question and the box name English captions; Czech
// chosen, the same video's texts are those Czech has always had.
TEST_F(Win32Window, EnglishChosenAsksAboutEnglishCaptions) {
  _service->description =
      "{\"captionTracks\":[" +
      test_support::caption_track("de", "German", "", true) +
      "],\"translationLanguages\":["
      "{\"languageCode\":\"en\",\"languageName\":{\"simpleText\":"
      "\"English\"}},"
      "{\"languageCode\":\"cs\",\"languageName\":{\"simpleText\":"
      "\"Czech\"}}]}";
  const fs::path output = _directory / "titulky.srt";
  set_text(_window->url_entry(), VIDEO_URL);
  set_text(_window->output_entry(), output.string());
  struct Case {
    const char* name;
    int language;
    std::string missing;
  };
  for (const Case& c :
       {Case{"English", ENGLISH, "Video nemá anglické titulky."},
        Case{"Czech", CZECH, "Video nemá české titulky."}}) {
    SCOPED_TRACE(c.name);
    choose(_window->language_choice(), c.language);
    const auto boxes = press_again(Answer::ne);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Titulky");
    EXPECT_EQ(
        boxes[0].summary,
        c.missing + " Vytvořit je strojovým překladem z jazyka „German“?");
    EXPECT_EQ(boxes[1].title, "Chyba");
    EXPECT_EQ(boxes[1].summary, c.missing);
    EXPECT_FALSE(fs::exists(output));
  }

  choose(_window->language_choice(), ENGLISH);
  const auto boxes = press_again(Answer::ano);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].title, "Hotovo");
  ASSERT_FALSE(_service->calls().empty());
  EXPECT_TRUE(_service->calls().back().ends_with("&tlang=en"))
      << _service->calls().back();
}

// A playlist into a folder as WebVTT and English: each video's English
// track, in files named with the language's code and the format's suffix.
TEST_F(Win32Playlist, ListTakesTheFormatAndTheLanguage) {
  _service->description = test_support::caption_description(
      test_support::caption_track("cs", "Czech") + "," +
      test_support::caption_track("en", "English"));
  choose(_window->format_choice(), WEBVTT);
  choose(_window->language_choice(), ENGLISH);
  set_text(_window->url_entry(), _playlist_url);
  set_text(_window->output_entry(), folder());
  const auto boxes = press_again();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].summary,
            "Uloženo 3 z 3 titulků do složky „" + folder() + "“.");
  std::size_t english = 0;
  for (const std::string& call : _service->calls()) {
    EXPECT_FALSE(call.starts_with("fetch cs ")) << call;
    if (call.starts_with("fetch en ")) ++english;
  }
  EXPECT_EQ(english, 3u);
  for (const wchar_t* name :
       {L"01 První.en.vtt", L"02 Druhé úvod.en.vtt", L"03 Třetí.en.vtt"}) {
    SCOPED_TRACE(narrow(name));
    const fs::path file = _folder / name;
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(read_file(file).starts_with("WEBVTT")) << read_file(file);
  }
}

}  // namespace
