// A program for the README's picture of the Windows window at work on a
// playlist: the Win32 window, as titulky.exe starts it, over a stand-in
// video service with a course of twelve lectures that stops answering at
// the seventh, so the progress line and bar stay on the screen until the
// program is ended.
#include "front_end/win32/windows.hpp"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "front_end/generation_runner.hpp"
#include "front_end/win32/handles.hpp"
#include "front_end/win32/main_window.hpp"
#include "tests/front_end/stand_in_service.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show_command) {
  const front_end::win32::ComApartment com;
  const auto service = test_support::course_that_stops_halfway();
  front_end::win32::MainWindow window(service);
  window.show(show_command);
  SetWindowTextW(window.url_entry(),
                 L"https://www.youtube.com/playlist?list=PLkurz");
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / L"Úvod do fyziky";
  SetWindowTextW(window.output_entry(), folder.native().c_str());
  SendMessageW(window.generate_button(), BM_CLICK, 0, 0);
  const int exit_code = window.run_message_loop();
  front_end::GenerationRunner::exit_if_working(exit_code);
  return exit_code;
}
