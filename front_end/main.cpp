// titulky: the program builds the main window and runs the event loop.
#include <cstdio>

int main() {
  std::puts("titulky: YouTube Titulky do SRT");
  return 0;
}
