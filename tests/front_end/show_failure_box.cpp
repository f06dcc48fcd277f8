// A program for the README's picture of a failure box: the Qt window, as
// titulky starts it, with a video service that answers with a real video's
// listing (two English tracks, 125 translation languages) and no Czech. It
// presses "Generuj"; the error box stays open until the program is ended.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>

#include <memory>

#include "front_end/generation_runner.hpp"
#include "front_end/qt/main_window.hpp"
#include "front_end/qt/qt_translation.hpp"
#include "tests/front_end/stand_in_service.hpp"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QTranslator qt_czech;
  front_end::install_qt_czech(qt_czech);
  const auto service = std::make_shared<test_support::StandInService>();
  service->description =
      test_support::long_listing_description(/*with_czech=*/false);
  front_end::MainWindow window(service);
  window.show();
  window.url_entry()->setText(
      QStringLiteral("https://www.youtube.com/watch?v=Ab3_De6-Gh9"));
  window.output_entry()->setText(QStringLiteral("Přednáška č. 3"));
  window.generate_button()->click();
  const int exit_code = QApplication::exec();
  front_end::GenerationRunner::exit_if_working(exit_code);
  return exit_code;
}
