// titulky: the program builds the main window and runs the event loop until
// the window is closed.
#include <QApplication>

#include "front_end/main_window.hpp"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  front_end::MainWindow window;
  window.show();
  return QApplication::exec();
}
