// A program for the tests: the Win32 window with a video service that never
// answers; it presses "Generuj", closes the window while the work waits,
// and ends the way titulky.exe ends. The test checks that it ends at all,
// shows no box and leaves no file. Argument: the output file name.
#include "front_end/win32/windows.hpp"

#include <cstdlib>
#include <memory>
#include <string_view>

#include "front_end/generation_runner.hpp"
#include "front_end/win32/main_window.hpp"
#include "tests/front_end/stand_in_service.hpp"

namespace {

const front_end::win32::MainWindow* window = nullptr;
const test_support::StandInService* service = nullptr;

void CALLBACK poll(HWND, UINT, UINT_PTR, DWORD) {
  // A message box of this thread: the one thing that must not appear.
  const bool box_shown = !EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND shown, LPARAM) -> BOOL {
        wchar_t name[16] = {};
        GetClassNameW(shown, name, 16);
        return !(IsWindowVisible(shown) &&
                 std::wstring_view(name) == L"#32770");
      },
      0);
  if (box_shown) std::_Exit(3);
  if (window->hwnd() != nullptr && service->waiting()) {
    PostMessageW(window->hwnd(), WM_CLOSE, 0, 0);
  }
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  if (argc != 2) return 2;
  const auto stand_in = std::make_shared<test_support::StandInService>();
  stand_in->hold();  // released never: the network part never ends
  front_end::win32::MainWindow main_window(stand_in);
  window = &main_window;
  service = stand_in.get();
  main_window.show(SW_SHOWNORMAL);
  SetWindowTextW(main_window.url_entry(),
                 L"https://www.youtube.com/watch?v=Ab3_De6-Gh9");
  SetWindowTextW(main_window.output_entry(), argv[1]);
  SendMessageW(main_window.generate_button(), BM_CLICK, 0, 0);
  SetTimer(nullptr, 0, 5, &poll);

  const int exit_code = main_window.run_message_loop();
  front_end::GenerationRunner::exit_if_working(exit_code);
  return exit_code == 0 ? 4 : exit_code;  // the work must still be running
}
