// The main window of the Linux program (Qt Widgets): an address field, a
// file-name field with "Procházet…", and the button whose action fetches
// the Czech transcript and writes it as an SRT file. The action's rules
// live in front_end/generate_action; this window reads the fields, shows
// the boxes and stays responsive while a worker does the rest.
#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QWidget>

#include "front_end/generate_action.hpp"
#include "front_end/generation_runner.hpp"

class QLineEdit;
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
  QLineEdit* output_entry() const { return _output_entry; }
  QPushButton* browse_button() const { return _browse_button; }
  QPushButton* generate_button() const { return _generate_button; }
  // Whether the action's work is in progress.
  bool busy() const { return _busy; }

 public slots:
  // The button's action: reads both fields and starts the work; its
  // outcome is reported in a modal message box.
  void generate_srt();
  // "Procházet…": the system's save dialog; the chosen path goes into the
  // file-name field.
  void browse();

 protected:
  // The save dialog, starting at `proposal` (folder and name); the chosen
  // path, or none when the user cancels. Virtual so that tests can stand
  // in for the native dialog.
  virtual std::optional<QString> choose_output_file(const QString& proposal);
  // "Otevřít složku": the folder of `file` (an absolute path) in the
  // desktop's file manager. Virtual so that tests can stand in for the
  // desktop. A folder that cannot be shown changes nothing.
  virtual void show_in_folder(const QString& file);

  // Closing while the work runs asks nothing: the work is abandoned.
  void closeEvent(QCloseEvent* event) override;

 private:
  // The save dialog proposing `name`; the chosen path goes into the
  // file-name field and its folder is remembered. False when cancelled.
  bool ask_for_file(const QString& name);
  // The folder the dialog starts in: the one used last, kept across runs
  // in the application's settings, or Documents when there is none or it
  // is gone.
  static QString dialog_folder();
  void set_busy(bool busy);
  void on_outcome(const MessageBox& box);
  // Shows a modal box; true when a question was answered "Ano".
  bool show_box(const MessageBox& box);

  QLineEdit* _url_entry;
  QLineEdit* _output_entry;
  QPushButton* _browse_button;
  QPushButton* _generate_button;
  std::shared_ptr<CaptionService> _service;
  GenerationRunner _runner;
  bool _busy = false;
};

}  // namespace front_end
