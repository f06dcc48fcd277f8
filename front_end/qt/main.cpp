// titulky: the program builds the main window and runs the event loop until
// the window is closed.
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QTranslator>
#include <QWindow>

#include "front_end/generation_runner.hpp"
#include "front_end/qt/main_window.hpp"
#include "front_end/qt/qt_translation.hpp"

namespace {

// Looking the icon up in the desktop's icon theme takes a few milliseconds
// of the start: the window gets it once it is on the screen.
class IconWhenExposed final : public QObject {
 public:
  explicit IconWhenExposed(QWindow* window) : QObject(window) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = static_cast<QWindow*>(watched);
    if (event->type() == QEvent::Expose && window->isExposed()) {
      window->removeEventFilter(this);
      QApplication::setWindowIcon(
          QIcon::fromTheme(QStringLiteral(TITULKY_APP_ID)));
    }
    return false;
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // The settings (the save dialog's last folder) are kept under these
  // names: ~/.config/titulky/titulky.conf.
  QApplication::setOrganizationName(QStringLiteral("titulky"));
  QApplication::setApplicationName(QStringLiteral("titulky"));
  // The installed menu entry and icon bear the application id: the desktop
  // ties the window to them by it (on Wayland by this name alone).
  QGuiApplication::setDesktopFileName(QStringLiteral(TITULKY_APP_ID));
  // Without the translation Qt's own texts stay English; nothing else
  // changes.
  QTranslator qt_czech;
  front_end::install_qt_czech(qt_czech);
  front_end::MainWindow window;
  window.show();
  new IconWhenExposed(window.windowHandle());  // owned by the window
  const int exit_code = QApplication::exec();
  // Work abandoned by closing the window may still wait on the network.
  front_end::GenerationRunner::exit_if_working(exit_code);
  return exit_code;
}
