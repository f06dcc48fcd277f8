// A program for the README's picture of the window at work on a playlist:
// the Qt window, as titulky starts it, over a stand-in video service with a
// course of twelve lectures that stops answering at the seventh, so the
// progress line and bar stay on the screen until the program is ended.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "front_end/generation_runner.hpp"
#include "front_end/qt/main_window.hpp"
#include "front_end/qt/qt_translation.hpp"
#include "tests/front_end/stand_in_service.hpp"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QTranslator qt_czech;
  front_end::install_qt_czech(qt_czech);
  const auto service = std::make_shared<test_support::StandInService>();
  sublimo::Playlist course{"PLkurz", "Úvod do fyziky", {}};
  for (int i = 1; i <= 12; ++i) {
    course.videos.push_back({"lecture" + std::to_string(1000 + i),
                             "Přednáška " + std::to_string(i), 
                             static_cast<std::size_t>(i), true});
  }
  service->playlists["PLkurz"] = course;
  // From the seventh lecture on, the listing waits for ever.
  service->listing = [](const std::string& id) {
    if (id >= "lecture1007") {
      std::mutex never;
      std::condition_variable nothing;
      std::unique_lock lock(never);
      nothing.wait(lock, [] { return false; });
    }
  };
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
