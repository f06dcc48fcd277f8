// A program for the tests: the Qt window with a video service that never
// answers; it presses "Generuj", closes the window while the work waits,
// and ends the way titulky ends. The test measures that it ends at all,
// shows no box and leaves no file.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <memory>

#include "front_end/generation_runner.hpp"
#include "front_end/qt/main_window.hpp"
#include "tests/front_end/stand_in_service.hpp"

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  QApplication application(argc, argv);
  const auto service = std::make_shared<test_support::StandInService>();
  service->hold();  // released never: the network part never ends
  front_end::MainWindow window(service);
  window.show();
  window.url_entry()->setText(
      QStringLiteral("https://www.youtube.com/watch?v=Ab3_De6-Gh9"));
  window.output_entry()->setText(QString::fromLocal8Bit(argv[1]));
  window.generate_button()->click();

  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != nullptr) {
      return QApplication::exit(3);  // a box appeared
    }
    if (service->waiting()) window.close();
  });
  poll.start(5);
  const int exit_code = QApplication::exec();
  front_end::GenerationRunner::exit_if_working(exit_code);
  return exit_code == 0 ? 4 : exit_code;  // the work must still be running
}
