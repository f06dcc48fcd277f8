// titulky.exe: the program builds the main window and runs its message
// loop until the window is closed.
#include "front_end/win32/windows.hpp"

#include <exception>

#include "front_end/generation_runner.hpp"
#include "front_end/win32/dll_loading.hpp"
#include "front_end/win32/handles.hpp"
#include "front_end/win32/main_window.hpp"
#include "front_end/win32/wide_text.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show_command) {
  int exit_code = 0;
  try {
    // Before anything loads a DLL of its own.
    front_end::win32::load_dlls_from_system32_only();
    front_end::win32::MainWindow window;
    window.show(show_command);
    exit_code = window.run_message_loop();
  } catch (const std::exception& e) {
    MessageBoxW(nullptr, front_end::win32::widen(e.what()).c_str(),
                L"YouTube Titulky do SRT", MB_OK | MB_ICONERROR);
    exit_code = 1;
  }
  // Work abandoned by closing the window may still wait on the network.
  front_end::GenerationRunner::exit_if_working(exit_code);
  return exit_code;
}
