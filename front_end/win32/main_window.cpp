// The Win32 main window: its controls and their placement, the action's
// boxes and dialogs through their rooms (task_dialog, file_dialogs, shell),
// a list's progress, and the busy state while the work runs.
#include "front_end/win32/main_window.hpp"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "front_end/address.hpp"
#include "front_end/folders.hpp"
#include "front_end/format_choices.hpp"
#include "front_end/languages.hpp"
#include "front_end/win32/file_dialogs.hpp"
#include "front_end/win32/resources.hpp"
#include "front_end/win32/shell.hpp"
#include "front_end/win32/task_dialog.hpp"
#include "front_end/win32/wide_text.hpp"

namespace front_end::win32 {

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* CLASS_NAME = L"TitulkyMainWindow";
constexpr const wchar_t* TITLE = L"YouTube Titulky do SRT";
constexpr const wchar_t* URL_LABEL = L"Zadejte adresu videa:";
constexpr const wchar_t* OUTPUT_LABEL = L"Uložit jako:";
constexpr const wchar_t* FOLDER_LABEL = L"Uložit do složky:";
constexpr const wchar_t* BROWSE = L"Procházet…";
constexpr const wchar_t* FORMAT_LABEL = L"Formát:";
constexpr const wchar_t* LANGUAGE_LABEL = L"Jazyk:";
// Where the choices are kept between runs, beside the folder: the format's
// name ("vtt") and the language's code ("en").
constexpr const wchar_t* FORMAT_VALUE = L"Format";
constexpr const wchar_t* LANGUAGE_VALUE = L"Language";
// A drop-down list's open part: room for the twelve languages, at 96 DPI.
constexpr int DROPPED_LIST_HEIGHT = 250;
constexpr const wchar_t* GENERATE = L"Generuj";

constexpr DWORD WINDOW_STYLE = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD WINDOW_EXTENDED_STYLE = 0;

// Control ids; none is IDOK or IDCANCEL, which the dialog manager sends
// for Enter and Escape: the window has no key bindings of its own.
enum ControlId : int {
  URL_LABEL_ID = 101,
  URL_ENTRY_ID,
  OUTPUT_LABEL_ID,
  OUTPUT_ENTRY_ID,
  BROWSE_BUTTON_ID,
  GENERATE_BUTTON_ID,
  PROGRESS_LINE_ID,
  PROGRESS_BAR_ID,
  FORMAT_LABEL_ID,
  FORMAT_CHOICE_ID,
  LANGUAGE_LABEL_ID,
  LANGUAGE_CHOICE_ID,
};

// An event of the work, posted by its threads; lparam owns a PostedEvent.
constexpr UINT WM_WORK_EVENT = WM_APP + 1;

constexpr const wchar_t* STOP = L"Zastavit";
constexpr const wchar_t* STOPPING =
    L"Zastavuji po dokončení rozpracovaných videí…";

void register_window_class(HINSTANCE instance, WNDPROC procedure) {
  // Once per process; the standard controls in their visual-styles form
  // (common controls 6, asked for in the manifest) come with comctl32.
  static const bool registered = [&] {
    const INITCOMMONCONTROLSEX controls{
        sizeof(INITCOMMONCONTROLSEX),
        ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    // Shared resources: Windows owns them.
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_TITULKY));
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The face colour of dialogs, on which labels and read-only fields
    // draw themselves.
    window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    window_class.lpszClassName = CLASS_NAME;
    if (RegisterClassExW(&window_class) == 0) {
      throw_last_error("registering the window class");
    }
    return true;
  }();
  (void)registered;
}

std::wstring window_text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1,
                    L'\0');
  const int length =
      GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return text;
}

}  // namespace

MainWindow::MainWindow(std::shared_ptr<CaptionService> service)
    : _service(std::move(service)),
      _runner([this](std::uint64_t work, Event event) {
        post_event(work, std::move(event));
      }) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  register_window_class(instance, &MainWindow::window_proc);
  create(CLASS_NAME, TITLE, WINDOW_STYLE, WINDOW_EXTENDED_STYLE, CW_USEDEFAULT,
         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, instance);
  // The window's DPI is known once it exists on a monitor: now the client
  // area gets its size.
  const Size client = minimum_client_size(_metrics);
  RECT frame{0, 0, client.width, client.height};
  if (!AdjustWindowRectExForDpi(&frame, WINDOW_STYLE, FALSE,
                                WINDOW_EXTENDED_STYLE,
                                static_cast<UINT>(_dpi)) ||
      !SetWindowPos(hwnd(), nullptr, 0, 0, frame.right - frame.left,
                    frame.bottom - frame.top,
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
    throw_last_error("sizing the window");
  }
}

MainWindow::~MainWindow() {
  // Destroyed here, while every member is still there for WM_DESTROY.
  if (hwnd() != nullptr) DestroyWindow(hwnd());
}

void MainWindow::show(int show_command) {
  ShowWindow(hwnd(), show_command);
  // The icons come once the window is up: under Wine they cost a few
  // milliseconds of the start, and the class's icon serves until then.
  apply_icons();
  UpdateWindow(hwnd());
}

int MainWindow::run_message_loop() {
  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) throw_last_error("reading the message queue");
    if (got == 0) return static_cast<int>(message.wParam);
    // Tab and Shift+Tab move between the controls, as in a dialog.
    if (hwnd() != nullptr && IsDialogMessageW(hwnd(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void MainWindow::on_creation_failed() {
  throw_last_error("creating the main window");
}

void MainWindow::on_failure(std::exception_ptr failure) {
  // A failure outside the action's own (which reports its failures in its
  // boxes): a thread that could not start, a control Windows refused.
  // Work in progress keeps the window busy until its box arrives: a press
  // now would stop it.
  show_box(window_failure_box(failure));
}

LRESULT MainWindow::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      _dpi = static_cast<int>(GetDpiForWindow(hwnd()));
      create_controls();
      restore_choices();
      apply_dpi();
      return 0;

    case WM_SIZE:
      place_controls();
      return 0;

    case WM_GETMINMAXINFO: {
      if (!_measured) break;
      const Size minimum = minimum_client_size(_metrics, _progress_shown);
      RECT frame{0, 0, minimum.width, minimum.height};
      if (!AdjustWindowRectExForDpi(&frame, WINDOW_STYLE, FALSE,
                                    WINDOW_EXTENDED_STYLE,
                                    static_cast<UINT>(_dpi))) {
        break;
      }
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize = {frame.right - frame.left,
                              frame.bottom - frame.top};
      return 0;
    }

    case WM_DPICHANGED: {
      // Moved to a monitor of another DPI: new font and sizes, and the
      // size Windows suggests for the new DPI.
      _dpi = HIWORD(wparam);
      apply_dpi();
      apply_icons();
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd(), nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left,
                   suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }

    case WM_SETTINGCHANGE:
      if (wparam == SPI_SETNONCLIENTMETRICS) {
        // The user chose another message font or size.
        apply_dpi();
        place_controls();
      }
      break;

    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED) {
        if (LOWORD(wparam) == GENERATE_BUTTON_ID) generate_srt();
        if (LOWORD(wparam) == BROWSE_BUTTON_ID) browse();
      }
      if (HIWORD(wparam) == EN_CHANGE && LOWORD(wparam) == URL_ENTRY_ID) {
        on_address_edited();
      }
      if (HIWORD(wparam) == CBN_SELCHANGE) {
        if (LOWORD(wparam) == FORMAT_CHOICE_ID) on_format_chosen();
        if (LOWORD(wparam) == LANGUAGE_CHOICE_ID) on_language_chosen();
      }
      return 0;

    case WM_SETCURSOR:
      // The wait cursor over the whole window, controls included (they
      // ask their parent first), while the work runs.
      if (_busy && !_asking) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;

    case WM_ACTIVATE:
      // Keep the focus on a control across switches to other windows, as
      // dialogs do; the address field has it first.
      if (LOWORD(wparam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(hwnd(), focus)) _focus = focus;
      } else {
        SetFocus(_focus != nullptr && IsWindowEnabled(_focus) ? _focus
                                                              : _url_entry);
      }
      return 0;

    case WM_WORK_EVENT: {
      const std::unique_ptr<PostedEvent> posted(
          reinterpret_cast<PostedEvent*>(lparam));
      on_event(posted->work, posted->event);
      return 0;
    }

    case WM_DESTROY:
      // Closing asks nothing: no box from here on, no file started; a file
      // being written is finished first. Events already posted are
      // dropped.
      _runner.abandon();
      drop_posted_events();
      _busy = false;
      PostQuitMessage(0);
      return 0;

    default:
      break;
  }
  return DefWindowProcW(hwnd(), message, wparam, lparam);
}

void MainWindow::create_controls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // Made in tab order: Tab goes address, file name, "Procházet…", format,
  // language, "Generuj".
  const auto make = [&](const wchar_t* control_class, const wchar_t* text,
                        DWORD style, DWORD extended_style, int id) {
    const HWND control = CreateWindowExW(
        extended_style, control_class, text, WS_CHILD | WS_VISIBLE | style, 0,
        0, 0, 0, hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        instance, nullptr);
    if (control == nullptr) throw_last_error("creating the window's controls");
    return control;
  };
  constexpr DWORD label = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
  constexpr DWORD field = WS_TABSTOP | ES_AUTOHSCROLL;
  constexpr DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
  _url_label = make(WC_STATICW, URL_LABEL, label, 0, URL_LABEL_ID);
  _url_entry = make(WC_EDITW, L"", field, WS_EX_CLIENTEDGE, URL_ENTRY_ID);
  _output_label = make(WC_STATICW, OUTPUT_LABEL, label, 0, OUTPUT_LABEL_ID);
  _output_entry = make(WC_EDITW, L"", field, WS_EX_CLIENTEDGE, OUTPUT_ENTRY_ID);
  _browse_button = make(WC_BUTTONW, BROWSE, button, 0, BROWSE_BUTTON_ID);
  constexpr DWORD list = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  _format_label = make(WC_STATICW, FORMAT_LABEL, label, 0, FORMAT_LABEL_ID);
  _format_choice = make(WC_COMBOBOXW, L"", list, 0, FORMAT_CHOICE_ID);
  for (const FormatChoice& choice : format_choices()) {
    SendMessageW(
        _format_choice, CB_ADDSTRING, 0,
        reinterpret_cast<LPARAM>(widen(std::string(choice.label)).c_str()));
  }
  _language_label =
      make(WC_STATICW, LANGUAGE_LABEL, label, 0, LANGUAGE_LABEL_ID);
  _language_choice = make(WC_COMBOBOXW, L"", list, 0, LANGUAGE_CHOICE_ID);
  for (const SubtitleLanguage& language : subtitle_languages()) {
    SendMessageW(
        _language_choice, CB_ADDSTRING, 0,
        reinterpret_cast<LPARAM>(widen(std::string(language.name)).c_str()));
  }
  _generate_button = make(WC_BUTTONW, GENERATE, button, 0, GENERATE_BUTTON_ID);
}

void MainWindow::apply_dpi() {
  UniqueFont font = message_font(_dpi);
  for (const HWND control :
       {_url_label, _url_entry, _output_label, _output_entry, _browse_button,
        _format_label, _format_choice, _language_label, _language_choice,
        _generate_button, _progress_line, _progress_bar}) {
    if (control == nullptr) continue;  // the progress, before any list
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()),
                 TRUE);
  }
  // The controls use the new font now; the old one can go.
  _font = std::move(font);

  const WindowDc dc(hwnd());
  const SelectedObject selected(dc.get(), _font.get());
  TEXTMETRICW text_metrics{};
  if (!GetTextMetricsW(dc.get(), &text_metrics)) {
    throw std::runtime_error("GetTextMetricsW failed");
  }
  const auto text_size = [&](const wchar_t* text) {
    SIZE size{};
    if (!GetTextExtentPoint32W(dc.get(), text,
                               static_cast<int>(std::wcslen(text)), &size)) {
      throw std::runtime_error("GetTextExtentPoint32W failed");
    }
    return Size{static_cast<int>(size.cx),
                static_cast<int>(text_metrics.tmHeight)};
  };
  const int field_height = control_height(text_metrics.tmHeight, _dpi);
  const auto button_size = [&](const wchar_t* text) {
    return Size{button_width(text_size(text).width, _dpi), field_height};
  };
  // A field's width: its text area plus the margins the edit keeps for the
  // font and its sunken edge.
  const auto margins =
      static_cast<DWORD>(SendMessageW(_url_entry, EM_GETMARGINS, 0, 0));
  const int field_frame =
      LOWORD(margins) + HIWORD(margins) +
      2 * GetSystemMetricsForDpi(SM_CXEDGE, static_cast<UINT>(_dpi));
  const int average = text_metrics.tmAveCharWidth;

  _metrics.dpi = _dpi;
  _metrics.url_label = text_size(URL_LABEL);
  // Room for either text of the second label, so that nothing moves when
  // it switches.
  const Size output_label = text_size(OUTPUT_LABEL);
  const Size folder_label = text_size(FOLDER_LABEL);
  _metrics.output_label = {std::max(output_label.width, folder_label.width),
                           std::max(output_label.height, folder_label.height)};
  _metrics.field_height = field_height;
  _metrics.field_width = FIELD_WIDTH_IN_CHARACTERS * average + field_frame;
  _metrics.minimum_output_field_width =
      MINIMUM_FIELD_WIDTH_IN_CHARACTERS * average + field_frame;
  _metrics.browse_button = button_size(BROWSE);
  _metrics.format_label = text_size(FORMAT_LABEL);
  _metrics.language_label = text_size(LANGUAGE_LABEL);
  // A list closed: as high as Windows makes it for the font, as wide as
  // its longest item beside the arrow, within its frame.
  const int list_frame =
      GetSystemMetricsForDpi(SM_CXVSCROLL, static_cast<UINT>(_dpi)) +
      2 * GetSystemMetricsForDpi(SM_CXEDGE, static_cast<UINT>(_dpi)) +
      scale(CONTROL_AIR, _dpi);
  const auto list_size = [&](HWND list, const auto& texts) {
    int widest = 0;
    for (const std::string_view text : texts) {
      widest =
          std::max(widest, text_size(widen(std::string(text)).c_str()).width);
    }
    RECT closed{};
    GetWindowRect(list, &closed);
    return Size{widest + list_frame,
                static_cast<int>(closed.bottom - closed.top)};
  };
  std::vector<std::string_view> format_texts;
  for (const FormatChoice& choice : format_choices()) {
    format_texts.push_back(choice.label);
  }
  std::vector<std::string_view> language_texts;
  for (const SubtitleLanguage& language : subtitle_languages()) {
    language_texts.push_back(language.name);
  }
  _metrics.format_choice = list_size(_format_choice, format_texts);
  _metrics.language_choice = list_size(_language_choice, language_texts);
  _metrics.generate_button = button_size(GENERATE);
  _metrics.progress_line_height = text_metrics.tmHeight;
  _metrics.progress_bar_height = scale(PROGRESS_BAR_HEIGHT, _dpi);
  _measured = true;
}

void MainWindow::apply_icons() {
  // The icons in the sizes of this DPI; the class's icon stays for
  // windows that ask the class.
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const auto load_icon = [&](int metric) {
    const int size = GetSystemMetricsForDpi(metric, static_cast<UINT>(_dpi));
    return UniqueIcon(static_cast<HICON>(
        LoadImageW(instance, MAKEINTRESOURCEW(IDI_TITULKY), IMAGE_ICON, size,
                   size, LR_DEFAULTCOLOR)));
  };
  UniqueIcon big_icon = load_icon(SM_CXICON);
  UniqueIcon small_icon = load_icon(SM_CXSMICON);
  if (big_icon && small_icon) {
    SendMessageW(hwnd(), WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(big_icon.get()));
    SendMessageW(hwnd(), WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(small_icon.get()));
    _big_icon = std::move(big_icon);
    _small_icon = std::move(small_icon);
  }
}

void MainWindow::place_controls() {
  if (!_measured) return;
  RECT client{};
  GetClientRect(hwnd(), &client);
  const WindowLayout layout =
      lay_out({client.right - client.left, client.bottom - client.top},
              _metrics, _progress_shown);
  std::vector<std::pair<HWND, Rect>> placements = {
      {_url_label, layout.url_label},
      {_url_entry, layout.url_field},
      {_output_label, layout.output_label},
      {_output_entry, layout.output_field},
      {_browse_button, layout.browse_button},
      {_format_label, layout.format_label},
      {_language_label, layout.language_label},
      {_generate_button, layout.generate_button},
  };
  // A drop-down list's height is that of its open part: Windows keeps the
  // closed part as high as the font needs.
  const int dropped = scale(DROPPED_LIST_HEIGHT, _dpi);
  for (auto [list, rect] :
       {std::pair{_format_choice, layout.format_choice},
        std::pair{_language_choice, layout.language_choice}}) {
    rect.height += dropped;
    placements.push_back({list, rect});
  }
  if (_progress_shown) {
    placements.push_back({_progress_line, layout.progress_line});
    placements.push_back({_progress_bar, layout.progress_bar});
  }
  // Moved together, so the window repaints once.
  HDWP positions = BeginDeferWindowPos(static_cast<int>(placements.size()));
  for (const auto& [control, rect] : placements) {
    if (positions != nullptr) {
      positions = DeferWindowPos(positions, control, nullptr, rect.x, rect.y,
                                 rect.width, rect.height,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (positions == nullptr || !EndDeferWindowPos(positions)) {
    for (const auto& [control, rect] : placements) {
      SetWindowPos(control, nullptr, rect.x, rect.y, rect.width, rect.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // A drop-down list moved is asked for more height than it shows: Wine
  // then leaves its old place unpainted. The window's own background is
  // painted again (the controls are clipped out of it).
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void MainWindow::generate_srt() {
  if (_busy) {
    stop();
    return;
  }
  Start started =
      start_generation(_service, narrow(window_text(_url_entry)),
                       narrow(window_text(_output_entry)), settings());
  if (const auto* needed = std::get_if<FolderNeeded>(&started)) {
    // No folder typed for a playlist: the folder dialog asks for one, which
    // goes into the field, and the press starts again with it.
    if (!ask_for_folder(widen(needed->proposal), /*into_field=*/true)) return;
    started = start_generation(_service, narrow(window_text(_url_entry)),
                               narrow(window_text(_output_entry)), settings());
  }
  start(std::move(started));
}

void MainWindow::start(Start started) {
  if (const auto* box = std::get_if<MessageBox>(&started)) {
    show_box(*box);
    return;
  }
  auto* work = std::get_if<std::unique_ptr<Work>>(&started);
  if (work == nullptr) return;  // a folder asked for again: never twice
  // Busy only once the worker runs: a worker that cannot start leaves the
  // window as it was (and the window procedure's failure box says why).
  _work = _runner.start(std::move(*work));
  _list = false;
  _stopping = false;
  set_busy(true);
}

void MainWindow::stop() {
  _runner.stop();
  if (_list) {
    // The videos in hand are finished first; the list's box follows. The
    // disabled button cannot keep the keyboard focus: the address field
    // takes it until the box.
    _stopping = true;
    if (GetFocus() == _generate_button) {
      _focus_after_work = _generate_button;
      SetFocus(_url_entry);
    }
    EnableWindow(_generate_button, FALSE);
    SetWindowTextW(_progress_line, STOPPING);
    return;
  }
  // A single video's fetch is abandoned at once: no box, no file.
  set_busy(false);
}

void MainWindow::post_event(std::uint64_t work, Event event) {
  // The event travels in lparam and is owned again by the handler of
  // WM_WORK_EVENT, or by drop_posted_events() when the window goes first.
  // Posting fails only with a full queue (10,000 messages); the runner
  // then hands over the box of an unexpected end instead, which ends the
  // busy state once the queue has room again.
  auto payload =
      std::make_unique<PostedEvent>(PostedEvent{work, std::move(event)});
  if (!post(WM_WORK_EVENT, reinterpret_cast<LPARAM>(payload.get()))) {
    throw std::runtime_error("cannot post the work's event to the window");
  }
  payload.release();
}

bool MainWindow::post(UINT message, LPARAM lparam) {
  return PostMessageW(hwnd(), message, 0, lparam) != 0;
}

void MainWindow::drop_posted_events() {
  MSG message;
  while (
      PeekMessageW(&message, hwnd(), WM_WORK_EVENT, WM_WORK_EVENT, PM_REMOVE)) {
    const std::unique_ptr<PostedEvent> posted(
        reinterpret_cast<PostedEvent*>(message.lParam));
  }
}

void MainWindow::on_event(std::uint64_t work, const Event& event) {
  // An event the work posted just before it was stopped, or before the
  // window closed: nothing of that work is shown any more.
  if (work != _work || !_runner.accepts(work)) return;
  if (const auto* progress = std::get_if<Progress>(&event)) {
    show_progress(*progress);
    return;
  }
  if (const auto* finished = std::get_if<Finished>(&event)) {
    // The cursor and the controls are back to normal before any box.
    set_busy(false);
    if (finished->box) show_box(*finished->box);
    return;
  }
  // The work waits for the user: no wait cursor while the user decides.
  _asking = true;
  refresh_cursor();
  if (const auto* question = std::get_if<MessageBox>(&event)) {
    _runner.answer(show_box(*question));
  } else if (const auto* file = std::get_if<FileNameNeeded>(&event)) {
    _runner.answer(ask_for_file(widen(file->proposal)));
  } else if (const auto* folder = std::get_if<FolderNeeded>(&event)) {
    // A video opened from a list, to be saved whole: the folder stays out
    // of the field, which holds the name typed for the video.
    _runner.answer(ask_for_folder(widen(folder->proposal),
                                  /*into_field=*/false));
  }
  _asking = false;
  refresh_cursor();
}

void MainWindow::show_progress(const Progress& progress) {
  _list = true;
  if (_progress_bar == nullptr) create_progress_controls();
  // Filled before they show, so that they never show an earlier list's
  // state; after "Zastavit" the line keeps saying that it stops.
  if (!_stopping) {
    SetWindowTextW(_progress_line,
                   widen(front_end::progress_line(progress)).c_str());
  }
  SendMessageW(_progress_bar, PBM_SETRANGE32, 0,
               static_cast<LPARAM>(progress.total));
  SendMessageW(_progress_bar, PBM_SETPOS, progress.done, 0);
  set_progress_shown(true);
}

void MainWindow::create_progress_controls() {
  // Made with the first list, not with the window: the idle window is as
  // it always was, and its start does not wait for them.
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const auto make = [&](const wchar_t* control_class, DWORD style, int id) {
    const HWND control = CreateWindowExW(
        0, control_class, L"", WS_CHILD | style, 0, 0, 0, 0, hwnd(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (control == nullptr) throw_last_error("creating the list's progress");
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(_font.get()),
                 FALSE);
    return control;
  };
  // A long title ends in "…" rather than running under the window's edge.
  _progress_line =
      make(WC_STATICW, SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS,
           PROGRESS_LINE_ID);
  _progress_bar = make(PROGRESS_CLASSW, 0, PROGRESS_BAR_ID);
}

void MainWindow::set_progress_shown(bool shown) {
  if (shown == _progress_shown) return;
  if (shown && _progress_bar == nullptr) create_progress_controls();
  _progress_shown = shown;
  RECT window{};
  GetWindowRect(hwnd(), &window);
  const Size size{window.right - window.left, window.bottom - window.top};
  if (shown) {
    // Room for the progress: the window grows downward to the minimum
    // with it, kept within its monitor's work area, when it is shorter.
    RECT client{};
    GetClientRect(hwnd(), &client);
    const int missing =
        minimum_client_size(_metrics, true).height - client.bottom;
    if (missing > 0 && !IsZoomed(hwnd())) {
      MONITORINFO monitor{};
      monitor.cbSize = sizeof monitor;
      GetMonitorInfoW(MonitorFromWindow(hwnd(), MONITOR_DEFAULTTONEAREST),
                      &monitor);
      const int overflow = window.bottom + missing - monitor.rcWork.bottom;
      const int top = overflow > 0 ? std::max<int>(monitor.rcWork.top,
                                                   window.top - overflow)
                                   : window.top;
      _size_before_progress = size;
      _size_with_progress = {size.width, size.height + missing};
      SetWindowPos(hwnd(), nullptr, window.left, top, size.width,
                   size.height + missing, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  } else if (_size_before_progress) {
    // Back to the size it had, unless the user has resized it since.
    if (size == _size_with_progress && !IsZoomed(hwnd())) {
      SetWindowPos(hwnd(), nullptr, 0, 0, _size_before_progress->width,
                   _size_before_progress->height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    _size_before_progress.reset();
  }
  place_controls();
  const int command = shown ? SW_SHOWNA : SW_HIDE;
  ShowWindow(_progress_line, command);
  ShowWindow(_progress_bar, command);
}

bool MainWindow::show_box(const MessageBox& box) {
  const BoxAnswer answer = show_task_dialog(hwnd(), box);
  if (answer == BoxAnswer::open_folder) {
    if (!box.written_file.empty()) {
      show_in_folder(full_path(box.written_file));
    } else {
      open_folder(full_path(box.written_folder));
    }
  }
  return answer == BoxAnswer::yes;
}

void MainWindow::show_in_folder(const std::string& file) {
  // A folder that cannot be shown changes nothing here.
  select_in_explorer(file);
}

void MainWindow::open_folder(const std::string& folder) {
  // A folder that cannot be shown changes nothing here.
  win32::open_folder(folder);
}

void MainWindow::set_busy(bool busy) {
  if (busy == _busy) return;
  _busy = busy;
  if (busy) {
    // A disabled button cannot keep the keyboard focus: the address field
    // takes it while the work runs, and gives it back afterwards.
    const HWND focus = GetFocus();
    if (focus == _browse_button || focus == _format_choice ||
        focus == _language_choice) {
      _focus_after_work = focus;
      SetFocus(_url_entry);
    }
  }
  // While the work runs the button stops it.
  SetWindowTextW(_generate_button, busy ? STOP : GENERATE);
  EnableWindow(_generate_button, TRUE);
  EnableWindow(_browse_button, !busy);
  // The work keeps the choices it started with.
  EnableWindow(_format_choice, !busy);
  EnableWindow(_language_choice, !busy);
  SendMessageW(_url_entry, EM_SETREADONLY, busy, 0);
  SendMessageW(_output_entry, EM_SETREADONLY, busy, 0);
  if (!busy) {
    // The list's progress goes with the work.
    set_progress_shown(false);
    _list = false;
    _stopping = false;
  }
  if (!busy && _focus_after_work != nullptr) {
    if (GetFocus() == _url_entry) SetFocus(_focus_after_work);
    _focus_after_work = nullptr;
  }
  refresh_cursor();
}

void MainWindow::refresh_cursor() const {
  // Windows sets the cursor again only when the mouse moves; ask the
  // window under the mouse for it now, if it is ours.
  POINT point{};
  if (!GetCursorPos(&point)) return;
  const HWND under = WindowFromPoint(point);
  if (under == nullptr || (under != hwnd() && !IsChild(hwnd(), under))) {
    return;
  }
  const LRESULT hit =
      SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
  SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
               MAKELPARAM(hit, WM_MOUSEMOVE));
}

void MainWindow::on_address_edited() {
  const bool folder =
      read_address(narrow(window_text(_url_entry))).is_playlist();
  if (folder == _folder_mode) return;
  _folder_mode = folder;
  std::wstring text = window_text(_output_entry);
  SetWindowTextW(_output_entry, _other_text.c_str());
  _other_text = std::move(text);
  SetWindowTextW(_output_label, folder ? FOLDER_LABEL : OUTPUT_LABEL);
}

void MainWindow::restore_choices() {
  const std::optional<SubtitleFormat> format =
      format_named(narrow(remembered_choice(FORMAT_VALUE)));
  const auto formats = format_choices();
  SendMessageW(_format_choice, CB_SETCURSEL, 0, 0);
  for (std::size_t i = 0; i < formats.size(); ++i) {
    if (format == formats[i].format) {
      SendMessageW(_format_choice, CB_SETCURSEL, i, 0);
    }
  }
  const std::string code = narrow(remembered_choice(LANGUAGE_VALUE));
  const auto languages = subtitle_languages();
  SendMessageW(_language_choice, CB_SETCURSEL, 0, 0);
  for (std::size_t i = 0; i < languages.size(); ++i) {
    if (languages[i].code == code) {
      SendMessageW(_language_choice, CB_SETCURSEL, i, 0);
    }
  }
}

namespace {

// The item chosen in `list`, within `count` items; the first when none.
std::size_t chosen_in(HWND list, std::size_t count) {
  const LRESULT chosen = SendMessageW(list, CB_GETCURSEL, 0, 0);
  return chosen >= 0 && static_cast<std::size_t>(chosen) < count
             ? static_cast<std::size_t>(chosen)
             : 0;
}

}  // namespace

SubtitleFormat MainWindow::format() const {
  const auto formats = format_choices();
  return formats[chosen_in(_format_choice, formats.size())].format;
}

ActionSettings MainWindow::settings() const {
  const auto languages = subtitle_languages();
  ActionSettings settings;
  settings.languages = sublimo::LanguageCodes{std::string(
      languages[chosen_in(_language_choice, languages.size())].code)};
  settings.format = format();
  return settings;
}

void MainWindow::on_format_chosen() {
  const SubtitleFormat chosen = format();
  remember_choice(FORMAT_VALUE, widen(std::string(name_of(chosen))));
  // The file name, wherever it is: kept aside while the field holds a
  // folder.
  if (_folder_mode) {
    _other_text = widen(switched_suffix(narrow(_other_text), chosen));
    return;
  }
  const std::wstring text = window_text(_output_entry);
  const std::wstring switched = widen(switched_suffix(narrow(text), chosen));
  if (switched != text) SetWindowTextW(_output_entry, switched.c_str());
}

void MainWindow::on_language_chosen() {
  const auto languages = subtitle_languages();
  remember_choice(
      LANGUAGE_VALUE,
      widen(std::string(
          languages[chosen_in(_language_choice, languages.size())].code)));
}

void MainWindow::browse() {
  if (_busy) return;
  if (_folder_mode) {
    ask_for_folder(window_text(_output_entry), /*into_field=*/true);
  } else {
    ask_for_file(window_text(_output_entry));
  }
}

std::optional<std::string> MainWindow::ask_for_file(const std::wstring& name) {
  // A name without a folder starts in the folder used last; a suffix of
  // another format is this format's.
  const fs::path typed(widen(switched_suffix(narrow(name), format())));
  const fs::path proposal =
      typed.has_root_path() ? typed : save_folder() / typed;
  const std::optional<std::string> chosen =
      choose_output_file(narrow(proposal.native()));
  if (!chosen || chosen->empty()) return std::nullopt;
  const fs::path chosen_path(widen(*chosen));
  remember_save_folder(chosen_path.parent_path());
  SetWindowTextW(_output_entry, chosen_path.native().c_str());
  return chosen;
}

std::optional<std::string> MainWindow::ask_for_folder(
    const std::wstring& folder, bool into_field) {
  // A folder typed starts the dialog where it is; anything else (nothing,
  // a file's name, a folder gone or out of reach) in the remembered one.
  const bool typed_folder =
      !folder.empty() &&
      is_folder_within(fs::path(folder), REMEMBERED_FOLDER_BOUND);
  const std::optional<std::string> chosen =
      choose_folder(narrow(typed_folder ? folder : save_folder().native()));
  if (!chosen || chosen->empty()) return std::nullopt;
  const fs::path chosen_path(widen(*chosen));
  remember_save_folder(chosen_path);
  if (into_field) SetWindowTextW(_output_entry, chosen_path.native().c_str());
  return chosen;
}

void MainWindow::start_com() {
  // The dialogs need COM on this thread; started with the first dialog, so
  // that the program starts without it.
  if (_com) return;
  try {
    _com.emplace();
  } catch (const std::exception&) {
    // A thread in another kind of apartment keeps it.
  }
}

std::optional<std::string> MainWindow::choose_output_file(
    const std::string& proposal) {
  start_com();
  return choose_save_file(hwnd(), proposal, format());
}

std::optional<std::string> MainWindow::choose_folder(
    const std::string& proposal) {
  start_com();
  return win32::choose_folder(hwnd(), proposal);
}

}  // namespace front_end::win32
