// titulky-cli as a user and a script meet it: command lines run as real
// processes (the tests' build of the program, whose network leads to a
// local HTTPS service), their exit statuses, standard output holding only
// the written paths, standard error's Czech texts, the files on disk, a
// terminal's progress line and question, and Ctrl+C in the middle of a
// list.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/child_process.hpp"
#include "tests/sublimo/youtube_fixtures.hpp"
#include "tests/support/files.hpp"
#include "tests/support/subtitle_readers.hpp"
#include "tests/support/support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_cli::ChildProcess;
using test_cli::Finished;
using test_support::closed_port;
using test_support::from_utf8;
using test_support::names_in;
using test_support::read_file;
using youtube_fixtures::json;

// Each test appends an eleven-character id to this prefix. Every id in `_videos` has exactly
// eleven characters, and ExitStatusOfLists relies on that length.
const std::string WATCH = "https://www.youtube.com/watch?v=";
const std::string PLAYLIST = "https://www.youtube.com/playlist?list=PLkurz";
// The SRT form of the two-cue timed text that /api/timedtext serves untranslated. The fixture's
// second cue, {2.5, 3}, comes out as 2.5 → 5.5, so its third number acts as a duration.
const std::string SRT =
    "1\n00:00:00,000 --> 00:00:02,500\nDobrý den\n\n"
    "2\n00:00:02,500 --> 00:00:05,500\nVítejte u přednášky\n\n";
// The SRT served when the request carries "tlang", which the program uses for a machine
// translation.
const std::string TRANSLATED_SRT =
    "1\n00:00:00,000 --> 00:00:02,500\nPřeloženo strojem\n\n";
// The same two cues as SRT in WebVTT form: a header, no cue numbers, and dots instead of commas in
// the times.
const std::string VTT =
    "WEBVTT\n\n00:00:00.000 --> 00:00:02.500\nDobrý den\n\n"
    "00:00:02.500 --> 00:00:05.500\nVítejte u přednášky\n\n";
// The txt format keeps only the cue texts, one per line.
const std::string TXT = "Dobrý den\nVítejte u přednášky\n";
// These texts are looked for as substrings of standard error, often after a "Chyba: " prefix or a
// "[n/m] id: " progress prefix. They must match the program's wording byte for byte.
const std::string NO_CZECH = "Video nemá české titulky.";
const std::string UNAVAILABLE =
    "Video není dostupné. Zkontrolujte adresu: video možná neexistuje, bylo "
    "odstraněno nebo je soukromé.";
const std::string REFUSED =
    "YouTube teď z tohoto připojení odmítá další požadavky a chce ověřit, že "
    "nejste robot. Zkuste to později.";
const std::string NO_CONNECTION =
    "Nepodařilo se spojit s YouTube. Zkontrolujte připojení k internetu.";

// Splits on '\n' only, so a '\r' stays at a line's end. A last line without a newline is still
// returned, and empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Used where two lanes write concurrently and the order of output lines is not fixed. Repeated
// lines collapse into one.
std::set<std::string> line_set(const std::string& text) {
  const std::vector<std::string> lines = lines_of(text);
  return {lines.begin(), lines.end()};
}

// Bytes below 0x20 other than '\n', plus DEL. A carriage return or ESC therefore counts. Bytes
// from 0x80 up pass, so UTF-8 Czech text is not flagged here.
bool has_control_characters(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\n') || byte == 0x7f;
  });
}

// A video of the local service.
struct Video {
  // Empty for the kinds whose page gives no captions; no test reads a title for them.
  std::string title;
  // too_many: the watch page is answered 429 (Too Many Requests).
  enum class Kind { czech, english_only, unavailable, captcha, too_many } kind;
};

// The local service and a folder to run in. Watch pages wait while the
// gate is closed (the interrupt's tests close it).
class Cli : public ::testing::Test {
 protected:
  // Every id here has eleven characters. Tests may add or replace entries, and change `_playlist`,
  // before they start a child.
  Cli() {
    _videos = {
        {"prednaska1a", {"Přednáška 1", Video::Kind::czech}},
        {"prednaska2b", {"Přednáška 2", Video::Kind::czech}},
        {"anglicky03c", {"Jen anglicky", Video::Kind::english_only}},
        {"nedostupne4", {"", Video::Kind::unavailable}},
        {"robot000005", {"", Video::Kind::captcha}},
        {"limit000006", {"", Video::Kind::too_many}},
    };
    // Six czech videos, "drzeno00001" to "drzeno00006", titled "Držené 1" to "Držené 6". They are
    // used where the gate holds watch pages during an interrupt.
    for (int i = 1; i <= 6; ++i) {
      _videos["drzeno0000" + std::to_string(i)] = {
          "Držené " + std::to_string(i), Video::Kind::czech};
    }
    // The handler runs on the server's threads while the test thread runs the child, and its
    // lookups use the same `_videos` map.
    _youtube.on_get("/watch", [this](const httplib::Request& request,
                                     httplib::Response& response) {
      // A refusal comes at once, whether the gate is open or not.
      const std::string id = request.get_param_value("v");
      const auto video = _videos.find(id);
      // The 429 is sent before the gate, so a too_many video is refused even while other watch
      // pages are held. AnAnswer429StopsAList depends on this ordering.
      if (video != _videos.end() &&
          video->second.kind == Video::Kind::too_many) {
        response.status = 429;
        response.set_content("Too Many Requests", "text/plain");
        return;
      }
      {
        // Waits at most 30 s for the gate to open. After the timeout the page is sent anyway, so a
        // test that never opens the gate delays the response but does not hang it forever.
        std::unique_lock lock(_gate_mutex);
        _gate_changed.wait_for(lock, 30s, [this] { return _gate_open; });
      }
      // An id that is not in `_videos` gets a page without captions, the same page as an
      // unavailable video.
      test_support::send_exactly(response, watch_page(id),
                                 "text/html; charset=utf-8");
    });
    // One timed text for every video; only the presence of "tlang" chooses between the two.
    _youtube.on_get("/api/timedtext", [](const httplib::Request& request,
                                         httplib::Response& response) {
      const bool translated = request.has_param("tlang");
      test_support::send_exactly(
          response,
          translated
              ? youtube_fixtures::timed_text({{"Přeloženo strojem", 0, 2.5}})
              : youtube_fixtures::timed_text(
                    {{"Dobrý den", 0, 2.5}, {"Vítejte u přednášky", 2.5, 3}}),
          "text/xml; charset=utf-8");
    });
    // Only "PLlimit" is refused. Any other list id gets the same page, built from `_playlist`.
    _youtube.on_get("/playlist", [this](const httplib::Request& request,
                                        httplib::Response& response) {
      if (request.get_param_value("list") == "PLlimit") {
        response.status = 429;
        response.set_content("Too Many Requests", "text/plain");
        return;
      }
      json items = json::array();
      // Positions are 1-based. `items.size() + 1` is read before the push, so the first video gets
      // 1 and the second gets 2.
      for (const auto& [id, title] : _playlist) {
        items.push_back(
            youtube_fixtures::playlist_video(id, title, items.size() + 1));
      }
      test_support::send_exactly(
          response,
          youtube_fixtures::playlist_page(
              youtube_fixtures::playlist_data(items, "Kurz")),
          "text/html; charset=utf-8");
    });
  }

  // Builds the watch page for `id`. The `details` JSON carries the title that files are named by,
  // so "Přednáška 1" gives "Přednáška 1.srt".
  std::string watch_page(const std::string& id) const {
    const auto found = _videos.find(id);
    if (found == _videos.end())
      return youtube_fixtures::page_without_captions("");
    const Video& video = found->second;
    const json details = {{"videoId", id}, {"title", video.title}};
    switch (video.kind) {
      // A single Czech track, so no question and no language mark.
      case Video::Kind::czech:
        return youtube_fixtures::watch_page_around(
            youtube_fixtures::page_json(
                {{"playerCaptionsTracklistRenderer",
                  {{"captionTracks",
                    {youtube_fixtures::track("cs", "Čeština", "", false,
                                             id)}}}}}),
            details.dump());
      // An English track plus Czech among the translation languages. This video takes the
      // --translate, --lang and question paths.
      case Video::Kind::english_only:
        return youtube_fixtures::watch_page_around(
            youtube_fixtures::page_json(
                {{"playerCaptionsTracklistRenderer",
                  {{"captionTracks",
                    {youtube_fixtures::track("en", "English", "", true, id)}},
                   {"translationLanguages",
                    {youtube_fixtures::translation_language("cs",
                                                            "Czech")}}}}}),
            details.dump());
      // too_many normally never gets here, because the handler has already answered 429.
      case Video::Kind::unavailable:
      case Video::Kind::too_many:
        return youtube_fixtures::page_without_captions("");
      // The captcha page is what the program reports as a refusal, with status 4 in OneVideo and
      // ExitStatusOfLists.
      case Video::Kind::captcha:
        return youtube_fixtures::page_without_captions(
            youtube_fixtures::CAPTCHA);
    }
    // Reached only by a value outside the enumerators.
    return {};
  }

  // No notify is needed: waiters only wait for the gate to open, and a closed gate makes the next
  // watch request wait.
  void close_gate() {
    const std::lock_guard lock(_gate_mutex);
    _gate_open = false;
  }
  // The flag is set under the lock and the notify follows after the lock is released. A waiter's
  // predicate therefore sees the new value when it wakes.
  void open_gate() {
    {
      const std::lock_guard lock(_gate_mutex);
      _gate_open = true;
    }
    _gate_changed.notify_all();
  }

  // cli_under_test expects PORT and CA_FILE before the program's own arguments. A port of 0 means
  // the local service's port; NoConnection passes another one.
  std::vector<std::string> command(const std::vector<std::string>& arguments,
                                   int port = 0) const {
    std::vector<std::string> command = {
        CLI_UNDER_TEST, std::to_string(port == 0 ? _youtube.port() : port),
        test_support::test_ca_file()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
  }

  // Fills in the temporary folder only when the caller has not chosen a working folder.
  ChildProcess::Options in_folder(ChildProcess::Options options = {}) const {
    if (options.folder.empty()) options.folder = _folder.path().string();
    return options;
  }

  // Starts the child and waits up to finish's default 60 s. On timeout the child is killed and the
  // status is -1.
  Finished cli(const std::vector<std::string>& arguments,
               ChildProcess::Options options = {}, int port = 0) {
    ChildProcess child(command(arguments, port), in_folder(std::move(options)));
    return child.finish();
  }

  // Names are UTF-8 and converted with from_utf8, so Czech names map to the right path.
  fs::path path(const std::string& name) const {
    return _folder.path() / from_utf8(name);
  }

  // Keyed by video id and read by the /watch handler.
  std::map<std::string, Video> _videos;
  // The playlist's videos: ids and titles.
  std::vector<std::pair<std::string, std::string>> _playlist = {
      {"prednaska1a", "Přednáška 1"}, {"prednaska2b", "Přednáška 2"}};
  // Guards `_gate_open` between the test thread and the server's handler threads.
  std::mutex _gate_mutex;
  std::condition_variable _gate_changed;
  // Open by default, so a watch page is held only where a test closes the gate.
  bool _gate_open = true;
  // The children's working folder. check() requires it to contain exactly the files a row names.
  test_support::TempDir _folder;
  // Stops (and joins its threads) before what its handlers use goes.
  test_support::LocalServer _youtube;
};

// What one command line gives.
struct Expected {
  // Compared exactly with the child's exit status. A child killed at the time limit reports -1.
  int status;
  std::string output;                        // standard output, exactly
  std::vector<std::string> error_has;        // texts standard error holds
  std::map<std::string, std::string> files;  // written, with their bytes
  bool requests = true;                      // whether the service was asked
};

// `name` becomes the SCOPED_TRACE label. When `input` is given, it is fed to standard input.
struct Row {
  const char* name;
  std::vector<std::string> arguments;
  Expected expected;
  std::string input = {};
};

// `requests` is the service's count taken after the run. It is checked only when a row says the
// service must not be asked; true demands nothing.
void check(const Row& row, const Finished& finished, const fs::path& folder,
           std::size_t requests) {
  EXPECT_EQ(finished.status, row.expected.status) << finished.error;
  EXPECT_EQ(finished.output, row.expected.output);
  for (const std::string& text : row.expected.error_has) {
    EXPECT_NE(finished.error.find(text), std::string::npos)
        << "standard error lacks: " << text << "\nit holds:\n"
        << finished.error;
  }
  // Standard error of a pipe: plain lines, no control characters.
  EXPECT_FALSE(has_control_characters(finished.error)) << finished.error;
  // Every file in the folder must be listed, so a stray or extra file fails the row as well as a
  // wrong byte.
  std::set<std::string> expected_names;
  for (const auto& [name, bytes] : row.expected.files) {
    expected_names.insert(name);
    EXPECT_EQ(read_file(folder / from_utf8(name)), bytes) << name;
  }
  EXPECT_EQ(names_in(folder), expected_names);
  if (!row.expected.requests) {
    EXPECT_EQ(requests, 0u);
  }
}

TEST_F(Cli, OneVideo) {
  // Statuses here are 0 for written, 1 for a video without the wanted captions, 2 for a bad
  // command line (before any request), and 4 for a refusal. `false` in the fifth field marks rows
  // that must not reach the service.
  const std::vector<Row> rows = {
      {"named by its title in the current folder",
       {WATCH + "prednaska1a"},
       {0,
        "Přednáška 1.srt\n",
        {"Titulky byly uloženy jako Přednáška 1.srt."},
        {{"Přednáška 1.srt", SRT}}}},
      {"named by -o, the suffix added",
       {"-o", "lekce", WATCH + "prednaska1a"},
       {0, "lekce.srt\n", {}, {{"lekce.srt", SRT}}}},
      {"a short address and --output=",
       {"https://youtu.be/prednaska2b", "--output=druhá.srt"},
       {0, "druhá.srt\n", {}, {{"druhá.srt", SRT}}}},
      {"no Czech track: no question off a terminal",
       {WATCH + "anglicky03c", "-o", "x"},
       {1, "", {"Chyba: " + NO_CZECH}, {}}},
      {"--no-translate",
       {WATCH + "anglicky03c", "-o", "x", "--no-translate"},
       {1, "", {"Chyba: " + NO_CZECH}, {}}},
      {"--translate",
       {WATCH + "anglicky03c", "-o", "x", "--translate"},
       {0,
        "x.srt\n",
        {"Titulky (strojový překlad z jazyka English) byly uloženy jako "
         "x.srt."},
        {{"x.srt", TRANSLATED_SRT}}}},
      {"another language first",
       {WATCH + "anglicky03c", "-o", "x", "--lang", "de,en"},
       {0, "x.srt\n", {}, {{"x.srt", SRT}}}},
      {"an unavailable video; -v adds the exact text",
       {WATCH + "nedostupne4", "-v"},
       {1,
        "",
        {"Chyba: " + UNAVAILABLE,
         "\n  Chyba při získávání přepisu: ", "nedostupne4"},
        {}}},
      {"YouTube refuses",
       {WATCH + "robot000005"},
       {4, "", {"Chyba: " + REFUSED}, {}}},
      {"a bare id is no address",
       {"prednaska1a"},
       {2,
        "",
        {"Chyba: Neplatná adresa videa!",
         "https://www.youtube.com/watch?v=prednaska1a"},
        {},
        false}},
      {"a folder for a file name",
       {WATCH + "prednaska1a", "-o", "./"},
       {2, "", {"Chyba: Zadejte název souboru, ne složku."}, {}, false}},
      {"an unknown option",
       {WATCH + "prednaska1a", "--ouptut", "x"},
       {2,
        "",
        {"titulky-cli: neznámá volba „--ouptut“",
         "Nápověda: titulky-cli --help"},
        {},
        false}},
      {"a cookie file that is not there",
       {WATCH + "prednaska1a", "--cookies", "chybí.txt"},
       {2,
        "",
        {"soubor cookies „chybí.txt“ nelze otevřít: No such file or "
         "directory"},
        {},
        false}},
  };
  // Each row starts from an empty folder with the request log cleared, so check() sees only this
  // row's files and requests.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(_folder.path());
    fs::create_directories(_folder.path());
    _youtube.clear_requests();
    const Finished finished = cli(row.arguments);
    check(row, finished, _folder.path(), _youtube.requests().size());
  }
}

// -f names the format, and with it the suffix; a name made from a title
// carries the code of the language written when it is not Czech.
TEST_F(Cli, FormatsAndLanguageMarks) {
  // anglicky03c is listed twice, which later produces two files with the same title.
  _folder.write_file("seznam.txt", WATCH + "anglicky03c\n" + WATCH +
                                       "prednaska1a\n" + WATCH +
                                       "anglicky03c\n");
  const std::vector<Row> rows = {
      {"-f vtt, named by its title",
       {"-f", "vtt", WATCH + "prednaska1a"},
       {0, "Přednáška 1.vtt\n", {}, {{"Přednáška 1.vtt", VTT}}}},
      {"--format=txt and -o, the suffix added",
       {"--format=txt", "-o", "lekce", WATCH + "prednaska1a"},
       {0, "lekce.txt\n", {}, {{"lekce.txt", TXT}}}},
      {"-o with another format's suffix keeps it and adds its own",
       {"-f", "vtt", "-o", "lekce.srt", WATCH + "prednaska1a"},
       {0, "lekce.srt.vtt\n", {}, {{"lekce.srt.vtt", VTT}}}},
      {"an English track, named by its title",
       {"--lang", "de,en", WATCH + "anglicky03c"},
       {0, "Jen anglicky.en.srt\n", {}, {{"Jen anglicky.en.srt", SRT}}}},
      {"a translation into Czech has no mark",
       {"--translate", "-f", "vtt", WATCH + "anglicky03c"},
       {0,
        "Jen anglicky.vtt\n",
        {},
        {{"Jen anglicky.vtt",
          "WEBVTT\n\n00:00:00.000 --> 00:00:02.500\nPřeloženo strojem\n\n"}}}},
      {"a playlist with English wanted first, Czech written",
       {"-q", "-f", "vtt", "--lang", "en,cs", PLAYLIST},
       {0,
        "./01 Přednáška 1.vtt\n./02 Přednáška 2.vtt\n",
        {},
        {{"01 Přednáška 1.vtt", VTT}, {"02 Přednáška 2.vtt", VTT}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the previous row's output but keeps seznam.txt, so each row's folder holds only that
    // file and what it wrote.
    fs::remove_all(_folder.path() / "out");
    for (const auto& entry : fs::directory_iterator(_folder.path())) {
      if (entry.path().filename() != "seznam.txt") fs::remove(entry.path());
    }
    Finished finished = cli(row.arguments);
    // A list's paths come two at a time, in any order.
    std::vector<std::string> output = lines_of(finished.output);
    std::sort(output.begin(), output.end());
    finished.output.clear();
    for (const std::string& line : output) finished.output += line + "\n";
    // seznam.txt is added to a copy of the row, because check() requires every file in the folder
    // to be listed.
    Row expected = row;
    expected.expected.files.emplace("seznam.txt",
                                    read_file(path("seznam.txt")));
    check(expected, finished, _folder.path(), _youtube.requests().size());
  }
  // A list: each file marked by the language written, equal titles
  // numbered before the mark.
  const Finished list = cli(
      {"-q", "-f", "vtt", "--lang", "en,cs", "-i", "seznam.txt", "-o", "out"});
  // With --lang en,cs, anglicky03c is written from English and marked ".en". Its second occurrence
  // is numbered before the mark: "Jen anglicky (2).en.vtt". Přednáška 1 only has Czech, so it has
  // no mark.
  EXPECT_EQ(list.status, 0) << list.error;
  EXPECT_EQ(
      names_in(_folder.path() / "out"),
      (std::set<std::string>{"Jen anglicky.en.vtt", "Jen anglicky (2).en.vtt",
                             "Přednáška 1.vtt"}));
  // Each file is checked by two outside readers. names_in's set order fixes the order of `files`,
  // and every file has two cues.
  std::vector<std::string> files;
  for (const std::string& name : names_in(_folder.path() / "out")) {
    files.push_back((_folder.path() / "out" / from_utf8(name)).string());
    EXPECT_EQ(test_support::ffmpeg_cue_count(files.back()), 2u);
  }
  EXPECT_EQ(test_support::webvtt_cue_counts(files),
            (std::vector<std::size_t>{2, 2, 2}));
}

// Neither text goes to standard error; --help must leave it empty.
TEST_F(Cli, HelpAndVersionGoToStandardOutput) {
  const Finished help = cli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("Použití: titulky-cli")) << help.output;
  EXPECT_EQ(help.error, "");
  const Finished version = cli({"--version"});
  EXPECT_EQ(version.status, 0);
  // TITULKY_VERSION is the build's version string, so the expected line follows it.
  EXPECT_EQ(version.output,
            std::string("titulky-cli ") + TITULKY_VERSION + "\n");
}

// This test does not use check(). Paths are compared as a set, and file contents are read from the
// folder the row implies.
TEST_F(Cli, Playlist) {
  const std::vector<Row> rows = {
      {"into the folder of -o, made when missing",
       {PLAYLIST, "-o", "kurz"},
       {0,
        "",
        {"[1/2] Přednáška 1\n", "[2/2] Přednáška 2\n",
         "Uloženo 2 z 2 titulků do složky „kurz“."},
        {{"kurz", ""}}}},
      {"into the current folder without -o; -q leaves the summary",
       {"-q", PLAYLIST},
       {0,
        "",
        {"Uloženo 2 z 2 titulků do složky „.“."},
        {{"01 Přednáška 1.srt", SRT}, {"02 Přednáška 2.srt", SRT}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(_folder.path());
    fs::create_directories(_folder.path());
    const Finished finished = cli(row.arguments);
    EXPECT_EQ(finished.status, 0) << finished.error;
    EXPECT_FALSE(has_control_characters(finished.error)) << finished.error;
    for (const std::string& text : row.expected.error_has) {
      EXPECT_NE(finished.error.find(text), std::string::npos) << text << "\n"
                                                              << finished.error;
    }
    // Only the second row starts with "-q". That row also writes into the current folder instead
    // of "kurz".
    const bool quiet = row.arguments[0] == "-q";
    // Two at a time: the paths in any order.
    const std::string folder = quiet ? "./" : "kurz/";
    EXPECT_EQ(line_set(finished.output),
              (std::set<std::string>{folder + "01 Přednáška 1.srt",
                                     folder + "02 Přednáška 2.srt"}));
    for (const char* name : {"01 Přednáška 1.srt", "02 Přednáška 2.srt"}) {
      EXPECT_EQ(read_file(path(folder + name)), SRT) << name;
    }
    // -q drops the "[n/m]" progress lines but keeps the summary.
    if (quiet) {
      EXPECT_EQ(finished.error.find("[1/2]"), std::string::npos);
    }
  }
}

// A list file with a comment, a blank line, white space, a bad line, a
// failing video and a playlist's line.
TEST_F(Cli, ListFile) {
  _folder.write_file("seznam.txt",
                     "# Přednášky na tento týden\n"
                     "https://www.youtube.com/watch?v=prednaska1a\r\n"
                     "\n"
                     "   https://youtu.be/prednaska2b   \n"
                     "tohle není adresa\n"
                     "https://www.youtube.com/watch?v=nedostupne4\n"
                     "https://www.youtube.com/playlist?list=PLkurz");
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "with progress");
    fs::remove_all(_folder.path() / "out");
    std::vector<std::string> arguments = {"-i", "seznam.txt", "-o", "out"};
    if (quiet) arguments.push_back("-q");
    const Finished finished = cli(arguments);
    // Status 1: four of five videos are written, one fails, and one line is unusable.
    EXPECT_EQ(finished.status, 1) << finished.error;
    // Standard output: the written paths, nothing else.
    EXPECT_EQ(line_set(finished.output),
              (std::set<std::string>{
                  "out/Přednáška 1.srt", "out/Přednáška 2.srt",
                  "out/Přednáška 1 (2).srt", "out/Přednáška 2 (2).srt"}));
    EXPECT_EQ(
        names_in(_folder.path() / "out"),
        (std::set<std::string>{"Přednáška 1.srt", "Přednáška 2.srt",
                               "Přednáška 1 (2).srt", "Přednáška 2 (2).srt"}));
    const std::vector<std::string> lines = lines_of(finished.error);
    const auto has_line = [&](const std::string& line) {
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(
        has_line("seznam.txt:5: Neplatná adresa videa! („tohle není adresa“)"))
        << finished.error;
    // The unavailable video is third of five, counting only video lines and the playlist's videos.
    EXPECT_TRUE(has_line("[3/5] nedostupne4: " + UNAVAILABLE))
        << finished.error;
    EXPECT_TRUE(has_line("Uloženo 4 z 5 titulků do složky „out“."))
        << finished.error;
    EXPECT_TRUE(has_line("Nepoužité řádky seznamu: 1.")) << finished.error;
    // One line per video as it starts, unless quiet.
    EXPECT_EQ(has_line("[1/5] prednaska1a"), !quiet) << finished.error;
    EXPECT_EQ(has_line("[4/5] Přednáška 1"), !quiet) << finished.error;
    EXPECT_FALSE(has_control_characters(finished.error));
  }
}

// "-i -" reads the list from the child's standard input. --translate answers the question in
// advance, so anglicky03c is written as a translation without a language mark.
TEST_F(Cli, ListOnStandardInput) {
  ChildProcess::Options options;
  options.input =
      "https://www.youtube.com/watch?v=prednaska1a\n"
      "https://www.youtube.com/watch?v=anglicky03c\n";
  const Finished finished = cli({"-i", "-", "--translate"}, options);
  EXPECT_EQ(finished.status, 0) << finished.error;
  EXPECT_EQ(line_set(finished.output),
            (std::set<std::string>{"./Přednáška 1.srt", "./Jen anglicky.srt"}));
  EXPECT_EQ(read_file(path("Jen anglicky.srt")), TRANSLATED_SRT);
  EXPECT_NE(finished.error.find("Uloženo 2 z 2 titulků do složky „.“."),
            std::string::npos)
      << finished.error;
}

// This test checks only statuses, error texts and, where demanded, the lack of requests. Files
// from earlier rows are left in the folder.
TEST_F(Cli, ExitStatusOfLists) {
  const std::vector<Row> rows = {
      {"everything written", {"-i", "-"}, {0, "", {}, {}}, "prednaska1a\n"},
      {"a video without Czech",
       {"-i", "-"},
       {1, "", {NO_CZECH}, {}},
       "prednaska1a\nanglicky03c\n"},
      {"YouTube refuses", {"-i", "-"}, {4, "", {REFUSED}, {}}, "robot000005\n"},
      {"nothing but bad lines",
       {"-i", "-"},
       {1, "", {"standardní vstup:1: Neplatná adresa videa!"}, {}},
       "nic\n"},
      {"an empty list",
       {"-i", "-"},
       {1, "", {"Chyba: Seznam videí je prázdný."}, {}},
       "# nic\n\n"},
      {"a folder that cannot be made",
       {"-i", "-", "-o", "a/b/c"},
       {2, "", {"nelze vytvořit"}, {}, false},
       "prednaska1a\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string input;
    std::istringstream ids(row.input);
    for (std::string id; std::getline(ids, id);) {
      // An eleven-character line is taken as an id and given the watch prefix. Other lines, such
      // as "nic" or "# nic", are passed as they are: "prednaska1a" becomes WATCH + "prednaska1a",
      // while "nic" stays a bad line.
      input += (id.size() == 11 ? WATCH + id : id) + "\n";
    }
    ChildProcess::Options options;
    options.input = input;
    _youtube.clear_requests();
    const Finished finished = cli(row.arguments, options);
    EXPECT_EQ(finished.status, row.expected.status) << finished.error;
    for (const std::string& text : row.expected.error_has) {
      EXPECT_NE(finished.error.find(text), std::string::npos) << text << "\n"
                                                              << finished.error;
    }
    if (!row.expected.requests) {
      EXPECT_TRUE(_youtube.requests().empty());
    }
  }
}

// A 429 answer (Too Many Requests) in the middle of a list stops it as the
// captcha page does: the video in hand finishes, no further one starts,
// the summary says how many remain, status 4. (The gate holds the first
// video until the second has been refused.) A single video answered 429
// keeps its own message and status.
TEST_F(Cli, AnAnswer429StopsAList) {
  // Seven videos, of which the second is refused with 429.
  ChildProcess::Options options;
  for (const char* id :
       {"prednaska1a", "limit000006", "prednaska2b", "drzeno00001",
        "drzeno00002", "drzeno00003", "drzeno00004"}) {
    options.input += WATCH + id + "\n";
  }
  // With the gate closed, the first video's watch page is held. The second, taken by the other
  // lane, is refused at once because the 429 comes before the gate.
  close_gate();
  ChildProcess child(command({"-i", "-"}), in_folder(options));
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Waits until both lanes have asked. The extra 200 ms lets the refusal reach the program before
  // the first video is released.
  while (_youtube.requests_for("/watch").size() < 2 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  std::this_thread::sleep_for(200ms);
  open_gate();
  const Finished list = child.finish();
  EXPECT_EQ(list.status, 4) << list.error;
  // Exactly two watch requests: after the refusal, no further video starts. "zbývá 5 videí" is 7 −
  // 2, for the five never started.
  EXPECT_EQ(_youtube.requests_for("/watch").size(), 2u);
  EXPECT_EQ(names_in(_folder.path()), std::set<std::string>{"Přednáška 1.srt"});
  EXPECT_EQ(list.output, "./Přednáška 1.srt\n");
  EXPECT_NE(list.error.find("[2/7] limit000006: YouTube odpověděl chybou. "
                            "Zkuste to později.\n"),
            std::string::npos)
      << list.error;
  EXPECT_NE(list.error.find("Uloženo 1 z 7 titulků do složky „.“. YouTube "
                            "teď z tohoto připojení odmítá další požadavky a "
                            "chce ověřit, že nejste robot; zbývá 5 videí. "
                            "Zkuste to později."),
            std::string::npos)
      << list.error;

  // Without a list, the same 429 is reported on its own and the status is 1, not the list's 4.
  const Finished single = cli({WATCH + "limit000006"});
  EXPECT_EQ(single.status, 1) << single.error;
  EXPECT_NE(single.error.find("Chyba: YouTube odpověděl chybou. Zkuste to "
                              "později."),
            std::string::npos)
      << single.error;
}

// A list file whose playlist line is answered 429 stops there: no
// further line is read, no video fetched.
TEST_F(Cli, AnAnswer429ToAListsPlaylistStopsTheList) {
  // The 429 answers the first line. The watch line and the second playlist line after it must
  // never be fetched.
  ChildProcess::Options options;
  options.input = "https://www.youtube.com/playlist?list=PLlimit\n" + WATCH +
                  "prednaska1a\n" + PLAYLIST + "\n";
  const Finished list = cli({"-i", "-"}, options);
  EXPECT_EQ(list.status, 4) << list.error;
  // No watch requests and a single playlist request: the list stops at its first line.
  EXPECT_TRUE(_youtube.requests_for("/watch").empty());
  EXPECT_EQ(_youtube.requests_for("/playlist").size(), 1u);
  EXPECT_EQ(names_in(_folder.path()), std::set<std::string>{});
  EXPECT_NE(list.error.find("Nic se neuložilo. Zkuste to později."),
            std::string::npos)
      << list.error;
}

// The port from closed_port is passed in place of the service's, so the connection fails. Status 3
// stands for no connection, both for a single video and for a list.
TEST_F(Cli, NoConnection) {
  const int port = closed_port();
  const Finished single = cli({WATCH + "prednaska1a"}, {}, port);
  EXPECT_EQ(single.status, 3) << single.error;
  EXPECT_NE(single.error.find("Chyba: " + NO_CONNECTION), std::string::npos)
      << single.error;
  EXPECT_EQ(single.output, "");

  ChildProcess::Options options;
  options.input = WATCH + "prednaska1a\n" + WATCH + "prednaska2b\n";
  const Finished list = cli({"-i", "-"}, options, port);
  EXPECT_EQ(list.status, 3) << list.error;
  EXPECT_NE(list.error.find("[1/2] prednaska1a: " + NO_CONNECTION),
            std::string::npos)
      << list.error;
  // Both videos fail, so the summary says nothing was saved and no file appears.
  EXPECT_NE(list.error.find("Chyba: Nic se neuložilo."), std::string::npos)
      << list.error;
  EXPECT_TRUE(names_in(_folder.path()).empty());
}

// On a terminal: the progress line rewrites itself within the width, and
// the translation question is asked there and answered.
TEST_F(Cli, TerminalShowsProgressAndAsks) {
  _folder.write_file("seznam.txt",
                     WATCH + "prednaska1a\n" + WATCH + "anglicky03c\n");
  ChildProcess::Options options;
  // With a terminal, standard input and standard error share the pseudo-terminal, and `error`
  // holds the bytes the program drew there.
  options.terminal = true;
  options.columns = 40;
  // "a" answers the question with yes. It is written into the terminal at start and waits there
  // until the program reads it.
  options.input = "a\n";
  const Finished finished = cli({"-i", "seznam.txt"}, options);
  EXPECT_EQ(finished.status, 0) << finished.error;
  EXPECT_EQ(line_set(finished.output),
            (std::set<std::string>{"./Přednáška 1.srt", "./Jen anglicky.srt"}));
  EXPECT_EQ(read_file(path("Jen anglicky.srt")), TRANSLATED_SRT);
  const std::string& screen = finished.error;
  // The line as drawn: a carriage return, the text padded to 39 columns.
  const std::string first = "[1/2] prednaska1a …";
  EXPECT_NE(screen.find("\r" + first + std::string(39 - 19, ' ')),
            std::string::npos)
      << screen;
  // The progress line is cleared by overwriting it with 39 spaces between two carriage returns.
  EXPECT_NE(screen.find("\r" + std::string(39, ' ') + "\r"), std::string::npos)
      << screen;
  // The question names the video by its title and offers the choice for later videos too. The
  // prompt ends in "[a/N] " with no newline.
  EXPECT_NE(screen.find("Video „Jen anglicky“ nemá české titulky. Vytvořit je "
                        "strojovým překladem (i u dalších videí bez českých "
                        "titulků)? [a/N] "),
            std::string::npos)
      << screen;
}

// A list that is no list is refused before anything is fetched, and read
// only as far as the limits: /dev/zero, a large binary file, one of many
// lines, one that is not UTF-8 text.
TEST_F(Cli, ListsBeyondTheLimitsAreRefused) {
  // 17 MiB is just over the 16 MiB limit. The bytes vary with each index, so the file is not all
  // NUL.
  std::string big(17 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) {
    big[i] = static_cast<char>((i * 2654435761u) >> 13);
  }
  _folder.write_file("disk.img", big);
  std::string lines;
  // Exactly 100,000 comment lines are accepted. One more line, the watch address with no newline,
  // makes 100,001 in prilis.txt, which is refused.
  for (int i = 0; i < 100'000; ++i) lines += "# " + std::to_string(i) + "\n";
  _folder.write_file("plne.txt", lines);
  _folder.write_file("prilis.txt", lines + WATCH + "prednaska1a");
  _folder.write_file("obrazek.png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR");
  // The bytes after "# P" are single high bytes, which are not UTF-8. They sit in a comment, yet
  // the whole list is refused.
  _folder.write_file("latin2.txt", WATCH +
                                       "prednaska1a # P\xF8"
                                       "edn\xE1\x9A"
                                       "ka\n");
  // std::string(1, '\0') holds one NUL, so the NUL reaches the file after the address.
  _folder.write_file("nul.txt", WATCH + "prednaska1a" + std::string(1, '\0'));
  // The tail of each refusal; the rows put the list's name in front of it.
  const std::string beyond_size = "je větší než 16 MiB";
  const std::string beyond_lines = "má víc než 100 000 řádků";
  const std::string no_text = "není text v kódování UTF-8";
  // The program stops reading standard input at the limit: the rest of
  // the test's write finds the pipe closed.
  const auto previous_handler = std::signal(SIGPIPE, SIG_IGN);
  // Every row must end before any request: the list is refused as a whole, not line by line.
  // /dev/zero never ends, so only the size limit stops it.
  const std::vector<Row> rows = {
      {"/dev/zero", {"-i", "/dev/zero"}, {2, "", {beyond_size}, {}, false}},
      {"a large binary file",
       {"-i", "disk.img"},
       {2, "", {"seznam „disk.img“ " + beyond_size}, {}, false}},
      {"the same on standard input",
       {"-i", "-"},
       {2, "", {"seznam na standardním vstupu " + beyond_size}, {}, false},
       big},
      {"100,001 lines",
       {"-i", "prilis.txt"},
       {2, "", {"seznam „prilis.txt“ " + beyond_lines}, {}, false}},
      {"100,000 lines are read (only comments: an empty list)",
       {"-i", "plne.txt"},
       {1, "", {"Seznam videí je prázdný."}, {}, false}},
      {"a small binary file",
       {"-i", "obrazek.png"},
       {2, "", {"seznam „obrazek.png“ " + no_text}, {}, false}},
      {"a list in another encoding",
       {"-i", "latin2.txt"},
       {2, "", {"seznam „latin2.txt“ " + no_text}, {}, false}},
      {"a NUL: no text either",
       {"-i", "nul.txt"},
       {2, "", {"seznam „nul.txt“ " + no_text}, {}, false}},
      {"a list that is not there",
       {"-i", "chybi.txt"},
       {2,
        "",
        {"seznam „chybi.txt“ nelze otevřít: No such file or "
         "directory"},
        {},
        false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    _youtube.clear_requests();
    ChildProcess::Options options;
    options.input = row.input;
    const Finished finished = cli(row.arguments, options);
    EXPECT_EQ(finished.status, row.expected.status) << finished.error;
    // Standard output stays empty, because no path is written for a refused list.
    EXPECT_EQ(finished.output, "");
    for (const std::string& text : row.expected.error_has) {
      EXPECT_NE(finished.error.find(text), std::string::npos) << text << "\n"
                                                              << finished.error;
    }
    EXPECT_TRUE(_youtube.requests().empty());
  }
  // Restores the SIGPIPE disposition the test process had before this test.
  std::signal(SIGPIPE, previous_handler);
}

// The first Ctrl+C while the list is read from a pipe that never ends: the
// reading stops at once, nothing is fetched, status 130.
TEST_F(Cli, InterruptWhileReadingTheList) {
  ChildProcess::Options options;
  options.input = WATCH + "prednaska1a\n";
  // Standard input stays open after the one address, so the list never reaches its end by itself.
  options.input_stays_open = true;
  ChildProcess child(command({"-i", "-"}), in_folder(options));
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Polls the child's SigCgt until it has its own SIGINT handler. Sent earlier, the signal would
  // end the child through the default action instead of through the program.
  while (!child.catches(SIGINT) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(child.catches(SIGINT));
  // Well into the reading: the handler is set just before it starts.
  std::this_thread::sleep_for(200ms);
  const auto sent = std::chrono::steady_clock::now();
  child.signal(SIGINT);
  // The 10 s limit bounds a child that ignores the interrupt. That child would be killed and
  // report -1.
  const Finished finished = child.finish(10s);
  // Within a second as a rule; the bound is generous for a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 5s);
  EXPECT_EQ(finished.status, 130) << finished.error;
  EXPECT_NE(finished.error.find("Přerušeno, nic se neuložilo."),
            std::string::npos)
      << finished.error;
  EXPECT_EQ(finished.output, "");
  // The address already written is never fetched: the interrupt comes before the list is complete.
  EXPECT_TRUE(_youtube.requests().empty());
}

// Titles and list lines holding what a terminal acts on (an OSC that
// retitles it, a colour, the C1 CSI, a bidi override) reach standard error
// replaced, on a pipe and on a terminal, in the progress, the failure
// lines, their detail and the bad list line's echo. The titles come from
// a playlist's page: a list's line gives its videos by their titles.
TEST_F(Cli, ControlsFromOutsideNeverReachStandardError) {
  // An OSC that sets the title ended by BEL, a colour CSI, the two-byte C1 CSI, and a
  // right-to-left override, followed by plain text.
  const std::string hostile =
      "\x1b]0;PWNED\x07\x1b[31mRED \xC2\x9B"
      "2J \xE2\x80\xAE"
      "txt.exe";
  const std::string R = "\xEF\xBF\xBD";
  // Each control becomes one U+FFFD while the printable text around it stays. For example,
  // "\x1b]0;PWNED\x07" is shown as R + "]0;PWNED" + R.
  const std::string shown =
      R + "]0;PWNED" + R + R + "[31mRED " + R + "2J " + R + "txt.exe";
  // Only video a has Czech captions. Video b, run with --no-translate, fails, so one file is
  // written and the status is 1.
  _videos["escape0000a"] = {hostile, Video::Kind::czech};
  _videos["escape0000b"] = {hostile, Video::Kind::english_only};
  _playlist = {{"escape0000a", hostile}, {"escape0000b", hostile}};
  // The second line is not an address, so its echo in the bad-line report has to be cleaned too.
  _folder.write_file("seznam.txt", PLAYLIST + "\n\x1b]0;zlé\x07\n");
  for (const bool terminal : {false, true}) {
    SCOPED_TRACE(terminal ? "a terminal" : "a pipe");
    fs::remove_all(_folder.path() / "out");
    ChildProcess::Options options;
    options.terminal = terminal;
    // 200 columns, so the terminal's progress line is not cut before the title's text.
    options.columns = 200;
    const Finished finished =
        cli({"-i", "seznam.txt", "-o", "out", "--no-translate", "-v"}, options);
    EXPECT_EQ(finished.status, 1) << finished.error;
    EXPECT_EQ(names_in(_folder.path() / "out").size(), 1u);
    // None of the four controls may appear anywhere on standard error, whether on a pipe or on a
    // terminal.
    for (const char* forbidden : {"\x1b", "\x07", "\xC2\x9B", "\xE2\x80\xAE"}) {
      EXPECT_EQ(finished.error.find(forbidden), std::string::npos)
          << finished.error;
    }
    for (const std::string& expected :
         {"[1/2] " + shown, "[2/2] " + shown + ": " + NO_CZECH,
          "seznam.txt:2: Neplatná adresa videa! („" + R + "]0;zlé" + R +
              "“)"}) {
      EXPECT_NE(finished.error.find(expected), std::string::npos)
          << expected << "\n"
          << finished.error;
    }
  }
}

// Ctrl+C in the middle of a list: the videos in hand are finished and
// written whole, no further one is started, and the summary says so.
TEST_F(Cli, InterruptFinishesTheVideosInHand) {
  // Six held videos, all written into "out".
  std::string list;
  for (int i = 1; i <= 6; ++i)
    list += WATCH + "drzeno0000" + std::to_string(i) + "\n";
  _folder.write_file("seznam.txt", list);
  close_gate();
  ChildProcess child(command({"-i", "seznam.txt", "-o", "out"}), in_folder());
  // Both lanes wait for their watch pages.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // The two lanes each hold one watch page. The interrupt comes only once both are waiting, and
  // the ASSERT stops the test if they are not.
  while (_youtube.requests_for("/watch").size() < 2 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(_youtube.requests_for("/watch").size(), 2u);
  child.signal(SIGINT);
  std::this_thread::sleep_for(200ms);
  // The 200 ms lets the interrupt reach the program before the held pages are released.
  open_gate();
  const Finished finished = child.finish();

  EXPECT_EQ(finished.status, 130) << finished.error;
  // Still two watch requests: no third video starts after the interrupt. The two in hand are
  // written whole, with the full SRT.
  EXPECT_EQ(_youtube.requests_for("/watch").size(), 2u);
  const std::set<std::string> names = names_in(_folder.path() / "out");
  EXPECT_EQ(names, (std::set<std::string>{"Držené 1.srt", "Držené 2.srt"}));
  for (const std::string& name : names) {
    EXPECT_EQ(read_file(_folder.path() / "out" / from_utf8(name)), SRT);
  }
  EXPECT_EQ(line_set(finished.output),
            (std::set<std::string>{"out/Držené 1.srt", "out/Držené 2.srt"}));
  EXPECT_NE(finished.error.find("Přerušeno: rozpracovaná videa se dokončí"),
            std::string::npos)
      << finished.error;
  EXPECT_NE(finished.error.find("Uloženo 2 z 6 titulků do složky „out“. "
                                "Ukládání bylo zastaveno."),
            std::string::npos)
      << finished.error;
}

// A single video interrupted while its watch page is held ends with status 130 and no file, not
// with the file.
TEST_F(Cli, InterruptEndsASingleVideoWithoutItsFile) {
  close_gate();
  ChildProcess child(command({WATCH + "drzeno00001"}), in_folder());
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (_youtube.requests_for("/watch").empty() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  child.signal(SIGINT);
  std::this_thread::sleep_for(200ms);
  open_gate();
  const Finished finished = child.finish();
  EXPECT_EQ(finished.status, 130) << finished.error;
  EXPECT_EQ(finished.output, "");
  EXPECT_TRUE(names_in(_folder.path()).empty());
  EXPECT_NE(finished.error.find("Přerušeno, soubor se neuložil."),
            std::string::npos)
      << finished.error;
}

TEST_F(Cli, SecondInterruptEndsAtOnce) {
  close_gate();
  // The options are built in a lambda so in_folder can add the working folder.
  ChildProcess child(command({"-i", "-"}), in_folder([] {
                       ChildProcess::Options options;
                       options.input = WATCH + "drzeno00001\n";
                       return options;
                     }()));
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (_youtube.requests_for("/watch").empty() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  child.signal(SIGINT);
  std::this_thread::sleep_for(200ms);
  child.signal(SIGINT);
  // finish runs before open_gate, so the child has to end while its watch page is still held.
  // Opening the gate afterwards releases the server's waiting handler.
  const Finished finished = child.finish(10s);
  open_gate();
  // 130 passes whether the child exits with status 130 or dies by SIGINT, because finish reports
  // signal N as 128 + N.
  EXPECT_EQ(finished.status, 128 + SIGINT);
  EXPECT_TRUE(names_in(_folder.path()).empty());
}

}  // namespace
