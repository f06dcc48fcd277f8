// titulky: the program builds the main window and runs the event loop until
// the window is closed.
#include <QApplication>

#include "front_end/generation_runner.hpp"
#include "front_end/qt/main_window.hpp"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  front_end::MainWindow window;
  window.show();
  const int exit_code = QApplication::exec();
  // Work abandoned by closing the window may still wait on the network.
  front_end::GenerationRunner::exit_if_working(exit_code);
  return exit_code;
}
