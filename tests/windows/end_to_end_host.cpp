// The Linux half of the end-to-end test of the Windows program: serves a
// video with Czech captions on a local HTTPS server (the test CA's
// certificate), runs fetch_through_action.exe under Wine against it, and
// checks the SRT file the program wrote: its Czech name, its cues, CR LF
// line ends. The Windows build registers it with CTest.
//
// Usage: end_to_end_host WORK_FOLDER EMULATOR... WINDOWS_PROGRAM
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/sublimo/youtube_fixtures.hpp"
#include "tests/support/files.hpp"
#include "tests/support/support.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using namespace std::chrono_literals;

// Wine reaches the Linux file system through drive Z:.
std::string windows_path(const fs::path& path) {
  return "Z:" + fs::absolute(path).string();
}

// Runs `command` and waits for it, at most `limit`; its exit status, or -1
// when it did not exit by itself.
int run_and_wait(const std::vector<std::string>& command,
                 std::chrono::seconds limit) {
  std::vector<char*> argv;
  for (const std::string& arg : command) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) !=
      0) {
    std::cerr << "cannot start " << command[0] << "\n";
    return -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::cerr << "the Windows program did not finish in " << limit.count()
                << " s\n";
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(50ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What the file must hold: the cues of the captions below, every line
// ending in CR LF, as the text-mode file of the Windows program stores it.
const char EXPECTED_SRT[] =
    "1\r\n"
    "00:00:00,000 --> 00:00:04,000\r\n"
    "Dobrý den, vítejte u dalšího dílu.\r\n"
    "\r\n"
    "2\r\n"
    "00:00:04,001 --> 00:00:05,500\r\n"
    "Dnes si ukážeme, jak z videa získat\r\n"
    "titulky a uložit je do souboru.\r\n"
    "\r\n"
    "3\r\n"
    "00:00:06,000 --> 00:00:07,250\r\n"
    "Začínáme & rychle.\r\n"
    "\r\n";

// The video with its Czech captions, on `youtube`.
void serve_video(test_support::LocalServer& youtube) {
  youtube.serve(
      "/watch",
      youtube_fixtures::watch_page(
          {{"captionTracks", {youtube_fixtures::track("cs", "Čeština")}}}));
  youtube.serve(
      "/api/timedtext",
      youtube_fixtures::timed_text(
          {{"Dobrý den, vítejte u dalšího dílu.", 0.0, 4.0},
           {"Dnes si ukážeme, jak z videa získat titulky a uložit je do "
            "souboru.",
            2.5, 3.0},
           {"Začínáme & rychle.", 6.0, 1.25}}),
      "text/xml; charset=utf-8");
}

// The names in `folder`.
std::vector<std::string> listed_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

class Checks {
 public:
  void expect(bool condition, const std::string& what) {
    if (condition) return;
    std::cerr << "FAILED: " << what << "\n";
    _ok = false;
  }
  bool ok() const { return _ok; }

 private:
  bool _ok = true;
};

// Runs the Windows program `command` against `youtube` with the output
// folder `work`; its exit status.
int run_program(std::vector<std::string> command,
                const test_support::LocalServer& youtube,
                const fs::path& work) {
  fs::remove_all(work);
  fs::create_directories(work);
  command.push_back(std::to_string(youtube.port()));
  command.push_back(windows_path(test_support::test_ca_file()));
  command.push_back(windows_path(work));
  return run_and_wait(command, 120s);
}

int check(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: end_to_end_host WORK_FOLDER EMULATOR... PROGRAM\n";
    return 2;
  }
  const fs::path work = argv[1];
  const std::vector<std::string> command(argv + 2, argv + argc);
  Checks checks;

  // Trusted through the test CA: the file is written.
  {
    test_support::LocalServer youtube;
    serve_video(youtube);
    const fs::path folder = work / "trusted";
    const int status = run_program(command, youtube, folder);
    checks.expect(status == 0, "trusted: the Windows program exited with " +
                                   std::to_string(status));
    const auto watch = youtube.requests_for("/watch");
    checks.expect(watch.size() == 1 &&
                      watch[0].query == "v=" + youtube_fixtures::VIDEO_ID,
                  "trusted: expected one watch-page request");
    checks.expect(youtube.requests_for("/api/timedtext").size() == 1,
                  "trusted: expected one timed-text request");
    const std::string name = "Přednáška č. 3.srt";
    const std::vector<std::string> names = listed_names(folder);
    std::string listed;
    for (const std::string& n : names) listed += " '" + n + "'";
    checks.expect(names == std::vector<std::string>{name},
                  "trusted: expected only '" + name + "', found:" + listed);
    if (names == std::vector<std::string>{name}) {
      const std::string bytes = read_file(folder / name);
      checks.expect(bytes == EXPECTED_SRT,
                    "trusted: the file differs; it holds:\n" + bytes);
    }
  }

  // A certificate of an authority Schannel is not told to trust: the error
  // box, no request answered, nothing written.
  {
    test_support::LocalServer youtube(
        test_support::LocalServer::Kind::untrusted_https);
    serve_video(youtube);
    const fs::path folder = work / "untrusted";
    const int status = run_program(command, youtube, folder);
    checks.expect(status == 3,
                  "untrusted: expected the error box, exit 3, "
                  "not " +
                      std::to_string(status));
    checks.expect(youtube.requests().empty(),
                  "untrusted: a request got through");
    checks.expect(fs::is_empty(folder), "untrusted: something was written");
  }

  if (checks.ok()) std::cout << "passed\n";
  return checks.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return check(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "end_to_end_host: " << error.what() << "\n";
    return 1;
  }
}
