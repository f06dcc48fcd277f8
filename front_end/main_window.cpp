// The main window: its elements and their placement, the video-id scan and
// the generate action.
#include "front_end/main_window.hpp"

#include <algorithm>
#include <exception>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include "front_end/srt_writer.hpp"

namespace front_end {

namespace {

constexpr std::size_t VIDEO_ID_LENGTH = 11;
constexpr std::string_view SRT_SUFFIX = ".srt";

constexpr int WINDOW_WIDTH = 500;
constexpr int WINDOW_HEIGHT = 250;
constexpr int CONTAINER_PADDING = 20;
constexpr int FIELD_WIDTH_IN_CHARACTERS = 50;
// Outer space above and below each element, as in a top-to-bottom packing
// layout: the pads of two neighbours add up (label to field 5 + 5 = 10,
// second field to button 5 + 20 = 25), they never overlap.
constexpr int TEXT_PAD = 5;
constexpr int BUTTON_PAD = 20;

// The message of a thrown object that is not a std::exception.
constexpr const char* UNKNOWN_FAILURE = "unknown failure";

bool is_id_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z') || c == '_' || c == '-';
}

// A line edit whose natural width is a number of average characters, plus
// the frame and margins the style puts around the text.
class CharacterWidthLineEdit final : public QLineEdit {
 public:
  CharacterWidthLineEdit(int width_in_characters, QWidget* parent)
      : QLineEdit(parent), _width_in_characters(width_in_characters) {}

  QSize sizeHint() const override {
    QSize hint = QLineEdit::sizeHint();  // keeps the style's natural height
    // QLineEdit keeps 2 px of its own beside the text on either side.
    constexpr int inner_margin = 2;
    const QMargins text_margins = textMargins();
    const int text_width =
        fontMetrics().averageCharWidth() * _width_in_characters +
        2 * inner_margin + text_margins.left() + text_margins.right();
    QStyleOptionFrame option;
    initStyleOption(&option);
    hint.setWidth(style()
                      ->sizeFromContents(QStyle::CT_LineEdit, &option,
                                         QSize(text_width, hint.height()), this)
                      .width());
    return hint;
  }

 private:
  int _width_in_characters;
};

// Shows the wait cursor for its lifetime, so that every way out of the work
// restores the normal cursor before a message box appears.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// A modal box with one OK button. Its text is shown as plain text, so a
// failure message or a file name holding "<" is shown exactly as it is.
void show_message(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                  const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

// `widget` between outer spaces of `pad` pixels above and below it.
void add_padded(QVBoxLayout* layout, QWidget* widget, int pad, int stretch,
                Qt::Alignment alignment) {
  layout->addSpacing(pad);
  layout->addWidget(widget, stretch, alignment);
  layout->addSpacing(pad);
}

}  // namespace

// A direct scan, equivalent to searching "(?:v=|\/)([0-9A-Za-z_-]{11}).*":
// at each position only one alternative can apply ("v" and "/" differ), the
// trailing ".*" always matches (it may match nothing), so the first match is
// at the leftmost position where "v=" or "/" is followed by 11 id
// characters. Id characters are ASCII, so bytes of multi-byte UTF-8
// sequences never count as one, exactly as in the pattern.
std::optional<std::string> extract_video_id(std::string_view video_url) {
  for (std::size_t i = 0; i < video_url.size(); ++i) {
    std::size_t id_begin = 0;
    if (video_url[i] == '/') {
      id_begin = i + 1;
    } else if (video_url.substr(i).starts_with("v=")) {
      id_begin = i + 2;
    } else {
      continue;
    }
    if (video_url.size() - id_begin < VIDEO_ID_LENGTH) {
      // Later positions leave even fewer characters.
      return std::nullopt;
    }
    const std::string_view id = video_url.substr(id_begin, VIDEO_ID_LENGTH);
    if (std::all_of(id.begin(), id.end(), is_id_character)) {
      return std::string(id);
    }
  }
  return std::nullopt;
}

// Every widget and layout below is handed to a parent when it is made; Qt's
// parent owns and deletes it.
MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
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
  _url_entry = new CharacterWidthLineEdit(FIELD_WIDTH_IN_CHARACTERS, container);
  auto* output_label = new QLabel(QStringLiteral("Uložit jako:"), container);
  _output_entry =
      new CharacterWidthLineEdit(FIELD_WIDTH_IN_CHARACTERS, container);
  _generate_button = new QPushButton(QStringLiteral("Generuj"), container);
  url_label->setTextFormat(Qt::PlainText);
  output_label->setTextFormat(Qt::PlainText);

  // Extra height goes to the two fields' slots in equal shares (equal
  // stretch, equal natural height); AlignVCenter keeps each field at its
  // natural height in the middle of its slot, and without a horizontal
  // alignment it spans the full width. Labels and the button have no
  // stretch, so they keep their natural height.
  add_padded(layout, url_label, TEXT_PAD, 0, Qt::AlignLeft);
  add_padded(layout, _url_entry, TEXT_PAD, 1, Qt::AlignVCenter);
  add_padded(layout, output_label, TEXT_PAD, 0, Qt::AlignLeft);
  add_padded(layout, _output_entry, TEXT_PAD, 1, Qt::AlignVCenter);
  add_padded(layout, _generate_button, BUTTON_PAD, 0, Qt::AlignHCenter);

  connect(_generate_button, &QPushButton::clicked, this,
          &MainWindow::generate_srt);
}

void MainWindow::generate_srt() {
  const std::string video_url = _url_entry->text().toStdString();
  std::string output_filename = _output_entry->text().toStdString();

  const std::optional<std::string> video_id = extract_video_id(video_url);
  if (!video_id) {
    show_message(this, QMessageBox::Critical, QStringLiteral("Chyba"),
                 QStringLiteral("Neplatná adresa videa!"));
    return;
  }

  std::optional<std::string> failure;
  try {
    // Unwinding destroys the guard before a handler runs, so the cursor is
    // back to normal on every path before a box is shown.
    const WaitCursor wait_cursor;
    const std::vector<sublimo::TranscriptEntry> transcript =
        retrieve_transcript(*video_id);
    // Byte-wise on UTF-8: the suffix is ASCII, so its bytes end the text
    // exactly when the last four characters are ".srt".
    if (!output_filename.ends_with(SRT_SUFFIX)) {
      output_filename += SRT_SUFFIX;
    }
    write_srt(transcript, output_filename);
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = UNKNOWN_FAILURE;
  }

  if (failure) {
    show_message(this, QMessageBox::Critical, QStringLiteral("Chyba"),
                 QStringLiteral("Chyba při získávání přepisu: ") +
                     QString::fromStdString(*failure));
    return;
  }
  show_message(this, QMessageBox::Information, QStringLiteral("Hotovo"),
               QStringLiteral("Titulky byly uloženy jako ") +
                   QString::fromStdString(output_filename) +
                   QStringLiteral("."));
}

std::vector<sublimo::TranscriptEntry> MainWindow::retrieve_transcript(
    const std::string& video_id) {
  return sublimo::Sublimo::get_transcript(video_id, {"cs"});
}

}  // namespace front_end
