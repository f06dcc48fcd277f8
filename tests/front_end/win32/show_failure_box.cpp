// A program for the README's pictures of a failure box: the Win32 window,
// as titulky.exe starts it, with a video service that answers with a real
// video's listing (two English tracks, 125 translation languages) and no
// Czech. It presses "Generuj"; the error box stays open until the program
// is ended. With --detail it also presses "Zobrazit podrobnosti" in the
// box, so that the detail box is open.
#include "front_end/win32/windows.hpp"

#include <memory>
#include <string_view>

#include "front_end/generation_runner.hpp"
#include "front_end/win32/handles.hpp"
#include "front_end/win32/main_window.hpp"
#include "tests/front_end/stand_in_service.hpp"

namespace {

// Presses "Zobrazit podrobnosti" once the error box is there.
void CALLBACK press_show_detail(HWND, UINT, UINT_PTR timer, DWORD) {
  const HWND box = FindWindowW(L"#32770", L"Chyba");
  if (box == nullptr) return;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t text[64] = {};
    GetWindowTextW(child, text, 64);
    if (std::wstring_view(text) == L"Zobrazit podrobnosti") {
      KillTimer(nullptr, timer);
      PostMessageW(child, BM_CLICK, 0, 0);
      return;
    }
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int show_command) {
  const front_end::win32::ComApartment com;
  const auto service = std::make_shared<test_support::StandInService>();
  service->description =
      test_support::long_listing_description(/*with_czech=*/false);
  front_end::win32::MainWindow window(service);
  window.show(show_command);
  SetWindowTextW(window.url_entry(),
                 L"https://www.youtube.com/watch?v=Ab3_De6-Gh9");
  SetWindowTextW(window.output_entry(), L"Přednáška č. 3");
  if (std::wstring_view(arguments) == L"--detail") {
    SetTimer(nullptr, 0, 50, &press_show_detail);
  }
  SendMessageW(window.generate_button(), BM_CLICK, 0, 0);
  const int exit_code = window.run_message_loop();
  front_end::GenerationRunner::exit_if_working(exit_code);
  return exit_code;
}
