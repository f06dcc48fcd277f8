// The main window of the Linux program (Qt Widgets): an address field, a
// file-name field (a folder field for a playlist) with "Procházet…", the
// format and the language of the subtitles (remembered from one run to the
// next), and the button whose action fetches the transcripts and writes
// them. The action's rules live in front_end/generate_action; this
// window reads the fields, shows the boxes, dialogs and progress, and stays
// responsive while a worker does the rest.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>
#include <QWidget>

#include "front_end/format_choices.hpp"
#include "front_end/generate_action.hpp"
#include "front_end/generation_runner.hpp"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace front_end {

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // `service` is the video service the action uses; the program's is
  // YouTube, tests stand in for it.
  explicit MainWindow(std::shared_ptr<CaptionService> service =
                          std::make_shared<YouTubeService>(),
                      QWidget* parent = nullptr);

  QLineEdit* url_entry() const { return _url_entry; }
  QLabel* output_label() const { return _output_label; }
  QLineEdit* output_entry() const { return _output_entry; }
  QPushButton* browse_button() const { return _browse_button; }
  // "Formát:" (format_choices() in their order) and "Jazyk:"
  // (subtitle_languages() in theirs).
  QComboBox* format_choice() const { return _format_choice; }
  QComboBox* language_choice() const { return _language_choice; }
  // What the two choices ask the action for.
  SubtitleFormat format() const;
  ActionSettings settings() const;
  QPushButton* generate_button() const { return _generate_button; }
  QProgressBar* progress_bar() const { return _progress_bar; }
  QLabel* progress_line() const { return _progress_line; }
  // Whether the action's work is in progress.
  bool busy() const { return _busy; }
  // Whether the second field takes a folder (a playlist's address).
  bool folder_mode() const { return _folder_mode; }

 public slots:
  // The button's action: reads both fields and starts the work, whose
  // outcome is reported in a modal message box; while the work runs, the
  // same button ("Zastavit") stops it.
  void generate_srt();
  // "Procházet…": the system's save dialog (a folder dialog for a
  // playlist); the chosen path goes into the second field.
  void browse();

 protected:
  // The save dialog, starting at `proposal` (folder and name); the chosen
  // path, or none when the user cancels. It asks nothing about existing
  // files: the window does, for the name the action will write. Virtual so
  // that tests can stand in for the native dialog.
  virtual std::optional<QString> choose_output_file(const QString& proposal);
  // The folder dialog, starting in `folder`; the chosen folder, or none.
  // Virtual so that tests can stand in for it.
  virtual std::optional<QString> choose_folder(const QString& folder);
  // "Otevřít složku": the folder of `file` (an absolute path) in the
  // desktop's file manager. Virtual so that tests can stand in for the
  // desktop. A folder that cannot be shown changes nothing.
  virtual void show_in_folder(const QString& file);
  // "Otevřít složku" after a list: `folder` itself in the file manager.
  virtual void open_folder(const QString& folder);

  // Closing while the work runs asks nothing: the work is abandoned.
  void closeEvent(QCloseEvent* event) override;

 private:
  // The save dialog proposing `name`, until the user picks a name whose
  // file (the suffix added) is new or may be replaced; that name goes into
  // the file-name field and its folder is remembered. None when cancelled.
  std::optional<QString> ask_for_file(const QString& name);
  // The folder dialog starting in `folder` (the remembered one when
  // empty); the chosen folder is remembered, and goes into the field when
  // `into_field`. None when cancelled.
  std::optional<QString> ask_for_folder(const QString& folder, bool into_field);
  // The folder the dialogs start in: the one used last, kept across runs
  // in the application's settings, or Documents when there is none, it is
  // gone, or it does not answer at once (a share out of reach).
  static QString dialog_folder();
  static void remember_folder(const QString& folder);
  // The choices as the last run left them; the defaults (SRT, Czech) for
  // none or one this program does not know.
  void restore_choices();
  // A new format: remembered, and a file name already typed (or kept while
  // the field holds a folder) takes its suffix.
  void on_format_chosen();
  void on_language_chosen();
  // A playlist's address makes the second field a folder; going back to a
  // video's address gives the field its file name again.
  void on_address_edited(const QString& address);
  void start(Start started);
  void stop();
  void set_busy(bool busy);
  void on_event(std::uint64_t work, const Event& event);
  void show_progress(const Progress& progress);
  // Shows a modal box; true when a question was answered "Ano".
  bool show_box(const MessageBox& box);

  QLineEdit* _url_entry;
  QLabel* _output_label;
  QLineEdit* _output_entry;
  QPushButton* _browse_button;
  QComboBox* _format_choice;
  QComboBox* _language_choice;
  QPushButton* _generate_button;
  QWidget* _progress_panel;
  QLabel* _progress_line;
  QProgressBar* _progress_bar;
  std::shared_ptr<CaptionService> _service;
  GenerationRunner _runner;
  bool _busy = false;
  // The wait cursor is on: off while a box or a dialog is up.
  bool _waiting = false;
  bool _folder_mode = false;
  // The other mode's text of the second field, kept for going back.
  QString _other_text;
  // The current work: its number, and whether it is a list (it showed
  // progress), which "Zastavit" lets finish the videos in hand.
  std::uint64_t _work = 0;
  bool _list = false;
};

}  // namespace front_end
