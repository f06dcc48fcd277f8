// The Qt main window: its elements and their placement, the boxes of the
// action, the save dialog, and the busy state while the work runs.
#include "front_end/qt/main_window.hpp"

#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QUrl>
#include <QVBoxLayout>

namespace front_end {

namespace {

// Where the save dialog's last folder is kept, in the settings of the
// application (titulky/titulky: ~/.config/titulky/titulky.conf).
const QString FOLDER_SETTING = QStringLiteral("save_dialog/folder");

constexpr int WINDOW_WIDTH = 500;
constexpr int WINDOW_HEIGHT = 250;
constexpr int CONTAINER_PADDING = 20;
constexpr int FIELD_WIDTH_IN_CHARACTERS = 50;
// The file-name field shares its line with "Procházet…" and may give up
// width to it, down to this many average characters.
constexpr int MINIMUM_FIELD_WIDTH_IN_CHARACTERS = 40;
// Between the file-name field and "Procházet…".
constexpr int BROWSE_GAP = 6;
// Outer space above and below each element, as in a top-to-bottom packing
// layout: the pads of two neighbours add up (label to field 5 + 5 = 10,
// second field to button 5 + 20 = 25), they never overlap.
constexpr int TEXT_PAD = 5;
constexpr int BUTTON_PAD = 20;

// A line edit whose natural width is a number of average characters, plus
// the frame and margins the style puts around the text, and which a layout
// may narrow down to `minimum_characters`.
class CharacterWidthLineEdit final : public QLineEdit {
 public:
  CharacterWidthLineEdit(int width_in_characters, int minimum_characters,
                         QWidget* parent)
      : QLineEdit(parent),
        _width_in_characters(width_in_characters),
        _minimum_characters(minimum_characters) {}

  QSize sizeHint() const override {
    QSize hint = QLineEdit::sizeHint();  // keeps the style's natural height
    hint.setWidth(width_for(_width_in_characters, hint.height()));
    return hint;
  }
  QSize minimumSizeHint() const override {
    QSize hint = QLineEdit::minimumSizeHint();
    hint.setWidth(width_for(_minimum_characters, sizeHint().height()));
    return hint;
  }

 private:
  int width_for(int characters, int height) const {
    // QLineEdit keeps 2 px of its own beside the text on either side.
    constexpr int inner_margin = 2;
    const QMargins text_margins = textMargins();
    const int text_width = fontMetrics().averageCharWidth() * characters +
                           2 * inner_margin + text_margins.left() +
                           text_margins.right();
    QStyleOptionFrame option;
    initStyleOption(&option);
    return style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option,
                           QSize(text_width, height), this)
        .width();
  }

  int _width_in_characters;
  int _minimum_characters;
};

QMessageBox::Icon icon_of(BoxKind kind) {
  switch (kind) {
    case BoxKind::information:
      return QMessageBox::Information;
    case BoxKind::question:
      return QMessageBox::Question;
    case BoxKind::error:
      break;
  }
  return QMessageBox::Critical;
}

// `widget` between outer spaces of `pad` pixels above and below it.
void add_padded(QVBoxLayout* layout, QWidget* widget, int pad, int stretch,
                Qt::Alignment alignment) {
  layout->addSpacing(pad);
  layout->addWidget(widget, stretch, alignment);
  layout->addSpacing(pad);
}

}  // namespace

// Every widget and layout below is handed to a parent when it is made; Qt's
// parent owns and deletes it.
MainWindow::MainWindow(std::shared_ptr<CaptionService> service, QWidget* parent)
    : QWidget(parent),
      _service(std::move(service)),
      // Called on the worker thread: a queued call brings the box to this
      // window's thread, and Qt drops it if the window is gone by then.
      _runner([this](MessageBox box) {
        QMetaObject::invokeMethod(
            this, [this, box = std::move(box)] { on_outcome(box); },
            Qt::QueuedConnection);
      }) {
  setWindowTitle(QStringLiteral("YouTube Titulky do SRT"));
  resize(WINDOW_WIDTH, WINDOW_HEIGHT);
  setMinimumSize(WINDOW_WIDTH, WINDOW_HEIGHT);

  auto* root_layout = new QVBoxLayout(this);
  root_layout->setContentsMargins(0, 0, 0, 0);
  root_layout->setSpacing(0);
  auto* container = new QFrame(this);
  root_layout->addWidget(container);

  auto* layout = new QVBoxLayout(container);
  layout->setContentsMargins(CONTAINER_PADDING, CONTAINER_PADDING,
                             CONTAINER_PADDING, CONTAINER_PADDING);
  // All space between elements comes from their pads.
  layout->setSpacing(0);

  auto* url_label =
      new QLabel(QStringLiteral("Zadejte adresu videa:"), container);
  _url_entry = new CharacterWidthLineEdit(FIELD_WIDTH_IN_CHARACTERS,
                                          FIELD_WIDTH_IN_CHARACTERS, container);
  auto* output_label = new QLabel(QStringLiteral("Uložit jako:"), container);
  auto* output_line = new QWidget(container);
  _output_entry = new CharacterWidthLineEdit(FIELD_WIDTH_IN_CHARACTERS,
                                             MINIMUM_FIELD_WIDTH_IN_CHARACTERS,
                                             output_line);
  _browse_button = new QPushButton(QStringLiteral("Procházet…"), output_line);
  _generate_button = new QPushButton(QStringLiteral("Generuj"), container);
  url_label->setTextFormat(Qt::PlainText);
  output_label->setTextFormat(Qt::PlainText);

  // The file-name field takes what its line has beside "Procházet…".
  auto* output_layout = new QHBoxLayout(output_line);
  output_layout->setContentsMargins(0, 0, 0, 0);
  output_layout->setSpacing(BROWSE_GAP);
  output_layout->addWidget(_output_entry, 1);
  output_layout->addWidget(_browse_button, 0);
  output_line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  // Extra height goes to the two fields' slots in equal shares (equal
  // stretch, equal natural height); AlignVCenter keeps each field at its
  // natural height in the middle of its slot, and without a horizontal
  // alignment it spans the full width. Labels and the button have no
  // stretch, so they keep their natural height.
  add_padded(layout, url_label, TEXT_PAD, 0, Qt::AlignLeft);
  add_padded(layout, _url_entry, TEXT_PAD, 1, Qt::AlignVCenter);
  add_padded(layout, output_label, TEXT_PAD, 0, Qt::AlignLeft);
  add_padded(layout, output_line, TEXT_PAD, 1, Qt::AlignVCenter);
  add_padded(layout, _generate_button, BUTTON_PAD, 0, Qt::AlignHCenter);

  setTabOrder(_url_entry, _output_entry);
  setTabOrder(_output_entry, _browse_button);
  setTabOrder(_browse_button, _generate_button);

  connect(_generate_button, &QPushButton::clicked, this,
          &MainWindow::generate_srt);
  connect(_browse_button, &QPushButton::clicked, this, &MainWindow::browse);
}

void MainWindow::generate_srt() {
  if (_busy) return;
  auto started = Generation::start(_service, _url_entry->text().toStdString(),
                                   _output_entry->text().toStdString());
  if (const auto* needed = std::get_if<FileNameNeeded>(&started)) {
    // No name typed: the save dialog asks for one, as "Procházet…" does.
    if (!ask_for_file(QString::fromStdString(needed->proposal))) return;
    started = Generation::start(_service, _url_entry->text().toStdString(),
                                _output_entry->text().toStdString());
  }
  if (auto* box = std::get_if<MessageBox>(&started)) {
    show_box(*box);
    return;
  }
  set_busy(true);
  _runner.retrieve(std::get<Generation>(std::move(started)));
}

void MainWindow::on_outcome(const MessageBox& box) {
  // A box the worker queued just before the window closed: the window is
  // only hidden until the event loop ends, and a box now would have no
  // window, start no work that could be shown, and keep the program
  // running after it.
  if (_runner.abandoned()) return;
  // The cursor is back to normal before any box appears.
  set_busy(false);
  if (box.kind != BoxKind::question) {
    show_box(box);
    return;
  }
  if (show_box(box)) {
    set_busy(true);
    _runner.translate();
  } else {
    show_box(_runner.decline());
  }
}

bool MainWindow::show_box(const MessageBox& shown) {
  // The summary is the box's text; a failure's detail waits behind Qt's
  // own details button, in a scrolling field, so a long detail never makes
  // the box taller. Both are plain text, so a failure message or a file
  // name holding "<" is shown exactly.
  QMessageBox box(icon_of(shown.kind), QString::fromStdString(shown.title),
                  QString::fromStdString(shown.summary), QMessageBox::NoButton,
                  this);
  box.setTextFormat(Qt::PlainText);
  if (!shown.detail.empty()) {
    box.setDetailedText(QString::fromStdString(shown.detail));
  }
  if (shown.kind == BoxKind::question) {
    // Escape and closing answer "Ne".
    QPushButton* yes =
        box.addButton(QStringLiteral("Ano"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Ne"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
  }
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  QPushButton* open_folder = nullptr;
  if (!shown.written_file.empty()) {
    open_folder = box.addButton(QStringLiteral("Otevřít složku"),
                                QMessageBox::ActionRole);
  }
  // With a second button Qt no longer picks the one for Escape and closing.
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.exec();
  if (open_folder != nullptr && box.clickedButton() == open_folder) {
    show_in_folder(QFileInfo(QString::fromStdString(shown.written_file))
                       .absoluteFilePath());
  }
  return false;
}

void MainWindow::show_in_folder(const QString& file) {
  // The desktop's file manager, on the folder; where there is none, Qt
  // says so by returning false, and nothing else happens.
  QDesktopServices::openUrl(
      QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

void MainWindow::set_busy(bool busy) {
  if (busy == _busy) return;
  _busy = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
  _generate_button->setEnabled(!busy);
  _browse_button->setEnabled(!busy);
  _url_entry->setReadOnly(busy);
  _output_entry->setReadOnly(busy);
}

void MainWindow::browse() {
  if (_busy) return;
  ask_for_file(_output_entry->text());
}

bool MainWindow::ask_for_file(const QString& name) {
  // A name without a folder starts in the folder used last.
  const QString proposal = name.isEmpty() || QFileInfo(name).isRelative()
                               ? QDir(dialog_folder()).filePath(name)
                               : name;
  const std::optional<QString> chosen = choose_output_file(proposal);
  if (!chosen || chosen->isEmpty()) return false;
  QSettings().setValue(FOLDER_SETTING, QFileInfo(*chosen).absolutePath());
  _output_entry->setText(QDir::toNativeSeparators(*chosen));
  return true;
}

QString MainWindow::dialog_folder() {
  const QString stored = QSettings().value(FOLDER_SETTING).toString();
  if (!stored.isEmpty() && QFileInfo(stored).isDir()) return stored;
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

std::optional<QString> MainWindow::choose_output_file(const QString& proposal) {
  QFileDialog dialog(this, QStringLiteral("Uložit jako"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(QStringLiteral("Titulky SRT (*.srt)"));
  dialog.setDefaultSuffix(QStringLiteral("srt"));
  const QFileInfo proposed(proposal);
  dialog.setDirectory(proposed.absolutePath());
  dialog.selectFile(proposed.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return dialog.selectedFiles().front();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // No box after this, no file started; a file being written is finished.
  _runner.abandon();
  if (_busy) {
    _busy = false;
    QApplication::restoreOverrideCursor();
  }
  event->accept();
}

}  // namespace front_end
