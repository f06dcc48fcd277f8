// The Linux half of the end-to-end test of titulky-cli.exe: serves videos
// with Czech captions and a Czech title on a local HTTPS service (the test
// CA's certificate), runs the Windows build of cli_under_test (titulky-cli
// with its network pointed there) under Wine with several command lines,
// and checks their exit statuses, standard output (UTF-8 paths through a
// pipe) and the files written: Czech names from the command line and from
// titles, CR LF line ends, WebVTT (-f vtt) read by the W3C's parser and
// ffmpeg. The Windows build registers it with CTest.
//
// Usage: cli_end_to_end_host WORK_FOLDER EMULATOR... WINDOWS_PROGRAM

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/child_process.hpp"
#include "tests/sublimo/youtube_fixtures.hpp"
#include "tests/support/files.hpp"
#include "tests/support/subtitle_readers.hpp"
#include "tests/support/support.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::closed_port;
using test_support::from_utf8;
using test_support::names_in;
using test_support::read_file;
using youtube_fixtures::json;

const std::string EXPECTED_SRT =
    "1\r\n00:00:00,000 --> 00:00:02,500\r\nDobrý den\r\n\r\n"
    "2\r\n00:00:02,500 --> 00:00:05,500\r\nVítejte u přednášky\r\n\r\n";
const std::string EXPECTED_VTT =
    "WEBVTT\r\n\r\n00:00:00.000 --> 00:00:02.500\r\nDobrý den\r\n\r\n"
    "00:00:02.500 --> 00:00:05.500\r\nVítejte u přednášky\r\n\r\n";

const std::string HOSTILE_TITLE =
    "\x1b]0;PWNED\x07\x1b[31mRED \xC2\x9B"
    "2J \xE2\x80\xAE"
    "txt";

// Wine reaches the Linux file system through drive Z:.
std::string windows_path(const fs::path& path) {
  return "Z:" + fs::absolute(path).string();
}

// Every watch page has Czech captions; its title is "Přednáška " and the
// id's last character.
void serve(test_support::LocalServer& youtube) {
  youtube.on_get("/watch", [](const httplib::Request& request,
                              httplib::Response& response) {
    const std::string id = request.get_param_value("v");
    // An id ending in "x": a title holding a terminal's escapes.
    const json details = {
        {"videoId", id},
        {"title",
         id.back() == 'x' ? HOSTILE_TITLE : "Přednáška " + id.substr(10)}};
    test_support::send_exactly(
        response,
        youtube_fixtures::watch_page_around(
            youtube_fixtures::page_json(
                {{"playerCaptionsTracklistRenderer",
                  {{"captionTracks",
                    {youtube_fixtures::track("cs", "Čeština", "", false,
                                             id)}}}}}),
            details.dump()),
        "text/html; charset=utf-8");
  });
  youtube.on_get("/api/timedtext", [](const httplib::Request&,
                                      httplib::Response& response) {
    test_support::send_exactly(
        response,
        youtube_fixtures::timed_text(
            {{"Dobrý den", 0, 2.5}, {"Vítejte u přednášky", 2.5, 3}}),
        "text/xml; charset=utf-8");
  });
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

struct Run {
  std::vector<std::string> emulator_and_program;
  fs::path work;

  test_cli::Finished operator()(int port,
                                const std::vector<std::string>& arguments,
                                const std::string& input = {}) const {
    std::vector<std::string> command = emulator_and_program;
    command.push_back(std::to_string(port));
    command.push_back(windows_path(test_support::test_ca_file()));
    command.insert(command.end(), arguments.begin(), arguments.end());
    test_cli::ChildProcess::Options options;
    options.input = input;
    options.folder = work.string();
    // Wine reads the Linux command line in the locale's character set.
    options.environment = {{"LC_ALL", "C.UTF-8"}};
    test_cli::ChildProcess child(command, options);
    return child.finish(std::chrono::seconds(120));
  }
};

std::string described(const test_cli::Finished& finished) {
  return "status " + std::to_string(finished.status) + "; output:\n" +
         finished.output + "\nerror:\n" + finished.error;
}

int check(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: cli_end_to_end_host WORK_FOLDER EMULATOR... PROGRAM\n";
    return 2;
  }
  const fs::path work = fs::absolute(argv[1]);
  fs::remove_all(work);
  fs::create_directories(work);
  const Run run{std::vector<std::string>(argv + 2, argv + argc), work};
  test_support::LocalServer youtube;
  serve(youtube);
  Checks checks;

  // A Czech file name from the command line; the suffix added; CR LF.
  {
    const fs::path folder = work / "jedno";
    fs::create_directories(folder);
    const std::string typed = windows_path(folder) + "/Přednáška č. 3";
    const auto finished =
        run(youtube.port(),
            {"https://www.youtube.com/watch?v=abcdefghij3", "-o", typed});
    checks.expect(finished.status == 0, "one video: " + described(finished));
    checks.expect(finished.output == typed + ".srt\n",
                  "one video: standard output: " + finished.output);
    checks.expect(
        names_in(folder) == std::set<std::string>{"Přednáška č. 3.srt"},
        "one video: not the one file expected");
    checks.expect(
        read_file(folder / from_utf8("Přednáška č. 3.srt")) == EXPECTED_SRT,
        "one video: the file differs");
  }

  // A list: files named by the Czech titles, a bad line, exit 1.
  {
    const fs::path folder = work / "seznam";
    const auto finished =
        run(youtube.port(), {"-i", "-", "-o", windows_path(folder)},
            "# dva díly\r\nhttps://www.youtube.com/watch?v=abcdefghij1\r\n"
            "nic\r\nhttps://youtu.be/abcdefghij2\r\n");
    checks.expect(finished.status == 1, "list: " + described(finished));
    checks.expect(names_in(folder) == std::set<std::string>{"Přednáška 1.srt",
                                                            "Přednáška 2.srt"},
                  "list: not the two files expected");
    for (const char* name : {"Přednáška 1.srt", "Přednáška 2.srt"}) {
      checks.expect(read_file(folder / from_utf8(name)) == EXPECTED_SRT,
                    std::string("list: ") + name + " differs");
    }
    checks.expect(finished.error.find("standardní vstup:3: Neplatná adresa "
                                      "videa! („nic“)") != std::string::npos,
                  "list: the bad line not reported: " + finished.error);
    checks.expect(
        finished.output.find("\\Přednáška 1.srt\n") != std::string::npos,
        "list: standard output: " + finished.output);
  }

  // -f vtt: the suffix compared without regard to case, as Windows does;
  // a name from a title gets ".vtt". Both files read by the W3C's parser
  // and by ffmpeg, CR LF line ends and all.
  {
    const fs::path folder = work / "webvtt";
    fs::create_directories(folder);
    const std::string typed = windows_path(folder) + "/Lekce.VTT";
    auto finished =
        run(youtube.port(), {"-f", "vtt", "-o", typed,
                             "https://www.youtube.com/watch?v=abcdefghij6"});
    checks.expect(finished.status == 0, "-f vtt: " + described(finished));
    checks.expect(finished.output == typed + "\n",
                  "-f vtt: standard output: " + finished.output);
    finished = run(youtube.port(),
                   {"--format=vtt", "-i", "-", "-o", windows_path(folder)},
                   "https://www.youtube.com/watch?v=abcdefghij7\r\n");
    checks.expect(finished.status == 0, "-f vtt list: " + described(finished));
    checks.expect(names_in(folder) ==
                      std::set<std::string>{"Lekce.VTT", "Přednáška 7.vtt"},
                  "-f vtt: not the two files expected");
    std::vector<std::string> files;
    for (const char* name : {"Lekce.VTT", "Přednáška 7.vtt"}) {
      const fs::path file = folder / from_utf8(name);
      checks.expect(read_file(file) == EXPECTED_VTT,
                    std::string("-f vtt: ") + name + " differs");
      checks.expect(test_support::ffmpeg_cue_count(file.string()) == 2,
                    std::string("-f vtt: ffmpeg reads other cues in ") + name);
      files.push_back(file.string());
    }
    checks.expect(test_support::webvtt_cue_counts(files) ==
                      std::vector<std::size_t>{2, 2},
                  "-f vtt: the W3C's parser refuses the files");
  }

  // Names Windows refuses: nothing fetched, exit 2.
  {
    youtube.clear_requests();
    for (const char* name : {"NUL", "con.srt", "a?b"}) {
      const auto finished =
          run(youtube.port(),
              {"https://www.youtube.com/watch?v=abcdefghij4", "-o", name});
      checks.expect(finished.status == 2, std::string("refused ") + name +
                                              ": " + described(finished));
      checks.expect(
          finished.error.find("Windows nedovolují") != std::string::npos,
          std::string("refused ") + name + ": " + finished.error);
    }
    checks.expect(youtube.requests().empty(), "refused: a request was made");
  }

  // A title's escapes never reach standard error; a list that is no text,
  // or larger than 16 MiB, is refused before anything is fetched.
  {
    const fs::path folder = work / "zle";
    const auto finished =
        run(youtube.port(), {"-i", "-", "-o", windows_path(folder), "-v"},
            "https://www.youtube.com/watch?v=abcdefghijx\n");
    checks.expect(finished.status == 0, "escapes: " + described(finished));
    for (const char* forbidden : {"\x1b", "\x07", "\xC2\x9B", "\xE2\x80\xAE"}) {
      checks.expect(
          finished.error.find(forbidden) == std::string::npos,
          "escapes: standard error holds a control: " + finished.error);
    }
    checks.expect(names_in(folder).size() == 1,
                  "escapes: not the one file expected");

    youtube.clear_requests();
    const fs::path binary = work / "obrazek.png";
    std::ofstream(binary, std::ios::binary) << "\x89PNG\r\n\x1a\n";
    const fs::path large = work / "disk.img";
    std::ofstream(large, std::ios::binary)
        << std::string(17 * 1024 * 1024, 'a');
    for (const auto& [list, message] :
         {std::pair{binary, "není text v kódování UTF-8"},
          std::pair{large, "je větší než 16 MiB"}}) {
      const auto refused = run(youtube.port(), {"-i", windows_path(list)});
      checks.expect(refused.status == 2 &&
                        refused.error.find(message) != std::string::npos,
                    "a list refused: " + described(refused));
    }
    checks.expect(youtube.requests().empty(),
                  "a list refused: a request was made");
  }

  // No connection: exit 3.
  {
    const auto finished =
        run(closed_port(), {"https://www.youtube.com/watch?v=abcdefghij5", "-o",
                            windows_path(work / "x")});
    checks.expect(finished.status == 3,
                  "no connection: " + described(finished));
    checks.expect(finished.error.find("Nepodařilo se spojit s YouTube") !=
                      std::string::npos,
                  "no connection: " + finished.error);
  }

  if (checks.ok()) std::cout << "passed\n";
  return checks.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return check(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "cli_end_to_end_host: " << error.what() << "\n";
    return 1;
  }
}
