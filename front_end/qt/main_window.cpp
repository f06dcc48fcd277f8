// The Qt main window: its elements and their placement, the boxes and
// dialogs of the action, its progress, and the busy state while the work
// runs.
#include "front_end/qt/main_window.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QUrl>
#include <QVBoxLayout>

#include "front_end/file_names.hpp"
#include "front_end/folders.hpp"
#include "front_end/languages.hpp"
#include "front_end/shown_text.hpp"

namespace front_end {

namespace {

// Where the save dialog's last folder is kept, in the settings of the
// application (titulky/titulky: ~/.config/titulky/titulky.conf).
const QString FOLDER_SETTING = QStringLiteral("save_dialog/folder");
// The choices kept beside it: the format's name ("vtt") and the language's
// code ("en").
const QString FORMAT_SETTING = QStringLiteral("subtitles/format");
const QString LANGUAGE_SETTING = QStringLiteral("subtitles/language");

// A box with a detail is at least this wide, so that the opened detail
// reads without addresses wrapping at every few words.
constexpr int DETAIL_BOX_WIDTH = 480;

constexpr int WINDOW_WIDTH = 500;
constexpr int WINDOW_HEIGHT = 250;
constexpr int CONTAINER_PADDING = 20;
constexpr int FIELD_WIDTH_IN_CHARACTERS = 50;
// The file-name field shares its line with "Procházet…" and may give up
// width to it, down to this many average characters.
constexpr int MINIMUM_FIELD_WIDTH_IN_CHARACTERS = 40;
// Between the file-name field and "Procházet…".
constexpr int BROWSE_GAP = 6;
// Between a choice's label and its list, and between the two choices.
constexpr int LABEL_GAP = 6;
constexpr int CHOICE_GAP = 20;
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
      // Called on the work's threads: a queued call brings the event to
      // this window's thread, and Qt drops it if the window is gone by then.
      _runner([this](std::uint64_t work, Event event) {
        QMetaObject::invokeMethod(
            this,
            [this, work, event = std::move(event)] { on_event(work, event); },
            Qt::QueuedConnection);
      }) {
  setWindowTitle(QStringLiteral("YouTube Titulky do SRT"));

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
  _output_label = new QLabel(QStringLiteral("Uložit jako:"), container);
  auto* output_line = new QWidget(container);
  _output_entry = new CharacterWidthLineEdit(FIELD_WIDTH_IN_CHARACTERS,
                                             MINIMUM_FIELD_WIDTH_IN_CHARACTERS,
                                             output_line);
  _browse_button = new QPushButton(QStringLiteral("Procházet…"), output_line);
  // The format and the language, side by side below the file name.
  auto* choices_line = new QWidget(container);
  auto* format_label = new QLabel(QStringLiteral("Formát:"), choices_line);
  _format_choice = new QComboBox(choices_line);
  for (const FormatChoice& choice : format_choices()) {
    _format_choice->addItem(
        QString::fromUtf8(choice.label.data(), qsizetype(choice.label.size())));
  }
  auto* language_label = new QLabel(QStringLiteral("Jazyk:"), choices_line);
  _language_choice = new QComboBox(choices_line);
  for (const SubtitleLanguage& language : subtitle_languages()) {
    _language_choice->addItem(QString::fromUtf8(
        language.name.data(), qsizetype(language.name.size())));
  }
  format_label->setBuddy(_format_choice);
  language_label->setBuddy(_language_choice);
  // The progress of a list: its line and bar, shown only while it runs.
  _progress_panel = new QWidget(container);
  _progress_line = new QLabel(_progress_panel);
  _progress_bar = new QProgressBar(_progress_panel);
  _generate_button = new QPushButton(QStringLiteral("Generuj"), container);
  url_label->setTextFormat(Qt::PlainText);
  _output_label->setTextFormat(Qt::PlainText);
  format_label->setTextFormat(Qt::PlainText);
  language_label->setTextFormat(Qt::PlainText);
  _progress_line->setTextFormat(Qt::PlainText);
  // A long title is cut, not the window widened.
  _progress_line->setMinimumWidth(1);
  _progress_line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  // The file-name field takes what its line has beside "Procházet…".
  auto* output_layout = new QHBoxLayout(output_line);
  output_layout->setContentsMargins(0, 0, 0, 0);
  output_layout->setSpacing(BROWSE_GAP);
  output_layout->addWidget(_output_entry, 1);
  output_layout->addWidget(_browse_button, 0);
  output_line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  auto* choices_layout = new QHBoxLayout(choices_line);
  choices_layout->setContentsMargins(0, 0, 0, 0);
  choices_layout->setSpacing(LABEL_GAP);
  choices_layout->addWidget(format_label);
  choices_layout->addWidget(_format_choice);
  choices_layout->addSpacing(CHOICE_GAP - LABEL_GAP);
  choices_layout->addWidget(language_label);
  choices_layout->addWidget(_language_choice);
  choices_layout->addStretch(1);
  choices_line->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  auto* progress_layout = new QVBoxLayout(_progress_panel);
  progress_layout->setContentsMargins(0, BUTTON_PAD, 0, 0);
  progress_layout->setSpacing(TEXT_PAD);
  progress_layout->addWidget(_progress_line);
  progress_layout->addWidget(_progress_bar);
  _progress_panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  _progress_panel->hide();

  // Extra height goes to the two fields' slots in equal shares (equal
  // stretch, equal natural height); AlignVCenter keeps each field at its
  // natural height in the middle of its slot, and without a horizontal
  // alignment it spans the full width. Labels and the button have no
  // stretch, so they keep their natural height.
  add_padded(layout, url_label, TEXT_PAD, 0, Qt::AlignLeft);
  add_padded(layout, _url_entry, TEXT_PAD, 1, Qt::AlignVCenter);
  add_padded(layout, _output_label, TEXT_PAD, 0, Qt::AlignLeft);
  add_padded(layout, output_line, TEXT_PAD, 1, Qt::AlignVCenter);
  add_padded(layout, choices_line, TEXT_PAD, 0, {});
  layout->addWidget(_progress_panel);
  add_padded(layout, _generate_button, BUTTON_PAD, 0, Qt::AlignHCenter);

  setTabOrder(_url_entry, _output_entry);
  setTabOrder(_output_entry, _browse_button);
  setTabOrder(_browse_button, _format_choice);
  setTabOrder(_format_choice, _language_choice);
  setTabOrder(_language_choice, _generate_button);

  // 500 × 250, or taller where the elements need it (the font's size).
  const int height = std::max(WINDOW_HEIGHT, minimumSizeHint().height());
  resize(WINDOW_WIDTH, height);
  setMinimumSize(WINDOW_WIDTH, height);

  restore_choices();

  connect(_generate_button, &QPushButton::clicked, this,
          &MainWindow::generate_srt);
  connect(_browse_button, &QPushButton::clicked, this, &MainWindow::browse);
  connect(_url_entry, &QLineEdit::textChanged, this,
          &MainWindow::on_address_edited);
  connect(_format_choice, &QComboBox::currentIndexChanged, this,
          &MainWindow::on_format_chosen);
  connect(_language_choice, &QComboBox::currentIndexChanged, this,
          &MainWindow::on_language_chosen);
}

void MainWindow::restore_choices() {
  const QSettings stored;
  const std::optional<SubtitleFormat> format =
      format_named(stored.value(FORMAT_SETTING).toString().toStdString());
  const auto choices = format_choices();
  for (std::size_t i = 0; format && i < choices.size(); ++i) {
    if (choices[i].format == *format) {
      _format_choice->setCurrentIndex(static_cast<int>(i));
    }
  }
  const std::string code =
      stored.value(LANGUAGE_SETTING).toString().toStdString();
  const auto languages = subtitle_languages();
  for (std::size_t i = 0; i < languages.size(); ++i) {
    if (languages[i].code == code) {
      _language_choice->setCurrentIndex(static_cast<int>(i));
    }
  }
}

SubtitleFormat MainWindow::format() const {
  return format_choices()[static_cast<std::size_t>(
                              std::max(0, _format_choice->currentIndex()))]
      .format;
}

ActionSettings MainWindow::settings() const {
  const SubtitleLanguage& language =
      subtitle_languages()[static_cast<std::size_t>(
          std::max(0, _language_choice->currentIndex()))];
  ActionSettings settings;
  settings.languages = sublimo::LanguageCodes{std::string(language.code)};
  settings.format = format();
  return settings;
}

void MainWindow::on_format_chosen() {
  const SubtitleFormat chosen = format();
  const std::string_view name = name_of(chosen);
  QSettings().setValue(
      FORMAT_SETTING, QString::fromLatin1(name.data(), qsizetype(name.size())));
  // The file name, wherever it is: kept aside while the field holds a
  // folder.
  if (_folder_mode) {
    _other_text = QString::fromStdString(
        switched_suffix(_other_text.toStdString(), chosen));
  } else {
    const QString text = _output_entry->text();
    const QString switched =
        QString::fromStdString(switched_suffix(text.toStdString(), chosen));
    if (switched != text) _output_entry->setText(switched);
  }
}

void MainWindow::on_language_chosen() {
  const std::string_view code =
      subtitle_languages()[static_cast<std::size_t>(
                               std::max(0, _language_choice->currentIndex()))]
          .code;
  QSettings().setValue(
      LANGUAGE_SETTING,
      QString::fromLatin1(code.data(), qsizetype(code.size())));
}

void MainWindow::on_address_edited(const QString& address) {
  const bool folder = read_address(address.toStdString()).is_playlist();
  if (folder == _folder_mode) return;
  _folder_mode = folder;
  const QString text = _output_entry->text();
  _output_entry->setText(_other_text);
  _other_text = text;
  _output_label->setText(folder ? QStringLiteral("Uložit do složky:")
                                : QStringLiteral("Uložit jako:"));
}

void MainWindow::generate_srt() {
  if (_busy) {
    stop();
    return;
  }
  Start started =
      start_generation(_service, _url_entry->text().toStdString(),
                       _output_entry->text().toStdString(), settings());
  if (std::holds_alternative<FolderNeeded>(started)) {
    // No folder typed: the folder dialog asks for one.
    if (!ask_for_folder({}, /*into_field=*/true)) return;
    started = start_generation(_service, _url_entry->text().toStdString(),
                               _output_entry->text().toStdString(), settings());
  }
  start(std::move(started));
}

void MainWindow::start(Start started) {
  if (const auto* box = std::get_if<MessageBox>(&started)) {
    show_box(*box);
    return;
  }
  auto* work = std::get_if<std::unique_ptr<Work>>(&started);
  if (work == nullptr) return;  // a folder was asked for and not given
  // Busy before the work starts, so that the work never runs without the
  // wait cursor.
  _list = false;
  set_busy(true);
  try {
    _work = _runner.start(std::move(*work));
  } catch (...) {
    // No thread for the work (the system is out of them): the window is as
    // it was, and says why, as the Windows program does.
    set_busy(false);
    show_box(window_failure_box(std::current_exception()));
  }
}

void MainWindow::stop() {
  _runner.stop();
  if (_list) {
    // The videos in hand are finished first; the list's box follows.
    _generate_button->setEnabled(false);
    _progress_line->setText(
        QStringLiteral("Zastavuji po dokončení rozpracovaných videí…"));
    return;
  }
  // A single video's fetch is abandoned at once: no box, no file.
  set_busy(false);
}

void MainWindow::on_event(std::uint64_t work, const Event& event) {
  // An event the work queued just before the window closed or the work was
  // stopped: nothing of that work is shown any more.
  if (work != _work || !_runner.accepts(work)) return;
  if (const auto* progress = std::get_if<Progress>(&event)) {
    show_progress(*progress);
  } else if (const auto* question = std::get_if<MessageBox>(&event)) {
    _runner.answer(show_box(*question));
  } else if (const auto* file = std::get_if<FileNameNeeded>(&event)) {
    const std::optional<QString> chosen =
        ask_for_file(QString::fromStdString(file->proposal));
    _runner.answer(chosen ? std::optional(chosen->toStdString())
                          : std::nullopt);
  } else if (const auto* folder = std::get_if<FolderNeeded>(&event)) {
    const std::optional<QString> chosen = ask_for_folder(
        QString::fromStdString(folder->proposal), /*into_field=*/false);
    _runner.answer(chosen ? std::optional(chosen->toStdString())
                          : std::nullopt);
  } else if (const auto* finished = std::get_if<Finished>(&event)) {
    // The cursor and the controls are back to normal before any box.
    set_busy(false);
    if (finished->box) show_box(*finished->box);
  }
}

void MainWindow::show_progress(const Progress& progress) {
  _list = true;
  if (_progress_panel->isHidden()) {
    _progress_panel->show();
    // The window grows to show the panel when it has no room for it.
    const int needed = sizeHint().height();
    if (height() < needed) resize(width(), needed);
  }
  _progress_bar->setRange(0, static_cast<int>(progress.total));
  _progress_bar->setValue(static_cast<int>(progress.done));
  if (_generate_button->isEnabled()) {
    _progress_line->setText(
        QString::fromStdString(front_end::progress_line(progress)));
  }
}

bool MainWindow::show_box(const MessageBox& box_given) {
  // Titles and failure messages come from outside: no controls, no bidi
  // overrides.
  const MessageBox shown = shown_box(box_given);
  // No wait cursor over a box: the box waits for the user.
  const bool waiting = _waiting;
  if (waiting) {
    QApplication::restoreOverrideCursor();
    _waiting = false;
  }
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
    // QMessageBox sizes itself by its summary; a spacer across its grid
    // gives the opened detail room.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
      grid->addItem(new QSpacerItem(DETAIL_BOX_WIDTH, 0, QSizePolicy::Minimum,
                                    QSizePolicy::Fixed),
                    grid->rowCount(), 0, 1, grid->columnCount());
    }
  }
  bool yes = false;
  if (shown.kind == BoxKind::question) {
    // Escape and closing answer "Ne".
    QPushButton* yes_button =
        box.addButton(QStringLiteral("Ano"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Ne"), QMessageBox::NoRole);
    box.setDefaultButton(yes_button);
    box.setEscapeButton(no);
    box.exec();
    yes = box.clickedButton() == yes_button;
  } else {
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    QPushButton* open = nullptr;
    if (!shown.written_file.empty() || !shown.written_folder.empty()) {
      open = box.addButton(QStringLiteral("Otevřít složku"),
                           QMessageBox::ActionRole);
    }
    // With a second button Qt no longer picks the one for Escape and
    // closing.
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    if (open != nullptr && box.clickedButton() == open) {
      if (!shown.written_file.empty()) {
        show_in_folder(QFileInfo(QString::fromStdString(shown.written_file))
                           .absoluteFilePath());
      } else {
        open_folder(QFileInfo(QString::fromStdString(shown.written_folder))
                        .absoluteFilePath());
      }
    }
  }
  if (waiting && _busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    _waiting = true;
  }
  return yes;
}

void MainWindow::show_in_folder(const QString& file) {
  // The desktop's file manager, on the folder; where there is none, Qt
  // says so by returning false, and nothing else happens.
  QDesktopServices::openUrl(
      QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

void MainWindow::open_folder(const QString& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void MainWindow::set_busy(bool busy) {
  if (busy == _busy) return;
  _busy = busy;
  if (busy && !_waiting) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    _waiting = true;
  } else if (!busy && _waiting) {
    QApplication::restoreOverrideCursor();
    _waiting = false;
  }
  // While the work runs the button stops it.
  _generate_button->setText(busy ? QStringLiteral("Zastavit")
                                 : QStringLiteral("Generuj"));
  _generate_button->setEnabled(true);
  _browse_button->setEnabled(!busy);
  // The work keeps the choices it started with.
  _format_choice->setEnabled(!busy);
  _language_choice->setEnabled(!busy);
  _url_entry->setReadOnly(busy);
  _output_entry->setReadOnly(busy);
  if (!busy) {
    _progress_panel->hide();
    _progress_line->clear();
    _list = false;
  }
}

void MainWindow::browse() {
  if (_busy) return;
  if (_folder_mode) {
    ask_for_folder(_output_entry->text(), /*into_field=*/true);
  } else {
    ask_for_file(_output_entry->text());
  }
}

std::optional<QString> MainWindow::ask_for_file(const QString& name) {
  // A name without a folder starts in the folder used last; a suffix of
  // another format is this format's.
  const QString named =
      QString::fromStdString(switched_suffix(name.toStdString(), format()));
  QString proposal = named.isEmpty() || QFileInfo(named).isRelative()
                         ? QDir(dialog_folder()).filePath(named)
                         : named;
  for (;;) {
    const std::optional<QString> chosen = choose_output_file(proposal);
    if (!chosen || chosen->isEmpty()) return std::nullopt;
    // The question names the file that will be written: "notes.txt"
    // becomes "notes.txt.srt" with SRT chosen.
    const QString settled = QString::fromStdString(
        with_format_suffix(chosen->toStdString(), format()));
    if (QFileInfo::exists(settled) &&
        !show_box({BoxKind::question, "Uložit jako",
                   "Soubor „" + QFileInfo(settled).fileName().toStdString() +
                       "“ už existuje. Chcete ho nahradit?"})) {
      proposal = settled;
      continue;
    }
    remember_folder(QFileInfo(settled).absolutePath());
    _output_entry->setText(QDir::toNativeSeparators(settled));
    return settled;
  }
}

std::optional<QString> MainWindow::ask_for_folder(const QString& folder,
                                                  bool into_field) {
  const std::optional<QString> chosen = choose_folder(
      folder.isEmpty() || !QFileInfo(folder).isDir() ? dialog_folder()
                                                     : folder);
  if (!chosen || chosen->isEmpty()) return std::nullopt;
  remember_folder(*chosen);
  if (into_field) _output_entry->setText(QDir::toNativeSeparators(*chosen));
  return chosen;
}

QString MainWindow::dialog_folder() {
  const QString stored = QSettings().value(FOLDER_SETTING).toString();
  if (!stored.isEmpty() &&
      is_folder_within(std::filesystem::path(stored.toStdString()),
                       REMEMBERED_FOLDER_BOUND)) {
    return stored;
  }
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void MainWindow::remember_folder(const QString& folder) {
  QSettings().setValue(FOLDER_SETTING, folder);
}

std::optional<QString> MainWindow::choose_output_file(const QString& proposal) {
  QFileDialog dialog(this, QStringLiteral("Uložit jako"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The filter and the suffix of the format chosen: "Titulky WebVTT
  // (*.vtt)".
  const SubtitleFormat chosen = format();
  const QString suffix = QString::fromLatin1(name_of(chosen).data(),
                                             qsizetype(name_of(chosen).size()));
  for (const FormatChoice& choice : format_choices()) {
    if (choice.format != chosen) continue;
    dialog.setNameFilter(QString::fromUtf8(choice.file_type.data(),
                                           qsizetype(choice.file_type.size())) +
                         QStringLiteral(" (*.") + suffix + QStringLiteral(")"));
  }
  dialog.setDefaultSuffix(suffix);
  // The window asks about an existing file itself, for the name with its
  // suffix.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QFileInfo proposed(proposal);
  dialog.setDirectory(proposed.absolutePath());
  dialog.selectFile(proposed.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return dialog.selectedFiles().front();
}

std::optional<QString> MainWindow::choose_folder(const QString& folder) {
  QFileDialog dialog(this, QStringLiteral("Vyberte složku"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setDirectory(folder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return dialog.selectedFiles().front();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // No box after this, no file started; a file being written is finished.
  _runner.abandon();
  if (_waiting) {
    QApplication::restoreOverrideCursor();
    _waiting = false;
  }
  _busy = false;
  event->accept();
}

}  // namespace front_end
