// A program for the README's picture of the Windows window at work on a
// playlist: the Win32 window, as titulky.exe starts it, over a stand-in
// video service with a course of twelve lectures that stops answering at
// the seventh, so the progress line and bar stay on the screen until the
// program is ended.
#include "front_end/win32/windows.hpp"

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "front_end/generation_runner.hpp"
#include "front_end/win32/handles.hpp"
#include "front_end/win32/main_window.hpp"
#include "tests/front_end/stand_in_service.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show_command) {
  const front_end::win32::ComApartment com;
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
