// A program for the README's picture of the window at work on a playlist:
// the Qt window, as titulky starts it, over a stand-in video service with a
// course of twelve lectures that stops answering at the seventh, so the
// progress line and bar stay on the screen until the program is ended.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>

#include <memory>
#include <string>

#include "front_end/generation_runner.hpp"
#include "front_end/qt/main_window.hpp"
#include "front_end/qt/qt_translation.hpp"
#include "tests/front_end/stand_in_service.hpp"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QTranslator qt_czech;
  front_end::install_qt_czech(qt_czech);
  const auto service = test_support::course_that_stops_halfway();
  front_end::MainWindow window(service);
  window.show();
  window.url_entry()->setText(
      QStringLiteral("https://www.youtube.com/playlist?list=PLkurz"));
  window.output_entry()->setText(
      QDir::temp().filePath(QStringLiteral("Úvod do fyziky")));
  window.generate_button()->click();
  const int exit_code = QApplication::exec();
  front_end::GenerationRunner::exit_if_working(exit_code);
  return exit_code;
}
