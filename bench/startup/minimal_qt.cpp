// The floor of the Qt start-up measurement: the least a window like the
// Linux titulky's needs (a window with one line edit and one button),
// built in the same build folder with the same flags.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  // Children are destroyed first (declared later) and leave their parent.
  QWidget window;
  window.setWindowTitle(QStringLiteral("Minimal Qt window"));
  QVBoxLayout layout(&window);
  QLineEdit edit;
  QPushButton button(QStringLiteral("OK"));
  layout.addWidget(&edit);
  layout.addWidget(&button);
  window.show();
  return QApplication::exec();
}
