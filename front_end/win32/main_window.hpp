// The main window of the Windows program (native Win32): an address field,
// a file-name field (a folder field for a playlist) with "Procházet…", the
// format and the language of the subtitles (remembered from one run to the
// next), and the button whose action fetches the transcripts and writes
// them. The action's rules live in front_end/generate_action; this
// window reads the fields, shows the boxes, dialogs and a list's progress,
// and stays responsive while a worker does the rest.
//
// What runs where: everything here runs on the window's thread except the
// runner's deliver callback, which posts the outcome of a step to the
// window (WM_APP) from the worker thread.
#pragma once

#include "front_end/win32/windows.hpp"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "front_end/generate_action.hpp"
#include "front_end/generation_runner.hpp"
#include "front_end/win32/base_window.hpp"
#include "front_end/win32/handles.hpp"
#include "front_end/win32/layout.hpp"

namespace front_end::win32 {

class MainWindow : public BaseWindow<MainWindow> {
 public:
  // Creates the window, hidden, with its client area 500 × 250 pixels at
  // 96 DPI (taller where its font needs: minimum_client_size), scaled to
  // the DPI of its monitor. `service` is the video
  // service the action uses; the program's is YouTube, tests stand in for
  // it. Throws when Windows cannot make the window.
  explicit MainWindow(std::shared_ptr<CaptionService> service =
                          std::make_shared<YouTubeService>());
  virtual ~MainWindow();

  void show(int show_command);
  // Runs the thread's message loop, with Tab moving between the controls,
  // until the window is closed; returns the exit code of WM_QUIT.
  int run_message_loop();

  HWND url_entry() const noexcept { return _url_entry; }
  HWND output_label() const noexcept { return _output_label; }
  HWND output_entry() const noexcept { return _output_entry; }
  HWND browse_button() const noexcept { return _browse_button; }
  // "Formát:" (format_choices() in their order) and "Jazyk:"
  // (subtitle_languages() in theirs): drop-down lists.
  HWND format_label() const noexcept { return _format_label; }
  HWND format_choice() const noexcept { return _format_choice; }
  HWND language_label() const noexcept { return _language_label; }
  HWND language_choice() const noexcept { return _language_choice; }
  // What the two choices ask the action for.
  SubtitleFormat format() const;
  ActionSettings settings() const;
  HWND generate_button() const noexcept { return _generate_button; }
  // A list's progress, its line and bar: made when a list first shows
  // progress (none until then), shown only while a list runs.
  HWND progress_line() const noexcept { return _progress_line; }
  HWND progress_bar() const noexcept { return _progress_bar; }
  // The system's message font at the window's DPI, used by every control.
  HFONT font() const noexcept { return _font.get(); }
  int dpi() const noexcept { return _dpi; }
  // The natural sizes the layout works from.
  const LayoutMetrics& layout_metrics() const noexcept { return _metrics; }
  // Whether the action's work is in progress.
  bool busy() const noexcept { return _busy; }
  // Whether the second field takes a folder (a playlist's address).
  bool folder_mode() const noexcept { return _folder_mode; }

  // "Generuj": reads both fields and starts the work; its outcome is
  // reported in a modal message box. A playlist without a folder asks for
  // one first. While the work runs, the same button ("Zastavit") stops it.
  void generate_srt();
  // "Procházet…": the system's save dialog (the folder dialog for a
  // playlist); the chosen path goes into the second field.
  void browse();

 protected:
  // The save dialog, starting at `proposal` (folder and name, UTF-8); the
  // path that will be written (the chosen name with the action's suffix
  // rule applied), or none when the user cancels. Virtual so that tests
  // can stand in for the native dialog.
  virtual std::optional<std::string> choose_output_file(
      const std::string& proposal);
  // The folder dialog ("Vyberte složku"), starting in `proposal` (a
  // folder, UTF-8), or in the remembered folder when that is empty; the
  // chosen folder, or none when the user cancels. Virtual so that tests
  // can stand in for the native dialog.
  virtual std::optional<std::string> choose_folder(const std::string& proposal);
  // "Otevřít složku": Explorer on the folder of `file` (a full path, UTF-8)
  // with the file selected. Virtual so that tests can stand in for the
  // shell. A folder that cannot be shown changes nothing.
  virtual void show_in_folder(const std::string& file);
  // "Otevřít složku" after a list: Explorer on `folder` itself (a full
  // path, UTF-8). Virtual so that tests can stand in for the shell. A
  // folder that cannot be shown changes nothing.
  virtual void open_folder(const std::string& folder);
  // Posts `message` to the window; false when the queue refuses it.
  // Virtual so that tests can make posting fail.
  virtual bool post(UINT message, LPARAM lparam);
  // Reports a failure outside the action (the window procedure's: a font
  // that cannot be made, a control Windows refused) in an error box; the
  // work in progress goes on. Protected so that tests can report one.
  void on_failure(std::exception_ptr failure);

 private:
  friend class BaseWindow<MainWindow>;

  LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
  [[noreturn]] void on_creation_failed();

  void create_controls();
  // The font and the natural sizes for the current DPI.
  void apply_dpi();
  // The window's icons in the sizes of the current DPI.
  void apply_icons();
  void place_controls();
  // The save dialog proposing `name` in the remembered folder; the chosen
  // path goes into the file-name field, and its folder is remembered for
  // the next dialog (file_dialogs). None when cancelled.
  std::optional<std::string> ask_for_file(const std::wstring& name);
  // The folder dialog starting in `folder` when it names a folder, else in
  // the remembered one; the chosen folder is remembered, and goes into the
  // second field when `into_field`. None when cancelled.
  std::optional<std::string> ask_for_folder(const std::wstring& folder,
                                            bool into_field);
  // A playlist's address makes the second field a folder; going back to a
  // video's address gives the field its file name again.
  void on_address_edited();
  // The choices as the last run left them; SRT and Czech for none or one
  // this program does not know.
  void restore_choices();
  // A new format: remembered, and a file name already typed (or kept while
  // the field holds a folder) takes its suffix.
  void on_format_chosen();
  void on_language_chosen();
  void start(Start started);
  void stop();
  // COM for the dialogs, from the first one to the window's end.
  void start_com();
  void set_busy(bool busy);
  void refresh_cursor() const;
  // An event of the work, as it travels through the message queue.
  struct PostedEvent {
    std::uint64_t work;
    Event event;
  };
  // Called on the work's threads; throws when the event cannot be posted.
  void post_event(std::uint64_t work, Event event);
  void on_event(std::uint64_t work, const Event& event);
  void show_progress(const Progress& progress);
  // Shows or hides the progress line and bar (made the first time), and
  // makes room for them: see layout.hpp.
  void set_progress_shown(bool shown);
  void create_progress_controls();
  // Shows a modal box (task_dialog); true when a question was answered
  // "Ano". "Otevřít složku" goes to show_in_folder() for a file, to
  // open_folder() for a list's folder.
  bool show_box(const MessageBox& box);
  void drop_posted_events();

  std::shared_ptr<CaptionService> _service;
  GenerationRunner _runner;
  // Child controls belong to the window, which destroys them with itself.
  HWND _url_label = nullptr;
  HWND _url_entry = nullptr;
  HWND _output_label = nullptr;
  HWND _output_entry = nullptr;
  HWND _browse_button = nullptr;
  HWND _format_label = nullptr;
  HWND _format_choice = nullptr;
  HWND _language_label = nullptr;
  HWND _language_choice = nullptr;
  HWND _generate_button = nullptr;
  HWND _progress_line = nullptr;
  HWND _progress_bar = nullptr;
  int _dpi = REFERENCE_DPI;
  UniqueFont _font;
  // The save dialog's COM apartment, from its first use to the window's
  // end.
  std::optional<ComApartment> _com;
  UniqueIcon _big_icon;
  UniqueIcon _small_icon;
  LayoutMetrics _metrics;
  bool _measured = false;
  bool _busy = false;
  bool _folder_mode = false;
  // The other mode's text of the second field, kept for going back.
  std::wstring _other_text;
  bool _progress_shown = false;
  // The window's size before it grew for the progress, and the size it
  // grew to: it shrinks back when the progress goes if it still has that.
  std::optional<Size> _size_before_progress;
  Size _size_with_progress;
  // The current work: its number, and whether it is a list (it showed
  // progress), which "Zastavit" lets finish the videos in hand.
  std::uint64_t _work = 0;
  bool _list = false;
  // "Zastavit" was pressed on a list: its line says so until its box.
  bool _stopping = false;
  // The work waits for an answer: a box or a dialog is up.
  bool _asking = false;
  // The control that had the focus when the window was deactivated, or
  // the button that had it when the work started.
  HWND _focus = nullptr;
  HWND _focus_after_work = nullptr;
};

}  // namespace front_end::win32
