// Tests of the Qt main window: its elements and their placement, the
// generate action with the video service stood in for and the real message
// boxes read back, the save dialog's seam, and the window staying alive
// while the work runs.
#include "front_end/qt/main_window.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>

#include "front_end/qt/qt_translation.hpp"
#include "front_end/srt_writer.hpp"
#include "sublimo/sublimo.hpp"
#include "tests/front_end/stand_in_service.hpp"
#include "tests/support/files.hpp"
#include "tests/support/support.hpp"

// Failures show Qt's texts as text, not as bytes.
void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace {

namespace fs = std::filesystem;
using front_end::MainWindow;
using sublimo::TranscriptEntry;
using test_support::read_file;

// Whether Qt's Czech translation was found and installed, as the program
// installs it.
bool qt_czech_installed = false;

// One QApplication for the whole program, as widgets need, speaking Czech
// as the program's does.
class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // CTest sets the platform; this lets the program also run by hand.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The save dialog's folder is kept in the settings: the tests' own,
    // in Qt's test locations, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    // CTest runs each test as a process of its own, several at once: each
    // keeps its settings in a folder of its own, so that a format or a
    // folder one test remembers is never another's start.
    _settings_folder = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       _settings_folder->path());
    _application = std::make_unique<QApplication>(_argc, _argv);
    QApplication::setOrganizationName(QStringLiteral("titulky-tests"));
    _qt_czech = std::make_unique<QTranslator>();
    qt_czech_installed = front_end::install_qt_czech(*_qt_czech);
  }
  void TearDown() override {
    _qt_czech.reset();
    _application.reset();
    _settings_folder.reset();
  }

 private:
  std::unique_ptr<QTemporaryDir> _settings_folder;
  int _argc = 1;
  char _name[17] = "test_main_window";
  char* _argv[2] = {_name, nullptr};
  std::unique_ptr<QApplication> _application;
  std::unique_ptr<QTranslator> _qt_czech;
};

// GoogleTest takes ownership of the environment.
[[maybe_unused]] ::testing::Environment* const qt_environment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

// ------------------------------------------------------------- the window

QLabel* label_with_text(const QWidget& window, const QString& text) {
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (label->text() == text) {
      return label;
    }
  }
  return nullptr;
}

const QString URL_LABEL = QStringLiteral("Zadejte adresu videa:");
const QString OUTPUT_LABEL = QStringLiteral("Uložit jako:");

// The geometry of one element in window coordinates.
QRect rect_in(const QWidget& window, const QWidget& widget) {
  return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

class MainWindowLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    _window.show();
    _url_label = label_with_text(_window, URL_LABEL);
    _output_label = label_with_text(_window, OUTPUT_LABEL);
    ASSERT_NE(_url_label, nullptr);
    ASSERT_NE(_output_label, nullptr);
  }

  // The elements from top to bottom; the choices' row by its first list.
  std::vector<QWidget*> elements() const {
    return {_url_label,
            _window.url_entry(),
            _output_label,
            _window.output_entry(),
            _window.format_choice(),
            _window.generate_button()};
  }

  MainWindow _window;
  QLabel* _url_label = nullptr;
  QLabel* _output_label = nullptr;
};

// 500 × 250, or as tall as the elements need, whichever is more: the row
// of choices may need a few pixels more than 250.
TEST_F(MainWindowLayout, HasTheTitleAndSizes) {
  EXPECT_EQ(_window.windowTitle(), QStringLiteral("YouTube Titulky do SRT"));
  const QSize initial = _window.size();
  EXPECT_EQ(initial.width(), 500);
  EXPECT_EQ(initial.height(),
            std::max(250, _window.minimumSizeHint().height()));
  EXPECT_EQ(_window.minimumSize(), initial);
  _window.resize(300, 100);
  EXPECT_EQ(_window.size(), initial);
  _window.resize(800, 600);
  EXPECT_EQ(_window.size(), QSize(800, 600));
}

TEST_F(MainWindowLayout, HasTheTextsAndEmptyFields) {
  EXPECT_EQ(_url_label->text(), URL_LABEL);
  EXPECT_EQ(_output_label->text(), OUTPUT_LABEL);
  EXPECT_EQ(_window.generate_button()->text(), QStringLiteral("Generuj"));
  EXPECT_EQ(_window.browse_button()->text(), QStringLiteral("Procházet…"));
  EXPECT_TRUE(_window.url_entry()->text().isEmpty());
  EXPECT_TRUE(_window.output_entry()->text().isEmpty());
  // The progress line waits hidden until a list runs.
  const auto shown = [this](const auto& widgets) {
    return std::count_if(widgets.begin(), widgets.end(), [this](QWidget* w) {
      return w->isVisibleTo(&_window);
    });
  };
  EXPECT_EQ(shown(_window.findChildren<QLabel*>()), 4);
  EXPECT_EQ(_window.findChildren<QLineEdit*>().size(), 2);
  EXPECT_EQ(_window.findChildren<QPushButton*>().size(), 2);
  EXPECT_EQ(_window.findChildren<QComboBox*>().size(), 2);
  // Each list beside its label, on one row below the file name.
  const auto items = [](const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts.push_back(list->itemText(i));
    return texts;
  };
  EXPECT_EQ(items(_window.format_choice()),
            (QStringList{QStringLiteral("SRT (titulky)"),
                         QStringLiteral("WebVTT (web, Moodle)"),
                         QStringLiteral("Text (přepis bez časů)")}));
  EXPECT_EQ(items(_window.language_choice()),
            (QStringList{
                QStringLiteral("čeština"), QStringLiteral("slovenština"),
                QStringLiteral("angličtina"), QStringLiteral("němčina"),
                QStringLiteral("polština"), QStringLiteral("francouzština"),
                QStringLiteral("španělština"), QStringLiteral("italština"),
                QStringLiteral("ruština"), QStringLiteral("ukrajinština"),
                QStringLiteral("maďarština"), QStringLiteral("vietnamština")}));
  QLabel* format_label = label_with_text(_window, QStringLiteral("Formát:"));
  QLabel* language_label = label_with_text(_window, QStringLiteral("Jazyk:"));
  ASSERT_NE(format_label, nullptr);
  ASSERT_NE(language_label, nullptr);
  EXPECT_EQ(format_label->buddy(), _window.format_choice());
  EXPECT_EQ(language_label->buddy(), _window.language_choice());
  const QRect format_label_rect = rect_in(_window, *format_label);
  const QRect format = rect_in(_window, *_window.format_choice());
  const QRect language_label_rect = rect_in(_window, *language_label);
  const QRect language = rect_in(_window, *_window.language_choice());
  EXPECT_EQ(format_label_rect.x(), 20);
  EXPECT_LT(format_label_rect.right(), format.left());
  EXPECT_LT(format.right(), language_label_rect.left());
  EXPECT_LT(language_label_rect.right(), language.left());
  EXPECT_LE(language.right(), _window.width() - 20);
  EXPECT_NEAR(language.center().y(), format.center().y(), 1);
  EXPECT_NEAR(format_label_rect.center().y(), format.center().y(), 1);
  EXPECT_GT(format.top(), rect_in(_window, *_window.output_entry()).bottom());
}

TEST_F(MainWindowLayout, TabOrderRunsDownTheWindow) {
  // The next widget that Tab reaches: the focus chain without the widgets
  // that take no focus from Tab (labels, frames).
  const auto next_tab_stop = [](QWidget* widget) {
    do {
      widget = widget->nextInFocusChain();
    } while (!(widget->focusPolicy() & Qt::TabFocus));
    return widget;
  };
  const std::vector<QWidget*> order = {
      _window.url_entry(),       _window.output_entry(),
      _window.browse_button(),   _window.format_choice(),
      _window.language_choice(), _window.generate_button(),
      _window.url_entry()};
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    EXPECT_EQ(next_tab_stop(order[i]), order[i + 1]) << "after element " << i;
  }
}

TEST_F(MainWindowLayout, ContainerFrameFillsTheWindow) {
  const QList<QWidget*> children =
      _window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(children.size(), 1);
  ASSERT_NE(qobject_cast<QFrame*>(children.front()), nullptr);
  EXPECT_EQ(children.front()->geometry(), _window.rect());
  for (QWidget* element : elements()) {
    // The file-name field sits on a line of its own with "Procházet…", the
    // format on one with the language.
    QWidget* parent = element->parentWidget();
    if (element == _window.output_entry() ||
        element == _window.format_choice()) {
      parent = parent->parentWidget();
    }
    EXPECT_EQ(parent, children.front());
  }
  _window.resize(640, 400);
  EXPECT_EQ(children.front()->geometry(), _window.rect());
}

TEST_F(MainWindowLayout, FieldsAreFiftyAverageCharactersWide) {
  for (QLineEdit* field : {_window.url_entry(), _window.output_entry()}) {
    const int characters = field->fontMetrics().averageCharWidth() * 50;
    // The text area plus the style's frame and margins, nothing more.
    EXPECT_GE(field->sizeHint().width(), characters);
    EXPECT_LE(field->sizeHint().width(), characters + 24);
  }
  // Beside "Procházet…" the file-name field never gets narrower than 40.
  QLineEdit* output = _window.output_entry();
  EXPECT_GE(output->width(), output->fontMetrics().averageCharWidth() * 40);
}

// Placement at several window sizes. Per element, the outer space above and
// below (5 for labels and fields, 20 for the button) adds up between
// neighbours; the extra height is split equally between the two fields'
// slots, each field centred in its slot.
TEST_F(MainWindowLayout, PacksTheElementsTopToBottom) {
  struct SizeCase {
    const char* name;
    QSize size;
  };
  const QSize initial = _window.size();
  const std::vector<SizeCase> cases = {
      {"initial", initial},
      {"taller", initial + QSize(0, 200)},
      {"wider and taller", initial + QSize(200, 200)},
  };
  int extra_at_initial_size = 0;
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    _window.resize(c.size);
    QApplication::processEvents();
    ASSERT_EQ(_window.size(), c.size);

    std::vector<QRect> r;
    for (QWidget* element : elements()) {
      r.push_back(rect_in(_window, *element));
      // Every element keeps its natural height.
      EXPECT_EQ(element->height(), element->sizeHint().height());
    }
    const int width = c.size.width();
    const int height = c.size.height();

    // Horizontally: labels at the left at natural width, fields across the
    // inner width, the button centred at natural width.
    for (QLabel* label : {_url_label, _output_label}) {
      const QRect rect = rect_in(_window, *label);
      EXPECT_EQ(rect.x(), 20);
      EXPECT_EQ(rect.width(), label->sizeHint().width());
    }
    // The address field spans the inner width; the file-name field and
    // "Procházet…" share it.
    const QRect url = rect_in(_window, *_window.url_entry());
    EXPECT_EQ(url.x(), 20);
    EXPECT_EQ(url.width(), width - 40);
    const QRect output = rect_in(_window, *_window.output_entry());
    const QRect browse = rect_in(_window, *_window.browse_button());
    EXPECT_EQ(output.x(), 20);
    EXPECT_GT(browse.x(), output.x() + output.width());
    EXPECT_EQ(browse.x() + browse.width(), width - 20);
    EXPECT_NEAR(browse.center().y(), output.center().y(), 1);
    const QRect button = r[5];
    EXPECT_EQ(button.width(), _window.generate_button()->sizeHint().width());
    EXPECT_NEAR(button.x() + button.width() / 2.0, width / 2.0, 1.0);

    // Vertically: fixed space at both ends, half of a slot's extra height
    // on each side of each field.
    auto gap = [&](std::size_t upper) {
      return r[upper + 1].top() - (r[upper].y() + r[upper].height());
    };
    EXPECT_EQ(r[0].y(), 20 + 5);
    EXPECT_EQ(height - (button.y() + button.height()), 20 + 20);
    const int half_extra = gap(0) - 10;
    EXPECT_GE(half_extra, 0);
    EXPECT_NEAR(gap(1) - 10, half_extra, 1);
    EXPECT_NEAR(gap(2) - 10, half_extra, 1);
    EXPECT_NEAR(gap(3) - 10, half_extra, 1);
    EXPECT_EQ(gap(4), 25);
    for (std::size_t i = 0; i + 1 < r.size(); ++i) {
      EXPECT_LT(r[i].bottom(), r[i + 1].top()) << "element " << i;
    }

    if (c.size == initial) {
      extra_at_initial_size = half_extra;
    } else {
      // 200 more pixels: 100 more for each field's slot, 50 on each side.
      EXPECT_NEAR(half_extra, extra_at_initial_size + 50, 1);
    }
  }
}

// ------------------------------------------------------ the generate action

// What a shown message box held, read from the real QMessageBox.
struct ShownBox {
  QString title;
  QString summary;  // the box's text
  QString detail;   // its detailed text, behind the details button
  QMessageBox::Icon icon;
  QList<QAbstractButton*>::size_type button_count;
  bool ok_button;
  bool wait_cursor_shown;  // whether any override cursor was active
  Qt::TextFormat text_format;
  QStringList buttons;  // the buttons' texts, the details button included
  QString default_button;
  int width = 0;            // as it appeared
  int height = 0;           // as it appeared, the detail hidden
  int expanded_height = 0;  // with the detail shown
  bool detail_scrolls = false;
};

// How a box is answered: a question with its buttons, any box with the
// Escape key or its close button.
enum class Answer { ano, ne, escape, close };

// The label Qt gives the button that shows a box's detailed text, in the
// language of the translation loaded.
QString details_label() {
  return QCoreApplication::translate("QMessageBox", "Show Details...");
}

// Reads and dismisses every modal message box that appears while it lives,
// as `answer` says; other boxes get OK, or "Otevřít složku" when
// `open_folder`. A box with a detail has it shown before, to measure it.
// The timer fires only inside an event loop: the box's own, or the one a
// test waits in.
class MessageBoxReader {
 public:
  explicit MessageBoxReader(Answer answer = Answer::ne,
                            bool open_folder = false)
      : _answer(answer), _open_folder(open_folder) {
    QObject::connect(&_timer, &QTimer::timeout, [this] { read_box(); });
    _timer.start(0);
  }

  const std::vector<ShownBox>& boxes() const { return _boxes; }

 private:
  void read_box() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
      return;
    }
    ShownBox shown{box->windowTitle(),
                   box->text(),
                   box->detailedText(),
                   box->icon(),
                   box->buttons().size(),
                   box->button(QMessageBox::Ok) != nullptr,
                   QApplication::overrideCursor() != nullptr,
                   box->textFormat(),
                   {},
                   {}};
    QAbstractButton* details = nullptr;
    QAbstractButton* answer = nullptr;
    QAbstractButton* open_folder = nullptr;
    for (QAbstractButton* button : box->buttons()) {
      shown.buttons.push_back(button->text());
      if (button->text() == details_label()) details = button;
      if (button->text() == QStringLiteral("Otevřít složku")) {
        open_folder = button;
      }
      if (button->text() == (_answer == Answer::ano ? QStringLiteral("Ano")
                                                    : QStringLiteral("Ne"))) {
        answer = button;
      }
    }
    if (box->defaultButton() != nullptr) {
      shown.default_button = box->defaultButton()->text();
    }
    shown.width = box->width();
    shown.height = box->height();
    if (details != nullptr) {
      details->click();
      shown.expanded_height = box->height();
      if (const auto* field = box->findChild<QTextEdit*>()) {
        shown.detail_scrolls =
            field->isVisible() && field->verticalScrollBar()->maximum() > 0;
      }
    }
    _boxes.push_back(shown);

    if (_answer == Answer::escape) {
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(box, &escape);
    } else if (_answer == Answer::close) {
      box->close();
    } else if (answer != nullptr) {
      answer->click();
    } else if (_open_folder && open_folder != nullptr) {
      open_folder->click();
    } else if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
      ok->click();
    } else {
      box->reject();
    }
  }

  Answer _answer;
  bool _open_folder;
  QTimer _timer;
  std::vector<ShownBox> _boxes;
};

// Qt's own texts.

// As the program does, the tests load Qt's Czech translation: Qt's own
// buttons and the save dialog read Czech.
TEST(QtTranslation, StandardButtonsAndTheSaveDialogSpeakCzech) {
  ASSERT_TRUE(qt_czech_installed)
      << "Qt's qtbase_cs.qm is missing: scripts/install-deps installs it "
         "(qt6-translations-l10n)";
  QMessageBox box(QMessageBox::Question, QStringLiteral("Titulky"),
                  QStringLiteral("?"), QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Zrušit"));
  EXPECT_EQ(details_label(), QStringLiteral("Ukázat podrobnosti..."));

  // Qt's own save dialog, the one the window opens where the desktop
  // offers none.
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  QStringList labels;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    labels.push_back(label->text());
  }
  EXPECT_TRUE(labels.contains(QStringLiteral("Název &souboru:")))
      << labels.join(QStringLiteral(", ")).toStdString();
}

// A folder without the translation: nothing is installed, nothing breaks.
TEST(QtTranslation, WithoutTheFileQtStaysAsItWas) {
  const QTemporaryDir empty;
  QTranslator translator;
  EXPECT_FALSE(front_end::install_qt_czech(translator, empty.path()));
  EXPECT_TRUE(translator.isEmpty());
}

// A video service whose one Czech track gives what `retrieval` returns.
// Its members are read by the test only after the work's box has arrived.
class ScriptedService : public front_end::CaptionService {
 public:
  std::function<std::vector<TranscriptEntry>(const std::string&)> retrieval;
  std::vector<std::string> requested_ids;
  std::vector<bool> wait_cursor_during_retrieval;

  sublimo::TranscriptList list_transcripts(
      const std::string& video_id) override {
    requested_ids.push_back(video_id);
    // Read on the worker; the window's thread does not change the cursor
    // while the work runs.
    const QCursor* cursor = QApplication::overrideCursor();
    wait_cursor_during_retrieval.push_back(cursor != nullptr &&
                                           cursor->shape() == Qt::WaitCursor);
    return _czech.list_transcripts(video_id);
  }
  std::vector<TranscriptEntry> fetch(
      const sublimo::Transcript& transcript) override {
    return retrieval(transcript.video_id());
  }
  sublimo::Playlist list_playlist(const std::string& playlist_id) override {
    return _czech.list_playlist(playlist_id);
  }

 private:
  test_support::StandInService _czech;
};

// The window with the video service replaced by `retrieval`, the save
// dialog by `dialog_answer`, and the desktop's file manager by a list.
class ScriptedWindow : public MainWindow {
 public:
  explicit ScriptedWindow(std::shared_ptr<ScriptedService> service =
                              std::make_shared<ScriptedService>())
      : MainWindow(service),
        retrieval(service->retrieval),
        requested_ids(service->requested_ids),
        wait_cursor_during_retrieval(service->wait_cursor_during_retrieval),
        _service(std::move(service)) {}

  std::function<std::vector<TranscriptEntry>(const std::string&)>& retrieval;
  std::vector<std::string>& requested_ids;
  std::vector<bool>& wait_cursor_during_retrieval;
  std::optional<QString> dialog_answer;
  // Answers given before dialog_answer, first to last.
  std::vector<std::optional<QString>> next_dialog_answers;
  std::vector<QString> dialog_proposals;
  std::optional<QString> folder_answer;
  std::vector<QString> folder_proposals;
  std::vector<QString> files_shown;
  std::vector<QString> folders_opened;

 protected:
  std::optional<QString> choose_output_file(const QString& proposal) override {
    dialog_proposals.push_back(proposal);
    if (!next_dialog_answers.empty()) {
      std::optional<QString> answer = next_dialog_answers.front();
      next_dialog_answers.erase(next_dialog_answers.begin());
      return answer;
    }
    return dialog_answer;
  }
  std::optional<QString> choose_folder(const QString& folder) override {
    folder_proposals.push_back(folder);
    return folder_answer;
  }
  void show_in_folder(const QString& file) override {
    files_shown.push_back(file);
  }
  void open_folder(const QString& folder) override {
    folders_opened.push_back(folder);
  }

 private:
  std::shared_ptr<ScriptedService> _service;
};

// Runs the window's event loop until `done` holds (at most 30 s).
template <typename Condition>
bool process_events_until(Condition done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 30000) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Clicks "Generuj" and lets the window work until it is idle again with
// its boxes shown.
std::vector<ShownBox> click_and_wait(MainWindow& window,
                                     Answer answer = Answer::ne,
                                     bool open_folder = false) {
  MessageBoxReader reader(answer, open_folder);
  window.generate_button()->click();
  EXPECT_TRUE(process_events_until([&] {
    return !window.busy() && !reader.boxes().empty() &&
           QApplication::activeModalWidget() == nullptr;
  }));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  return reader.boxes();
}

const std::string VIDEO_URL = "https://www.youtube.com/watch?v=Ab3_De6-Gh9";
const QString ERROR_PREFIX = QStringLiteral("Chyba při získávání přepisu: ");

std::vector<fs::path> files_in(const fs::path& directory) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    files.push_back(entry.path());
  }
  return files;
}

// Runs the test in a directory of its own and returns to the old one.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const fs::path& directory)
      : _previous(fs::current_path()) {
    fs::current_path(directory);
  }
  ~WorkingDirectory() { fs::current_path(_previous); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  fs::path _previous;
};

class GenerateSrt : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_temporary.isValid());
    _directory = fs::path(_temporary.path().toStdString());
    _window.retrieval = [this](const std::string&) { return _transcript; };
    QSettings().clear();  // no folder from an earlier test
  }
  // The choices made here are not the next test's windows' (made before
  // its SetUp).
  void TearDown() override { QSettings().clear(); }

  // Fills the fields, presses the button and returns the boxes shown.
  std::vector<ShownBox> press(const std::string& video_url,
                              const std::string& output_filename) {
    _window.url_entry()->setText(QString::fromStdString(video_url));
    _window.output_entry()->setText(QString::fromStdString(output_filename));
    return press_again();
  }

  std::vector<ShownBox> press_again(Answer answer = Answer::ne,
                                    bool open_folder = false) {
    return click_and_wait(_window, answer, open_folder);
  }

  // What write_srt itself puts into a file for `_transcript`.
  std::string expected_contents() {
    const fs::path reference = _directory / "reference" / "expected.srt";
    fs::create_directories(reference.parent_path());
    front_end::write_srt(_transcript, reference.string());
    std::string contents = read_file(reference);
    fs::remove_all(reference.parent_path());
    return contents;
  }

  static void expect_success_box(const std::vector<ShownBox>& boxes,
                                 const std::string& file_name) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Hotovo"));
    EXPECT_EQ(boxes[0].summary, QStringLiteral("Titulky byly uloženy jako ") +
                                    QString::fromStdString(file_name) +
                                    QStringLiteral("."));
    EXPECT_TRUE(boxes[0].detail.isEmpty());
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(
        boxes[0].buttons,
        (QStringList{QStringLiteral("OK"), QStringLiteral("Otevřít složku")}));
    EXPECT_EQ(boxes[0].default_button, QStringLiteral("OK"));
    EXPECT_TRUE(boxes[0].ok_button);
    EXPECT_FALSE(boxes[0].wait_cursor_shown);
    // Shown exactly as it is, even where it looks like markup.
    EXPECT_EQ(boxes[0].text_format, Qt::PlainText);
  }

  // An error box: `summary` shown, `detail` (none: empty) behind Qt's
  // details button.
  static void expect_error_box(const std::vector<ShownBox>& boxes,
                               const QString& summary,
                               const QString& detail = {}) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Chyba"));
    EXPECT_EQ(boxes[0].summary, summary);
    EXPECT_EQ(boxes[0].detail, detail);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    if (detail.isEmpty()) {
      EXPECT_EQ(boxes[0].buttons, QStringList{QStringLiteral("OK")});
    } else {
      EXPECT_EQ(boxes[0].buttons,
                (QStringList{QStringLiteral("OK"), details_label()}));
    }
    EXPECT_TRUE(boxes[0].ok_button);
    EXPECT_FALSE(boxes[0].wait_cursor_shown);
    // Shown exactly as it is, even where it looks like markup.
    EXPECT_EQ(boxes[0].text_format, Qt::PlainText);
  }

  QTemporaryDir _temporary;
  fs::path _directory;
  ScriptedWindow _window;
  std::vector<TranscriptEntry> _transcript = {
      {"Dobrý den, vítejte u videa.", 0.0, 2.5},
      {"Druhý řádek", 2.5, 3.25},
  };
};

TEST_F(GenerateSrt, AddressWithoutIdShowsTheErrorAndDoesNothingElse) {
  const std::vector<std::string> addresses = {
      "Ab3_De6-Gh9", "https://www.youtube.com/watch?V=Ab3_De6-Gh9", ""};
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    const auto boxes = press(address, (_directory / "titulky").string());
    expect_error_box(boxes, QStringLiteral("Neplatná adresa videa!"));
    EXPECT_TRUE(_window.requested_ids.empty());
    EXPECT_TRUE(files_in(_directory).empty());
  }
}

TEST_F(GenerateSrt, RetrievesTheIdAndWritesTheFile) {
  const std::string output = (_directory / "titulky.srt").string();
  const auto boxes = press(VIDEO_URL + "&t=42s", output);
  expect_success_box(boxes, output);
  EXPECT_EQ(_window.requested_ids, std::vector<std::string>{"Ab3_De6-Gh9"});
  EXPECT_EQ(_window.wait_cursor_during_retrieval, std::vector<bool>{true});
  EXPECT_EQ(read_file(output), expected_contents());
  // The fields are left as typed.
  EXPECT_EQ(_window.url_entry()->text().toStdString(), VIDEO_URL + "&t=42s");
  EXPECT_EQ(_window.output_entry()->text().toStdString(), output);
}

TEST_F(GenerateSrt, SettlesTheSuffix) {
  struct SuffixCase {
    const char* name;
    std::string typed;
    std::string written;
  };
  const std::vector<SuffixCase> cases = {
      {"no suffix", "titulky", "titulky.srt"},
      {"suffix kept", "titulky.srt", "titulky.srt"},
      {"upper-case suffix", "titulky.SRT", "titulky.SRT.srt"},
      {"suffix then a space", "titulky.srt ", "titulky.srt .srt"},
      {"suffix alone", ".srt", ".srt"},
      {"suffix without its dot", "titulkysrt", "titulkysrt.srt"},
      {"non-ASCII name", "titulky_čeština", "titulky_čeština.srt"},
  };
  const std::string expected = expected_contents();
  for (const SuffixCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto boxes = press(VIDEO_URL, (_directory / c.typed).string());
    const fs::path written = _directory / c.written;
    expect_success_box(boxes, written.string());
    EXPECT_EQ(files_in(_directory), std::vector<fs::path>{written});
    EXPECT_EQ(read_file(written), expected);
    fs::remove(written);
  }
}

TEST_F(GenerateSrt, RelativeNameResolvesInTheWorkingDirectory) {
  const WorkingDirectory in_temporary(_directory);
  const auto boxes = press(VIDEO_URL, "titulky");
  expect_success_box(boxes, "titulky.srt");
  EXPECT_EQ(files_in(_directory),
            std::vector<fs::path>{_directory / "titulky.srt"});
  EXPECT_TRUE(_window.dialog_proposals.empty());
}

// An empty (or blank) file name: the video's catalogue is read, then the
// save dialog asks for a name, proposing the video's title (the id when
// the catalogue has none): Cancel ends the press without a box or a file;
// a chosen name fills the field and the work goes on with it, without
// reading the catalogue again.
TEST_F(GenerateSrt, EmptyFileNameAsksForOneAfterReadingTheVideo) {
  const QString documents =
      QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  for (const std::string typed : {"", "   "}) {
    SCOPED_TRACE("typed: '" + typed + "'");
    _window.dialog_proposals.clear();
    _window.requested_ids.clear();
    _window.dialog_answer = std::nullopt;
    _window.url_entry()->setText(QString::fromStdString(VIDEO_URL));
    _window.output_entry()->setText(QString::fromStdString(typed));
    MessageBoxReader reader;
    _window.generate_button()->click();
    ASSERT_TRUE(process_events_until([&] { return !_window.busy(); }));
    QApplication::processEvents();
    EXPECT_TRUE(reader.boxes().empty());
    EXPECT_EQ(_window.requested_ids, std::vector<std::string>{"Ab3_De6-Gh9"});
    ASSERT_EQ(_window.dialog_proposals.size(), 1u);
    EXPECT_EQ(_window.dialog_proposals[0],
              QDir(documents).filePath(QStringLiteral("Ab3_De6-Gh9.srt")));
    EXPECT_EQ(_window.output_entry()->text(), QString::fromStdString(typed));
    EXPECT_TRUE(files_in(_directory).empty());
  }

  _window.requested_ids.clear();
  const fs::path chosen = _directory / "Ab3_De6-Gh9.srt";
  _window.dialog_answer = QString::fromStdString(chosen.string());
  const auto boxes = press(VIDEO_URL, "");
  expect_success_box(boxes, chosen.string());
  EXPECT_EQ(_window.output_entry()->text(),
            QString::fromStdString(chosen.string()));
  EXPECT_EQ(read_file(chosen), expected_contents());
  EXPECT_EQ(_window.requested_ids, std::vector<std::string>{"Ab3_De6-Gh9"});

  // The address is checked first: without an id, no dialog.
  _window.dialog_proposals.clear();
  const auto invalid = press("https://www.youtube.com/watch?v=kratke", "");
  expect_error_box(invalid, QStringLiteral("Neplatná adresa videa!"));
  EXPECT_TRUE(_window.dialog_proposals.empty());
}

// A transcript without entries writes nothing: a 0-byte file would be a
// failure reported as success.
TEST_F(GenerateSrt, EmptyTranscriptSaysSoAndWritesNothing) {
  _transcript.clear();
  const std::string output = (_directory / "prazdne.srt").string();
  const auto boxes = press(VIDEO_URL, output);
  expect_error_box(
      boxes, QStringLiteral("Video nemá žádné titulky."),
      ERROR_PREFIX + QStringLiteral("the transcript has no entries"));
  EXPECT_FALSE(fs::exists(output));
}

// A name that names a folder gives its box before any request.
TEST_F(GenerateSrt, FolderForAFileNameGivesItsBoxFirst) {
  for (const std::string& typed :
       {_directory.string(), (_directory / "nova").string() + "/"}) {
    SCOPED_TRACE(typed);
    const auto boxes = press(VIDEO_URL, typed);
    expect_error_box(boxes,
                     QStringLiteral("Zadejte název souboru, ne složku."));
  }
  EXPECT_TRUE(_window.requested_ids.empty());
}

TEST_F(GenerateSrt, SecondPressRetrievesAndWritesAgain) {
  const fs::path output = _directory / "titulky.srt";
  expect_success_box(press(VIDEO_URL, output.string()), output.string());
  // Anything put into the file in between is overwritten.
  std::ofstream(output) << "something else, longer than the cues written "
                           "before, so that truncation shows\n";
  expect_success_box(press_again(), output.string());
  EXPECT_EQ(_window.requested_ids,
            (std::vector<std::string>{"Ab3_De6-Gh9", "Ab3_De6-Gh9"}));
  EXPECT_EQ(read_file(output), expected_contents());
}

// "Otevřít složku" beside OK asks the desktop to show the folder of the
// file written, a relative name resolved as it was written; OK, Escape and
// the close button ask nothing.
TEST_F(GenerateSrt, OpenFolderShowsTheWrittenFile) {
  const std::string output = (_directory / "titulky.srt").string();
  _window.url_entry()->setText(QString::fromStdString(VIDEO_URL));
  _window.output_entry()->setText(QString::fromStdString(output));
  for (const Answer dismissal : {Answer::ne, Answer::escape, Answer::close}) {
    expect_success_box(press_again(dismissal), output);
    EXPECT_TRUE(_window.files_shown.empty());
  }
  expect_success_box(press_again(Answer::ne, /*open_folder=*/true), output);
  EXPECT_EQ(_window.files_shown,
            std::vector<QString>{QString::fromStdString(output)});

  const WorkingDirectory in_temporary(_directory);
  _window.output_entry()->setText(QStringLiteral("relativni"));
  expect_success_box(press_again(Answer::ne, /*open_folder=*/true),
                     "relativni.srt");
  ASSERT_EQ(_window.files_shown.size(), 2u);
  EXPECT_EQ(_window.files_shown[1],
            QString::fromStdString((_directory / "relativni.srt").string()));
}

// The box shows the action's Czech summary; the failure's exact text waits
// behind the details button, as plain text.
TEST_F(GenerateSrt, FailureShowsTheSummaryAndHoldsTheDetail) {
  struct FailureCase {
    const char* name;
    std::function<void()> fail;
    QString summary;
    QString detail;
  };
  const sublimo::TranscriptsDisabled disabled("Ab3_De6-Gh9");
  const QString unexpected =
      QStringLiteral("Při získávání titulků nastala neočekávaná chyba.");
  const std::vector<FailureCase> cases = {
      {"retrieval failure", [&] { throw disabled; },
       QStringLiteral("Video nemá žádné titulky."),
       ERROR_PREFIX + QString::fromStdString(disabled.what())},
      {"platform failure",
       [] { throw std::runtime_error("couldn't resolve host name"); },
       unexpected, ERROR_PREFIX + QStringLiteral("couldn't resolve host name")},
      {"text that looks like markup",
       [] { throw std::runtime_error("<b>syntax error</b> at '<html>'"); },
       unexpected,
       ERROR_PREFIX + QStringLiteral("<b>syntax error</b> at '<html>'")},
      {"not a std::exception", [] { throw 42; }, unexpected,
       ERROR_PREFIX + QStringLiteral("unknown failure")},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    _window.retrieval = [&](const std::string&) {
      c.fail();
      return _transcript;
    };
    _window.wait_cursor_during_retrieval.clear();
    const auto boxes = press(VIDEO_URL, (_directory / "titulky").string());
    expect_error_box(boxes, c.summary, c.detail);
    EXPECT_EQ(_window.wait_cursor_during_retrieval, std::vector<bool>{true});
    EXPECT_TRUE(files_in(_directory).empty());
  }
}

TEST_F(GenerateSrt, WriteFailureNamesTheFileAndHoldsTheSystemsText) {
  const fs::path output = _directory / "chybi" / "titulky";
  std::string write_failure;
  try {
    front_end::write_srt(_transcript, output.string() + ".srt");
    FAIL() << "writing into a missing directory succeeded";
  } catch (const std::exception& e) {
    write_failure = e.what();
  }
  const auto boxes = press(VIDEO_URL, output.string());
  expect_error_box(boxes,
                   QStringLiteral("Titulky se nepodařilo uložit do souboru „") +
                       QString::fromStdString(output.string()) +
                       QStringLiteral(".srt“."),
                   ERROR_PREFIX + QString::fromStdString(write_failure));
  // Retrieved first, then the write failed; nothing was created.
  EXPECT_EQ(_window.requested_ids.size(), 1u);
  EXPECT_TRUE(files_in(_directory).empty());
}

// The whole program: closing its window while the work waits on a service
// that never answers ends the process, without a box and without a file.
TEST(ClosingTheProgram, WhileTheWorkRunsEndsItPromptly) {
  test_support::TempDir directory;
  const std::string output = (directory.path() / "titulky.srt").string();
  QProcess program;
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(QStringLiteral(CLOSE_WHILE_WORKING),
                {QString::fromStdString(output)});
  ASSERT_TRUE(program.waitForStarted(30000));
  // Generous: the point is that it ends, not how fast a loaded machine is.
  ASSERT_TRUE(program.waitForFinished(30000)) << "the program did not end";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_FALSE(fs::exists(output));
}

// ------------------------------------------- through the real retrieval

// The real window against a local video service under the real host names.
class GenerateSrtEndToEnd : public ::testing::Test {
 protected:
  // A watch page whose player response lists `tracks` (JSON objects).
  static std::string watch_page(const std::string& tracks) {
    return "<html><body><script>var ytInitialPlayerResponse = "
           "{\"playabilityStatus\":{\"status\":\"OK\"},\"captions\":"
           "{\"playerCaptionsTracklistRenderer\":{\"captionTracks\":[" +
           tracks +
           "]}},\"videoDetails\":{\"videoId\":\"Ab3_De6-Gh9\"}};"
           "</script></body></html>";
  }

  static std::string track(const std::string& code, const std::string& name,
                           const std::string& kind) {
    return "{\"baseUrl\":\"https://www.youtube.com/api/timedtext?"
           "v=Ab3_De6-Gh9&amp;lang=" +
           code + "\",\"name\":{\"simpleText\":\"" + name +
           "\"},\"languageCode\":\"" + code + "\",\"kind\":\"" + kind + "\"}";
  }

  std::vector<ShownBox> press(const std::string& output_filename,
                              Answer answer = Answer::ne) {
    _window.url_entry()->setText(QString::fromStdString(VIDEO_URL));
    _window.output_entry()->setText(QString::fromStdString(output_filename));
    return click_and_wait(_window, answer);
  }

  test_support::LocalServer _youtube;
  test_support::HostRouting _routing{_youtube};
  test_support::TempDir _directory;
  MainWindow _window;
};

TEST_F(GenerateSrtEndToEnd, ButtonPressWritesTheCzechTranscript) {
  _youtube.serve("/watch", watch_page(track("en", "English", "asr") + "," +
                                      track("cs", "Čeština", "")));
  _youtube.serve("/api/timedtext",
                 "<?xml version=\"1.0\" encoding=\"utf-8\" ?><transcript>"
                 "<text start=\"0\" dur=\"2.5\">Dobrý den &amp;amp; "
                 "vítejte</text>"
                 "<text start=\"2\" dur=\"1.5\">&lt;i&gt;Druhý&lt;/i&gt; "
                 "řádek</text></transcript>",
                 "text/xml; charset=UTF-8");

  const std::string output = (_directory.path() / "titulky").string();
  const auto boxes = press(output);

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, QStringLiteral("Hotovo"));
  EXPECT_EQ(boxes[0].summary.toStdString(),
            "Titulky byly uloženy jako " + output + ".srt.");
  EXPECT_EQ(read_file(output + ".srt"),
            "1\n00:00:00,000 --> 00:00:02,500\nDobrý den & vítejte\n\n"
            "2\n00:00:02,500 --> 00:00:03,500\nDruhý řádek\n\n");
  // The Czech manual track was the one requested.
  const auto documents = _youtube.requests_for("/api/timedtext");
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents[0].query, "v=Ab3_De6-Gh9&lang=cs");
}

TEST_F(GenerateSrtEndToEnd, VideoWithoutCzechShowsTheListing) {
  _youtube.serve("/watch", watch_page(track("en", "English", "asr")));
  const std::string output = (_directory.path() / "titulky.srt").string();
  const auto boxes = press(output);

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, QStringLiteral("Chyba"));
  EXPECT_EQ(boxes[0].summary, QStringLiteral("Video nemá české titulky."));
  const std::string text = boxes[0].detail.toStdString();
  EXPECT_TRUE(text.starts_with(
      "Chyba při získávání přepisu: \nCould not retrieve a transcript for "
      "the video https://www.youtube.com/watch?v=Ab3_De6-Gh9!"))
      << text;
  EXPECT_NE(text.find("requested language codes: ['cs']\n\nFor this video "
                      "(Ab3_De6-Gh9) transcripts are available in the "
                      "following languages:\n\n(MANUALLY CREATED)\nNone\n\n"
                      "(GENERATED)\n - en (\"English\")"),
            std::string::npos)
      << text;
  EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(GenerateSrtEndToEnd,
       AnoFetchesTheCzechTranslationWithoutReadingThePageAgain) {
  _youtube.serve(
      "/watch",
      watch_page("{\"baseUrl\":\"https://www.youtube.com/api/timedtext?"
                 "v=Ab3_De6-Gh9&amp;lang=en\",\"name\":{\"simpleText\":"
                 "\"English\"},\"languageCode\":\"en\",\"isTranslatable\":"
                 "true}],\"translationLanguages\":[{\"languageCode\":\"cs\","
                 "\"languageName\":{\"simpleText\":\"Czech\"}}"));
  _youtube.serve("/api/timedtext",
                 "<transcript><text start=\"0\" dur=\"1\">Ahoj</text>"
                 "</transcript>",
                 "text/xml; charset=UTF-8");

  const std::string output = (_directory.path() / "preklad.srt").string();
  const auto boxes = press(output, Answer::ano);

  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, QStringLiteral("Titulky"));
  EXPECT_EQ(boxes[0].summary.toStdString(),
            "Video nemá české titulky. Vytvořit je strojovým překladem z "
            "jazyka „English“?");
  EXPECT_EQ(boxes[1].summary.toStdString(),
            "Titulky (strojový překlad z jazyka English) byly uloženy jako " +
                output + ".");
  EXPECT_EQ(read_file(output), "1\n00:00:00,000 --> 00:00:01,000\nAhoj\n\n");
  EXPECT_EQ(_youtube.requests_for("/watch").size(), 1u);
  const auto documents = _youtube.requests_for("/api/timedtext");
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents[0].query, "v=Ab3_De6-Gh9&lang=en&tlang=cs");
}

// A document YouTube withholds (empty), and a player service that refuses
// too: the box says so in Czech, its detail why, instead of an XML error.
TEST_F(GenerateSrtEndToEnd, WithheldDocumentShowsWhyInTheErrorBox) {
  _youtube.serve("/watch", watch_page(track("cs", "Čeština", "")));
  _youtube.serve("/api/timedtext", "", "text/xml; charset=UTF-8");
  _youtube.on_post("/youtubei/v1/player", [](const httplib::Request&,
                                             httplib::Response& response) {
    test_support::send_exactly(response,
                               "{\"playabilityStatus\":{\"status\":"
                               "\"LOGIN_REQUIRED\",\"reason\":\"Sign in to "
                               "confirm you’re not a bot\"}}",
                               "application/json");
  });
  const std::string output = (_directory.path() / "titulky.srt").string();
  const auto boxes = press(output);

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, QStringLiteral("Chyba"));
  EXPECT_EQ(boxes[0].summary.toStdString(),
            "YouTube teď titulky tohoto videa programům nevydává. Zkuste to "
            "později.");
  EXPECT_EQ(boxes[0].detail.toStdString(),
            "Chyba při získávání přepisu: " +
                std::string(sublimo::TranscriptWithheld(
                                "Ab3_De6-Gh9",
                                "player status LOGIN_REQUIRED: Sign in to "
                                "confirm you’re not a bot")
                                .what()));
  EXPECT_FALSE(std::filesystem::exists(output));
}

// -------------------------------------------------- machine translation

// The question's own buttons, "Ano" first and the default; every answer
// but "Ano" (the Escape key and the close button too) gives the box of a
// video without Czech captions.
TEST_F(GenerateSrt, QuestionBoxOffersTheMachineTranslation) {
  auto service = std::make_shared<test_support::StandInService>();
  service->description = test_support::caption_description(
      test_support::caption_track("en", "English", "", true));
  MainWindow window(service);
  window.url_entry()->setText(QString::fromStdString(VIDEO_URL));
  const fs::path output = _directory / "titulky.srt";
  window.output_entry()->setText(QString::fromStdString(output.string()));

  struct AnswerCase {
    const char* name;
    Answer answer;
  };
  for (const AnswerCase& c :
       {AnswerCase{"Ne", Answer::ne}, AnswerCase{"Escape", Answer::escape},
        AnswerCase{"closed", Answer::close}}) {
    SCOPED_TRACE(c.name);
    const auto boxes = click_and_wait(window, c.answer);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Titulky"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Question);
    EXPECT_EQ(boxes[0].buttons,
              (QStringList{QStringLiteral("Ano"), QStringLiteral("Ne")}));
    EXPECT_EQ(boxes[0].default_button, QStringLiteral("Ano"));
    EXPECT_TRUE(boxes[0].detail.isEmpty());
    EXPECT_FALSE(boxes[0].wait_cursor_shown);
    EXPECT_EQ(boxes[1].title, QStringLiteral("Chyba"));
    EXPECT_EQ(boxes[1].summary, QStringLiteral("Video nemá české titulky."));
    EXPECT_TRUE(
        boxes[1].detail.startsWith(ERROR_PREFIX + QStringLiteral("\n")));
    EXPECT_FALSE(fs::exists(output));
  }
  EXPECT_EQ(service->calls().size(), 3u);  // three listings, no fetch

  const auto boxes = click_and_wait(window, Answer::ano);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].title, QStringLiteral("Hotovo"));
  EXPECT_TRUE(boxes[1].buttons.contains(QStringLiteral("Otevřít složku")));
  EXPECT_EQ(boxes[1].summary.toStdString(),
            "Titulky (strojový překlad z jazyka English) byly uloženy jako " +
                output.string() + ".");
  EXPECT_TRUE(fs::exists(output));
}

// Two English tracks and 125 translation languages: the listing in the
// detail is about 140 lines, yet the box is as tall as its one-line summary
// needs, and shown, the detail scrolls in a field of its own.
TEST_F(GenerateSrt, LongListingKeepsTheBoxAtTheSummarysHeight) {
  auto service = std::make_shared<test_support::StandInService>();
  service->description = test_support::long_listing_description();
  MainWindow window(service);
  window.url_entry()->setText(QString::fromStdString(VIDEO_URL));
  window.output_entry()->setText(
      QString::fromStdString((_directory / "titulky.srt").string()));
  const auto boxes = click_and_wait(window, Answer::ne);
  ASSERT_EQ(boxes.size(), 2u);
  const ShownBox& shown = boxes[1];
  EXPECT_EQ(shown.summary, QStringLiteral("Video nemá české titulky."));
  EXPECT_GE(shown.detail.count(QLatin1Char('\n')), 130);

  // The same box with a detail of one line.
  QMessageBox reference(QMessageBox::Critical, QStringLiteral("Chyba"),
                        shown.summary, QMessageBox::Ok);
  reference.setTextFormat(Qt::PlainText);
  reference.setDetailedText(QStringLiteral("x"));
  reference.show();
  QApplication::processEvents();
  EXPECT_LE(shown.height, reference.height());
  EXPECT_TRUE(shown.detail_scrolls);
  // Wide enough for the detail to read.
  EXPECT_GE(shown.width, 480);
  // Shown, the detail adds a field of a fixed height, not its 140 lines.
  EXPECT_LT(shown.expanded_height, shown.height + 300);
}

// ------------------------------------------------------- the save dialog

TEST_F(GenerateSrt, SaveDialogFillsTheFileNameField) {
  const fs::path elsewhere = _directory / "jinde";
  fs::create_directories(elsewhere);
  const QString chosen =
      QString::fromStdString((elsewhere / "Přednáška č. 3.srt").string());
  _window.output_entry()->setText(QStringLiteral("prednaska"));
  _window.dialog_answer = chosen;
  _window.browse_button()->click();
  ASSERT_EQ(_window.dialog_proposals.size(), 1u);
  // The field's text as the proposed name, first in the Documents folder.
  const QString documents =
      QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  EXPECT_EQ(_window.dialog_proposals[0],
            QDir(documents).filePath(QStringLiteral("prednaska")));
  EXPECT_EQ(_window.output_entry()->text(), chosen);

  // Then in the last folder used; a cancelled dialog changes nothing.
  const QString in_elsewhere =
      QString::fromStdString((elsewhere / "dalsi").string());
  _window.output_entry()->setText(QStringLiteral("dalsi"));
  _window.dialog_answer = std::nullopt;
  _window.browse_button()->click();
  ASSERT_EQ(_window.dialog_proposals.size(), 2u);
  EXPECT_EQ(_window.dialog_proposals[1], in_elsewhere);
  EXPECT_EQ(_window.output_entry()->text(), QStringLiteral("dalsi"));

  // The folder outlives the window, as it outlives the program...
  ScriptedWindow next_run;
  next_run.output_entry()->setText(QStringLiteral("dalsi"));
  next_run.browse_button()->click();
  ASSERT_EQ(next_run.dialog_proposals.size(), 1u);
  EXPECT_EQ(next_run.dialog_proposals[0], in_elsewhere);

  // ...until it is gone: then Documents again.
  fs::remove_all(elsewhere);
  next_run.browse_button()->click();
  ASSERT_EQ(next_run.dialog_proposals.size(), 2u);
  EXPECT_EQ(next_run.dialog_proposals[1],
            QDir(documents).filePath(QStringLiteral("dalsi")));
}

// ------------------------------------------ the window while work runs

TEST_F(GenerateSrt, WindowStaysAliveAndBusyWhileTheWorkRuns) {
  auto service = std::make_shared<test_support::StandInService>();
  MainWindow window(service);
  window.show();
  window.url_entry()->setText(QString::fromStdString(VIDEO_URL));
  const fs::path output = _directory / "titulky.srt";
  window.output_entry()->setText(QString::fromStdString(output.string()));

  service->hold();
  MessageBoxReader reader;
  window.generate_button()->click();
  ASSERT_TRUE(process_events_until([&] { return service->waiting(); }));

  // The window's thread keeps running its event loop: a timer fires.
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(1);
  ASSERT_TRUE(process_events_until([&] { return ticks >= 5; }));
  EXPECT_TRUE(window.busy());
  // The button stops the work now; the rest waits.
  EXPECT_TRUE(window.generate_button()->isEnabled());
  EXPECT_EQ(window.generate_button()->text(), QStringLiteral("Zastavit"));
  EXPECT_FALSE(window.browse_button()->isEnabled());
  EXPECT_TRUE(window.url_entry()->isReadOnly());
  EXPECT_TRUE(window.output_entry()->isReadOnly());
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  EXPECT_TRUE(reader.boxes().empty());

  service->release();
  ASSERT_TRUE(process_events_until([&] {
    return !window.busy() && !reader.boxes().empty() &&
           QApplication::activeModalWidget() == nullptr;
  }));
  ASSERT_EQ(reader.boxes().size(), 1u);
  EXPECT_EQ(reader.boxes()[0].title, QStringLiteral("Hotovo"));
  EXPECT_EQ(service->calls().size(), 2u);  // one listing, one fetch
  EXPECT_TRUE(window.generate_button()->isEnabled());
  EXPECT_EQ(window.generate_button()->text(), QStringLiteral("Generuj"));
  EXPECT_TRUE(window.browse_button()->isEnabled());
  EXPECT_FALSE(window.url_entry()->isReadOnly());
  EXPECT_FALSE(window.output_entry()->isReadOnly());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A box the worker queued just before the window closed is dropped when it
// arrives: the window's thread is held until the worker has handed its box
// over (and ended, or, for a question, waits for the answer), then the
// window is closed as a user closes it. No box appears, no work goes on
// (the question's "Ano" would fetch), and the event loop ends as it does
// without a box on its way.
TEST_F(GenerateSrt, BoxQueuedBeforeTheCloseIsDropped) {
  struct Case {
    const char* name;
    std::string description;
    std::size_t calls;  // only the listing for the question
    bool waits_for_answer;
  };
  const Case cases[] = {
      {"success",
       test_support::caption_description(
           test_support::caption_track("cs", "Czech")),
       2, false},
      {"question",
       test_support::caption_description(
           test_support::caption_track("en", "English", "", true)),
       1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto service = std::make_shared<test_support::StandInService>();
    service->description = c.description;
    MainWindow window(service);
    window.url_entry()->setText(QString::fromStdString(VIDEO_URL));
    window.output_entry()->setText(
        QString::fromStdString((_directory / "titulky.srt").string()));
    window.show();

    bool box_appeared = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (auto* box =
              qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        box_appeared = true;
        box->defaultButton()->click();  // "Ano" for the question
      }
    });
    watch.start(5);
    bool timed_out = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] {
      timed_out = true;
      QApplication::exit(1);
    });
    deadline.start(20000);
    QTimer::singleShot(0, &window, [&] {
      window.generate_button()->click();
      while (front_end::GenerationRunner::running_workers() > 0 &&
             !(c.waits_for_answer && service->calls().size() == c.calls)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // A question is handed over right after the listing.
      if (c.waits_for_answer) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      window.close();
    });

    const int exit_code = QApplication::exec();
    EXPECT_FALSE(timed_out) << "the event loop did not end";
    EXPECT_EQ(exit_code, 0);
    EXPECT_FALSE(box_appeared);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(process_events_until(
        [] { return front_end::GenerationRunner::running_workers() == 0; }));
    EXPECT_EQ(service->calls().size(), c.calls);
  }
}

TEST_F(GenerateSrt, ClosingWhileTheWorkRunsShowsNothingAndWritesNothing) {
  auto service = std::make_shared<test_support::StandInService>();
  const fs::path output = _directory / "titulky.srt";
  MessageBoxReader reader;
  {
    MainWindow window(service);
    window.show();
    window.url_entry()->setText(QString::fromStdString(VIDEO_URL));
    window.output_entry()->setText(QString::fromStdString(output.string()));
    service->hold();
    window.generate_button()->click();
    ASSERT_TRUE(process_events_until([&] { return service->waiting(); }));
    window.close();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  // The abandoned work ends by itself later; nothing of it shows.
  service->release();
  ASSERT_TRUE(process_events_until(
      [] { return front_end::GenerationRunner::running_workers() == 0; }));
  QApplication::processEvents();
  EXPECT_TRUE(reader.boxes().empty());
  EXPECT_FALSE(fs::exists(output));
}

// The save dialog's question about an existing file names the file that
// will be written: "notes.txt" is written as "notes.txt.srt".
TEST_F(GenerateSrt, OverwriteQuestionNamesTheFileThatWillBeWritten) {
  const fs::path written = _directory / "notes.txt.srt";
  std::ofstream(written) << "old";
  const QString chosen =
      QString::fromStdString((_directory / "notes.txt").string());
  for (const Answer answer : {Answer::ne, Answer::ano}) {
    SCOPED_TRACE(answer == Answer::ano ? "Ano" : "Ne");
    _window.dialog_proposals.clear();
    _window.output_entry()->setText(QStringLiteral("x"));
    // "Ne" opens the dialog again, proposing that name; cancelled there.
    _window.next_dialog_answers = {chosen, std::nullopt};
    MessageBoxReader reader(answer);
    _window.browse_button()->click();
    ASSERT_EQ(reader.boxes().size(), 1u);
    EXPECT_EQ(reader.boxes()[0].summary,
              QStringLiteral(
                  "Soubor „notes.txt.srt“ už existuje. Chcete ho nahradit?"));
    EXPECT_EQ(reader.boxes()[0].buttons,
              (QStringList{QStringLiteral("Ano"), QStringLiteral("Ne")}));
    if (answer == Answer::ano) {
      EXPECT_EQ(_window.output_entry()->text(),
                QString::fromStdString(written.string()));
      EXPECT_EQ(_window.dialog_proposals.size(), 1u);
    } else {
      EXPECT_EQ(_window.output_entry()->text(), QStringLiteral("x"));
      ASSERT_EQ(_window.dialog_proposals.size(), 2u);
      EXPECT_EQ(_window.dialog_proposals[1],
                QString::fromStdString(written.string()));
    }
  }
  _window.next_dialog_answers.clear();
}

// ------------------------------------------------------------- playlists

// A window whose dialogs and desktop are stood in for, over the stand-in
// video service.
class DialogWindow : public MainWindow {
 public:
  explicit DialogWindow(std::shared_ptr<test_support::StandInService> service)
      : MainWindow(service) {}

  std::optional<QString> folder_answer;
  std::vector<QString> folder_proposals;
  std::vector<QString> folders_opened;

 protected:
  std::optional<QString> choose_output_file(const QString&) override {
    return std::nullopt;
  }
  std::optional<QString> choose_folder(const QString& folder) override {
    folder_proposals.push_back(folder);
    return folder_answer;
  }
  void open_folder(const QString& folder) override {
    folders_opened.push_back(folder);
  }
};

class Playlist : public GenerateSrt {
 protected:
  void SetUp() override {
    GenerateSrt::SetUp();
    sublimo::Playlist playlist{"PLkurz", "Kurz", {}};
    const char* titles[] = {"První", "Druhé: úvod", "Třetí"};
    for (std::size_t i = 0; i < 3; ++i) {
      playlist.videos.push_back(
          {"video0000" + std::to_string(i + 1) + "xy", titles[i], i + 1, true});
    }
    _service->playlists["PLkurz"] = playlist;
    _folder = _directory / "kurz";
  }

  std::shared_ptr<test_support::StandInService> _service =
      std::make_shared<test_support::StandInService>();
  DialogWindow _list_window{_service};
  fs::path _folder;
  const QString _playlist_url =
      QStringLiteral("https://www.youtube.com/playlist?list=PLkurz");
};

// A playlist's address makes the second field a folder, which
// "Procházet…" picks; a video's address gives the field its name back.
TEST_F(Playlist, AddressSwitchesTheSecondFieldToAFolder) {
  DialogWindow& window = _list_window;
  window.url_entry()->setText(QString::fromStdString(VIDEO_URL));
  window.output_entry()->setText(QStringLiteral("prednaska.srt"));
  window.url_entry()->setText(_playlist_url);
  EXPECT_TRUE(window.folder_mode());
  EXPECT_EQ(window.output_label()->text(), QStringLiteral("Uložit do složky:"));
  EXPECT_EQ(window.output_entry()->text(), QString());

  window.folder_answer = QString::fromStdString(_folder.string());
  window.browse_button()->click();
  ASSERT_EQ(window.folder_proposals.size(), 1u);
  EXPECT_EQ(window.folder_proposals[0], QStandardPaths::writableLocation(
                                            QStandardPaths::DocumentsLocation));
  EXPECT_EQ(window.output_entry()->text(),
            QString::fromStdString(_folder.string()));

  // A video opened from the list is a video's address: the file name.
  window.url_entry()->setText(QStringLiteral(
      "https://www.youtube.com/watch?v=Ab3_De6-Gh9&list=PLkurz"));
  EXPECT_FALSE(window.folder_mode());
  EXPECT_EQ(window.output_label()->text(), QStringLiteral("Uložit jako:"));
  EXPECT_EQ(window.output_entry()->text(), QStringLiteral("prednaska.srt"));
  window.url_entry()->setText(_playlist_url);
  EXPECT_EQ(window.output_entry()->text(),
            QString::fromStdString(_folder.string()));
}

// A short list: the progress bar while it works, its files in the folder,
// and one box at the end whose "Otevřít složku" opens the folder.
TEST_F(Playlist, ShortListWritesItsFilesWithProgress) {
  DialogWindow& window = _list_window;
  window.show();
  window.url_entry()->setText(_playlist_url);
  // An empty folder field: the folder dialog first.
  window.folder_answer = QString::fromStdString(_folder.string());
  fs::create_directories(_folder);
  _service->hold();
  MessageBoxReader reader(Answer::ne, /*open_folder=*/true);
  window.generate_button()->click();
  // The video's progress reaches the window as an event of its own, which
  // may come after the service is already waiting.
  ASSERT_TRUE(process_events_until([&] {
    return _service->waiting() && window.progress_bar()->isVisibleTo(&window) &&
           window.progress_line()->text().startsWith(QStringLiteral("Video "));
  })) << window.progress_line()->text().toStdString();
  EXPECT_TRUE(window.busy());
  EXPECT_EQ(window.generate_button()->text(), QStringLiteral("Zastavit"));
  EXPECT_EQ(window.progress_bar()->maximum(), 3);
  _service->release();
  ASSERT_TRUE(process_events_until([&] {
    return !window.busy() && !reader.boxes().empty() &&
           QApplication::activeModalWidget() == nullptr;
  }));
  ASSERT_EQ(reader.boxes().size(), 1u);
  EXPECT_EQ(reader.boxes()[0].title, QStringLiteral("Hotovo"));
  EXPECT_EQ(reader.boxes()[0].summary.toStdString(),
            "Uloženo 3 z 3 titulků do složky „" + _folder.string() + "“.");
  EXPECT_EQ(
      reader.boxes()[0].buttons,
      (QStringList{QStringLiteral("OK"), QStringLiteral("Otevřít složku")}));
  EXPECT_EQ(window.folders_opened,
            std::vector<QString>{QString::fromStdString(_folder.string())});
  EXPECT_TRUE(fs::exists(_folder / fs::u8path("01 První.srt")));
  EXPECT_TRUE(fs::exists(_folder / fs::u8path("02 Druhé úvod.srt")));
  EXPECT_TRUE(fs::exists(_folder / fs::u8path("03 Třetí.srt")));
  EXPECT_FALSE(window.progress_bar()->isVisibleTo(&window));
  EXPECT_EQ(window.generate_button()->text(), QStringLiteral("Generuj"));
}

// Titles holding a terminal's escapes and a bidi override: the progress
// line and the box's detail show them replaced, never raw.
TEST_F(Playlist, TitlesAreShownWithoutControlsOrOverrides) {
  const std::string hostile =
      "Zlé\x1b]0;x\x07\xC2\x9B\xE2\x80\xAE"
      "abc";
  sublimo::Playlist& playlist = _service->playlists["PLkurz"];
  for (sublimo::PlaylistVideo& video : playlist.videos) video.title = hostile;
  playlist.videos[1].is_playable = false;
  DialogWindow& window = _list_window;
  window.show();
  window.url_entry()->setText(_playlist_url);
  window.output_entry()->setText(QString::fromStdString(_folder.string()));
  _service->hold();
  MessageBoxReader reader;
  window.generate_button()->click();
  ASSERT_TRUE(process_events_until([&] {
    return _service->waiting() &&
           window.progress_line()->text().contains(QStringLiteral("Zlé"));
  }));
  const QString replaced = QString(QChar(0xFFFD));
  const QString shown = QStringLiteral("Zlé") + replaced +
                        QStringLiteral("]0;x") + replaced + replaced +
                        replaced + QStringLiteral("abc");
  EXPECT_TRUE(window.progress_line()->text().endsWith(shown))
      << window.progress_line()->text().toStdString();
  _service->release();
  ASSERT_TRUE(process_events_until([&] {
    return !window.busy() && !reader.boxes().empty() &&
           QApplication::activeModalWidget() == nullptr;
  }));
  ASSERT_EQ(reader.boxes().size(), 1u);
  const QString& detail = reader.boxes()[0].detail;
  EXPECT_TRUE(detail.contains(shown)) << detail.toStdString();
  for (const char16_t unshown : {u'\x1b', u'\x07', u'\x9b', u'\u202e'}) {
    EXPECT_FALSE(detail.contains(QChar(unshown))) << detail.toStdString();
  }
}

// "Zastavit" lets the videos in hand finish and then says it stopped.
TEST_F(Playlist, ZastavitStopsAfterTheVideosInHand) {
  DialogWindow& window = _list_window;
  window.url_entry()->setText(_playlist_url);
  window.output_entry()->setText(QString::fromStdString(_folder.string()));
  _service->hold();
  MessageBoxReader reader;
  window.generate_button()->click();
  ASSERT_TRUE(process_events_until([&] {
    return _service->waiting() && window.progress_bar()->isVisibleTo(&window);
  }));
  window.generate_button()->click();  // "Zastavit"
  EXPECT_FALSE(window.generate_button()->isEnabled());
  EXPECT_EQ(window.progress_line()->text(),
            QStringLiteral("Zastavuji po dokončení rozpracovaných videí…"));
  _service->release();
  ASSERT_TRUE(process_events_until([&] {
    return !window.busy() && !reader.boxes().empty() &&
           QApplication::activeModalWidget() == nullptr;
  }));
  ASSERT_EQ(reader.boxes().size(), 1u);
  EXPECT_TRUE(reader.boxes()[0].summary.endsWith(
      QStringLiteral("Ukládání bylo zastaveno.")))
      << reader.boxes()[0].summary.toStdString();
  EXPECT_LE(files_in(_folder).size(), 2u);
  EXPECT_TRUE(window.generate_button()->isEnabled());
}

// "Zastavit" on a single video abandons the fetch at once: the window is
// ready again, no box comes, no file is written.
TEST_F(Playlist, ZastavitAbandonsASingleVideoAtOnce) {
  DialogWindow& window = _list_window;
  const fs::path output = _directory / "titulky.srt";
  window.url_entry()->setText(QString::fromStdString(VIDEO_URL));
  window.output_entry()->setText(QString::fromStdString(output.string()));
  _service->hold();
  MessageBoxReader reader;
  window.generate_button()->click();
  ASSERT_TRUE(process_events_until([&] { return _service->waiting(); }));
  window.generate_button()->click();  // "Zastavit"
  EXPECT_FALSE(window.busy());
  EXPECT_EQ(window.generate_button()->text(), QStringLiteral("Generuj"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  _service->release();
  ASSERT_TRUE(process_events_until(
      [] { return front_end::GenerationRunner::running_workers() == 0; }));
  QApplication::processEvents();
  EXPECT_TRUE(reader.boxes().empty());
  EXPECT_FALSE(fs::exists(output));
}

}  // namespace

// ------------------------------------------------- the format and language

// Index of the choices in their lists.
constexpr int SRT = 0;
constexpr int WEBVTT = 1;
constexpr int TEXT = 2;
constexpr int CZECH = 0;
constexpr int ENGLISH = 2;

// Both choices are kept beside the folder and come back in the next run;
// what this program does not know comes back as SRT and Czech.
TEST_F(GenerateSrt, ChoicesAreRememberedForTheNextRun) {
  EXPECT_EQ(_window.format_choice()->currentIndex(), SRT);
  EXPECT_EQ(_window.language_choice()->currentIndex(), CZECH);
  EXPECT_EQ(_window.settings().format, front_end::SubtitleFormat::srt);
  EXPECT_EQ(_window.settings().languages.codes(),
            std::vector<std::string>{"cs"});

  _window.format_choice()->setCurrentIndex(WEBVTT);
  _window.language_choice()->setCurrentIndex(ENGLISH);
  {
    ScriptedWindow next_run;
    EXPECT_EQ(next_run.format_choice()->currentText(),
              QStringLiteral("WebVTT (web, Moodle)"));
    EXPECT_EQ(next_run.language_choice()->currentText(),
              QStringLiteral("angličtina"));
    EXPECT_EQ(next_run.settings().format, front_end::SubtitleFormat::vtt);
    EXPECT_EQ(next_run.settings().languages.codes(),
              std::vector<std::string>{"en"});
    EXPECT_EQ(next_run.settings().translation, front_end::Translation::ask);
    next_run.format_choice()->setCurrentIndex(TEXT);
  }
  EXPECT_EQ(ScriptedWindow().format_choice()->currentIndex(), TEXT);

  QSettings().setValue(QStringLiteral("subtitles/format"),
                       QStringLiteral("docx"));
  QSettings().setValue(QStringLiteral("subtitles/language"),
                       QStringLiteral("EN"));
  ScriptedWindow unknown;
  EXPECT_EQ(unknown.format_choice()->currentIndex(), SRT);
  EXPECT_EQ(unknown.language_choice()->currentIndex(), CZECH);
}

// A name typed with one of the three suffixes takes the format's; other
// names are the user's. While the field holds a playlist's folder, the
// file name kept aside follows, not the folder.
TEST_F(GenerateSrt, ChangingTheFormatChangesTheSuffixOfTheName) {
  struct Case {
    const char* name;
    QString typed;
    int from;
    int to;
    QString shown;
  };
  const std::vector<Case> cases = {
      {"SRT to WebVTT", QStringLiteral("Přednáška 3.srt"), SRT, WEBVTT,
       QStringLiteral("Přednáška 3.vtt")},
      {"WebVTT to text", QStringLiteral("/data/kurz.vtt"), WEBVTT, TEXT,
       QStringLiteral("/data/kurz.txt")},
      {"text to SRT", QStringLiteral("kurz.txt"), TEXT, SRT,
       QStringLiteral("kurz.srt")},
      {"a suffix of another kind", QStringLiteral("kurz.mp4"), SRT, WEBVTT,
       QStringLiteral("kurz.mp4")},
      {"no suffix", QStringLiteral("kurz"), SRT, TEXT, QStringLiteral("kurz")},
      {"letters case differs", QStringLiteral("kurz.SRT"), SRT, WEBVTT,
       QStringLiteral("kurz.SRT")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    _window.format_choice()->setCurrentIndex(c.from);
    _window.output_entry()->setText(c.typed);
    _window.format_choice()->setCurrentIndex(c.to);
    EXPECT_EQ(_window.output_entry()->text(), c.shown);
  }

  _window.format_choice()->setCurrentIndex(SRT);
  _window.url_entry()->setText(QString::fromStdString(VIDEO_URL));
  _window.output_entry()->setText(QStringLiteral("prednaska.srt"));
  _window.url_entry()->setText(
      QStringLiteral("https://www.youtube.com/playlist?list=PLkurz"));
  _window.output_entry()->setText(QStringLiteral("/data/kurz.srt"));
  _window.format_choice()->setCurrentIndex(WEBVTT);
  EXPECT_EQ(_window.output_entry()->text(), QStringLiteral("/data/kurz.srt"));
  _window.url_entry()->setText(QString::fromStdString(VIDEO_URL));
  EXPECT_EQ(_window.output_entry()->text(), QStringLiteral("prednaska.vtt"));
}

// The save dialog proposes the video's title with the format's suffix, and
// a name chosen without it gets it in the field.
TEST_F(GenerateSrt, SaveDialogFollowsTheFormat) {
  auto service = std::make_shared<ScriptedService>();
  ScriptedWindow window(service);
  window.retrieval = [this](const std::string&) { return _transcript; };
  window.format_choice()->setCurrentIndex(WEBVTT);
  window.dialog_answer =
      QString::fromStdString((_directory / "notes").string());
  window.url_entry()->setText(QString::fromStdString(VIDEO_URL));
  click_and_wait(window);
  ASSERT_EQ(window.dialog_proposals.size(), 1u);
  EXPECT_TRUE(window.dialog_proposals[0].endsWith(QStringLiteral(".vtt")))
      << window.dialog_proposals[0].toStdString();
  const fs::path written = _directory / "notes.vtt";
  EXPECT_EQ(window.output_entry()->text(),
            QString::fromStdString(written.string()));
}

// The real dialog: its filter and its suffix are the format's.
TEST_F(GenerateSrt, SaveDialogsFilterIsTheFormats) {
  class RealDialogWindow : public MainWindow {
   public:
    std::optional<QString> open_dialog(const QString& proposal) {
      return MainWindow::choose_output_file(proposal);
    }
  };
  struct Case {
    int format;
    QString filter;
    QString suffix;
  };
  for (const Case& c : {
           Case{SRT, QStringLiteral("Titulky SRT (*.srt)"),
                QStringLiteral("srt")},
           Case{WEBVTT, QStringLiteral("Titulky WebVTT (*.vtt)"),
                QStringLiteral("vtt")},
           Case{TEXT, QStringLiteral("Přepis (*.txt)"), QStringLiteral("txt")},
       }) {
    SCOPED_TRACE(c.suffix.toStdString());
    RealDialogWindow window;
    window.format_choice()->setCurrentIndex(c.format);
    QStringList filters;
    QString suffix;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog == nullptr || !dialog->isVisible()) continue;
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        dialog->reject();
      }
    });
    poll.start(10);
    EXPECT_EQ(window.open_dialog(QString::fromStdString(
                  (_directory / ("kurz." + c.suffix.toStdString())).string())),
              std::nullopt);
    EXPECT_EQ(filters, QStringList{c.filter});
    EXPECT_EQ(suffix, c.suffix);
  }
}

// English chosen: the question and the box name English captions; Czech
// chosen, the same video's texts are those Czech has always had.
TEST_F(GenerateSrt, EnglishChosenAsksAboutEnglishCaptions) {
  auto service = std::make_shared<test_support::StandInService>();
  service->description =
      "{\"captionTracks\":[" +
      test_support::caption_track("de", "German", "", true) +
      "],\"translationLanguages\":["
      "{\"languageCode\":\"en\",\"languageName\":{\"simpleText\":"
      "\"English\"}},"
      "{\"languageCode\":\"cs\",\"languageName\":{\"simpleText\":"
      "\"Czech\"}}]}";
  MainWindow window(service);
  window.url_entry()->setText(QString::fromStdString(VIDEO_URL));
  const fs::path output = _directory / "titulky.srt";
  window.output_entry()->setText(QString::fromStdString(output.string()));

  struct Case {
    const char* name;
    int language;
    QString missing;
  };
  for (const Case& c :
       {Case{"English", ENGLISH,
             QStringLiteral("Video nemá anglické titulky.")},
        Case{"Czech", CZECH, QStringLiteral("Video nemá české titulky.")}}) {
    SCOPED_TRACE(c.name);
    window.language_choice()->setCurrentIndex(c.language);
    const auto boxes = click_and_wait(window, Answer::ne);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Titulky"));
    EXPECT_EQ(boxes[0].summary,
              c.missing + QStringLiteral(" Vytvořit je strojovým překladem z "
                                         "jazyka „German“?"));
    EXPECT_EQ(boxes[1].title, QStringLiteral("Chyba"));
    EXPECT_EQ(boxes[1].summary, c.missing);
    EXPECT_FALSE(fs::exists(output));
  }

  window.language_choice()->setCurrentIndex(ENGLISH);
  const auto boxes = click_and_wait(window, Answer::ano);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].title, QStringLiteral("Hotovo"));
  ASSERT_FALSE(service->calls().empty());
  EXPECT_TRUE(service->calls().back().ends_with("&tlang=en"))
      << service->calls().back();
}

// A playlist into a folder as WebVTT and English: each video's English
// track, in files named with the language's code and the format's suffix.
TEST_F(Playlist, ListTakesTheFormatAndTheLanguage) {
  _service->description = test_support::caption_description(
      test_support::caption_track("cs", "Czech") + "," +
      test_support::caption_track("en", "English"));
  DialogWindow& window = _list_window;
  window.format_choice()->setCurrentIndex(WEBVTT);
  window.language_choice()->setCurrentIndex(ENGLISH);
  window.url_entry()->setText(_playlist_url);
  window.output_entry()->setText(QString::fromStdString(_folder.string()));
  const auto boxes = click_and_wait(window);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].summary.toStdString(),
            "Uloženo 3 z 3 titulků do složky „" + _folder.string() + "“.");
  std::size_t english = 0;
  for (const std::string& call : _service->calls()) {
    EXPECT_FALSE(call.starts_with("fetch cs ")) << call;
    if (call.starts_with("fetch en ")) ++english;
  }
  EXPECT_EQ(english, 3u);
  for (const char* name :
       {"01 První.en.vtt", "02 Druhé úvod.en.vtt", "03 Třetí.en.vtt"}) {
    SCOPED_TRACE(name);
    const fs::path file = _folder / fs::u8path(name);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_TRUE(read_file(file).starts_with("WEBVTT")) << read_file(file);
  }
}
