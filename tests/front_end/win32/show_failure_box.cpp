// A program for the README's picture of a failure box: the Win32 window, as
// titulky.exe starts it, with a video service that answers with a real
// video's listing (two English tracks, 125 translation languages) and no
// Czech. It presses "Generuj"; the error box stays open until the program
// is ended.
#include "front_end/win32/windows.hpp"

#include <memory>

#include "front_end/generation_runner.hpp"
#include "front_end/win32/handles.hpp"
#include "front_end/win32/main_window.hpp"
#include "tests/front_end/stand_in_service.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show_command) {
  const front_end::win32::ComApartment com;
  const auto service = std::make_shared<test_support::StandInService>();
  service->description =
      test_support::long_listing_description(/*with_czech=*/false);
  front_end::win32::MainWindow window(service);
  window.show(show_command);
  SetWindowTextW(window.url_entry(),
                 L"https://www.youtube.com/watch?v=Ab3_De6-Gh9");
  SetWindowTextW(window.output_entry(), L"Přednáška č. 3");
  SendMessageW(window.generate_button(), BM_CLICK, 0, 0);
  const int exit_code = window.run_message_loop();
  front_end::GenerationRunner::exit_if_working(exit_code);
  return exit_code;
}
