// Tests of the toolkit-free action: the video id, the file name's suffix,
// the boxes for each outcome (machine translation included; a Czech
// summary and the exact failure text per kind of failure) with the video
// service stood in for, and the worker that runs the steps.
#include "front_end/generate_action.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "front_end/generation_runner.hpp"
#include "front_end/srt_writer.hpp"
#include "tests/front_end/stand_in_service.hpp"
// The platform failures the library lets through, made here as it makes
// them.
#include "http/session.hpp"
#include "text/number.hpp"
#include "youtube/timed_text.hpp"

namespace {

namespace fs = std::filesystem;
using front_end::BoxKind;
using front_end::extract_video_id;
using front_end::Generation;
using front_end::MessageBox;
using sublimo::TranscriptEntry;
using test_support::caption_description;
using test_support::caption_track;
using test_support::StandInService;

// ---------------------------------------------------------------- video id

struct VideoIdCase {
  const char* name;
  std::string video_url;
  std::optional<std::string> expected;
};

TEST(ExtractVideoId, FindsTheFirstMatchOfThePattern) {
  const std::string site = "https://www.youtube.com";
  const std::vector<VideoIdCase> cases = {
      {"watch", site + "/watch?v=Ab3_De6-Gh9", "Ab3_De6-Gh9"},
      {"watch with time", site + "/watch?v=Ab3_De6-Gh9&t=42s", "Ab3_De6-Gh9"},
      {"v after another key", site + "/watch?feature=share&v=Ab3_De6-Gh9",
       "Ab3_De6-Gh9"},
      {"short address", "https://youtu.be/Ab3_De6-Gh9", "Ab3_De6-Gh9"},
      {"short address with query", "https://youtu.be/Ab3_De6-Gh9?si=xyz",
       "Ab3_De6-Gh9"},
      {"embed", site + "/embed/Ab3_De6-Gh9?start=10", "Ab3_De6-Gh9"},
      {"shorts", site + "/shorts/Ab3_De6-Gh9", "Ab3_De6-Gh9"},
      {"first 11 of a longer run", site + "/watch?v=Ab3_De6-Gh9XYZ",
       "Ab3_De6-Gh9"},
      {"earlier path segment wins",
       site + "/shared-clips-one/watch?v=Ab3_De6-Gh9", "shared-clip"},
      {"v= ending another key", site + "/watch?rev=Xy1Xy1Xy1Xy1&v=Ab3_De6-Gh9",
       "Xy1Xy1Xy1Xy"},
      {"host of 11 id characters", "https://abcdefghijk.example/x",
       "abcdefghijk"},
      {"failed candidate, later match", site + "/watch?v=short&v=Ab3_De6-Gh9",
       "Ab3_De6-Gh9"},
      {"v= and 11 characters alone", "v=Ab3_De6-Gh9", "Ab3_De6-Gh9"},
      {"slash and 11 characters alone", "/Ab3_De6-Gh9", "Ab3_De6-Gh9"},
      {"upper-case V", site + "/watch?V=Ab3_De6-Gh9", std::nullopt},
      {"only 7 id characters", site + "/watch?v=Ab3_De6", std::nullopt},
      {"non-ASCII letter", site + "/watch?v=Ab3_De6-Gh\u00e9x", std::nullopt},
      {"10 characters at the end", "/Ab3_De6-Gh", std::nullopt},
      {"bare id", "Ab3_De6-Gh9", std::nullopt},
      {"leading space", " v=Ab3_De6-Gh9", "Ab3_De6-Gh9"},
      {"space after the slash", "https://youtu.be/ Ab3_De6-Gh9", std::nullopt},
      {"line feed after the id", "/Ab3_De6-Gh9\nx", "Ab3_De6-Gh9"},
      {"empty", "", std::nullopt},
  };
  for (const VideoIdCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extract_video_id(c.video_url), c.expected);
  }
}

// ------------------------------------------------------------ the action

const std::string VIDEO_URL = "https://www.youtube.com/watch?v=Ab3_De6-Gh9";
const std::string ERROR_PREFIX = "Chyba při získávání přepisu: ";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Action : public ::testing::Test {
 protected:
  void SetUp() override {
    _directory =
        fs::temp_directory_path() /
        ("titulky-action-" +
         std::string(
             ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(_directory);
    fs::create_directories(_directory);
    _output = (_directory / "titulky").string();
  }
  void TearDown() override { fs::remove_all(_directory); }

  Generation start(const std::string& video_url = VIDEO_URL) {
    auto started = Generation::start(_service, video_url, _output);
    EXPECT_TRUE(std::holds_alternative<Generation>(started));
    return std::get<Generation>(std::move(started));
  }

  // What write_srt puts into a file for `transcript`.
  std::string srt_of(const std::vector<TranscriptEntry>& transcript) {
    const fs::path reference = _directory / "reference.srt";
    front_end::write_srt(transcript, reference.string());
    std::string contents = read_file(reference);
    fs::remove(reference);
    return contents;
  }

  // The error box of a video without Czech captions: the short answer, and
  // the whole listing behind it.
  static MessageBox no_czech_box(const std::string& description) {
    const auto catalogue = sublimo::TranscriptList::build(
        nullptr, "Ab3_De6-Gh9", nlohmann::json::parse(description));
    try {
      catalogue.find_transcript({"cs"});
    } catch (const sublimo::NoTranscriptFound& e) {
      return {BoxKind::error, "Chyba", "Video nemá české titulky.",
              ERROR_PREFIX + e.what()};
    }
    ADD_FAILURE() << "the catalogue has a Czech track";
    return {BoxKind::error, {}, {}};
  }

  std::shared_ptr<StandInService> _service = std::make_shared<StandInService>();
  fs::path _directory;
  std::string _output;
};

TEST_F(Action, AddressWithoutIdGivesTheErrorBoxAndAsksNothing) {
  for (const std::string address : {"Ab3_De6-Gh9", "", "https://x/watch?V=1"}) {
    SCOPED_TRACE(address);
    const auto started = Generation::start(_service, address, _output);
    ASSERT_TRUE(std::holds_alternative<MessageBox>(started));
    EXPECT_EQ(std::get<MessageBox>(started),
              (MessageBox{BoxKind::error, "Chyba", "Neplatná adresa videa!"}));
  }
  EXPECT_TRUE(_service->calls().empty());
}

// What the action makes of a file name before any request: the file it
// writes, the request for a name, or the box for a name Windows refuses
// (on Windows; elsewhere those are ordinary names).
TEST_F(Action, FileNamesBeforeAnyRequest) {
  const auto outcome = [this](const std::string& typed) -> std::string {
    const auto started = Generation::start(_service, VIDEO_URL, typed);
    if (const auto* box = std::get_if<MessageBox>(&started)) {
      EXPECT_EQ(box->title, "Chyba");
      return "box: " + box->summary;
    }
    if (const auto* needed = std::get_if<front_end::FileNameNeeded>(&started)) {
      return "dialog: " + needed->proposal;
    }
    return "file: " + std::get<Generation>(started).output_filename();
  };
  const auto refused = [](const std::string& name) {
#ifdef _WIN32
    return "box: Název souboru „" + name + "“ Windows nedovolují. Zvolte jiný.";
#else
    return "file: " + name + (name.ends_with(".srt") ? "" : ".srt");
#endif
  };
  struct Case {
    const char* typed;
    std::string expected;
  };
  const Case cases[] = {
      {"", "dialog: Ab3_De6-Gh9.srt"},
      {"   ", "dialog: Ab3_De6-Gh9.srt"},
      {"NUL", refused("NUL")},
      {"nul.txt", refused("nul.txt")},
      {"Com1.srt", refused("Com1.srt")},
      {"LPT9", refused("LPT9")},
      {"a?b", refused("a?b")},
      {"a:b", refused("a:b")},
      {"konec.", refused("konec.")},
      {"konec ", refused("konec ")},
      {"C:\\Users\\x\\a.srt", "file: C:\\Users\\x\\a.srt"},
      {"Přednáška č. 3", "file: Přednáška č. 3.srt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed: '") + c.typed + "'");
    EXPECT_EQ(outcome(c.typed), c.expected);
  }
#ifdef _WIN32
  // The box names the last part of the path, as typed.
  EXPECT_EQ(outcome("C:\\Users\\x\\con"),
            "box: Název souboru „con“ Windows nedovolují. Zvolte jiný.");
#endif
  EXPECT_TRUE(_service->calls().empty());
}

TEST_F(Action, SettlesTheSuffix) {
  struct SuffixCase {
    const char* typed;
    const char* settled;
  };
  for (const SuffixCase& c : std::vector<SuffixCase>{
           {"titulky", "titulky.srt"},
           {"titulky.srt", "titulky.srt"},
           {"titulky.SRT", "titulky.SRT.srt"},
           {"titulky.srt ", "titulky.srt .srt"},
           {"", ".srt"},
           {"titulky_čeština", "titulky_čeština.srt"},
       }) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(front_end::with_srt_suffix(c.typed), c.settled);
  }
}

TEST_F(Action, CzechTrackIsWrittenWithoutAQuestion) {
  _service->description = caption_description(
      caption_track("en", "English", "", true) + "," +
      caption_track("cs", "Czech (auto-generated)", "asr", true));
  Generation generation = start();
  EXPECT_EQ(generation.retrieve(),
            (MessageBox{BoxKind::information, "Hotovo",
                        "Titulky byly uloženy jako " + _output + ".srt.", "",
                        _output + ".srt"}));
  EXPECT_EQ(read_file(_output + ".srt"), srt_of(_service->entries));
  EXPECT_EQ(_service->calls(),
            (std::vector<std::string>{
                "list Ab3_De6-Gh9",
                "fetch cs https://www.youtube.com/api/timedtext?v=Ab3_De6-Gh9"
                "&lang=cs"}));
}

// No Czech track: the question names the source track, the first
// translatable manually created one, else the first translatable generated
// one; "Ano" writes the translation, "Ne" gives today's error box.
TEST_F(Action, NoCzechTrackAsksForAMachineTranslation) {
  struct TranslationCase {
    const char* name;
    std::string tracks;
    std::string source_name;
    std::string source_code;
  };
  const std::vector<TranslationCase> cases = {
      {"translatable manual track",
       caption_track("de", "German (auto-generated)", "asr", true) + "," +
           caption_track("fr", "French") + "," +
           caption_track("en", "English", "", true),
       "English", "en"},
      {"only a generated track",
       caption_track("en", "English (auto-generated)", "asr", true),
       "English (auto-generated)", "en"},
  };
  for (const TranslationCase& c : cases) {
    for (const bool yes : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (yes ? ", Ano" : ", Ne"));
      _service = std::make_shared<StandInService>();
      _service->description = caption_description(c.tracks);
      _service->entries = {{"Dobrý den", 1.0, 2.0}};
      Generation generation = start();

      EXPECT_EQ(generation.retrieve(),
                (MessageBox{BoxKind::question, "Titulky",
                            "Video nemá české titulky. Vytvořit je strojovým "
                            "překladem z jazyka „" +
                                c.source_name + "“?"}));
      EXPECT_FALSE(fs::exists(_output + ".srt"));
      if (yes) {
        EXPECT_EQ(
            generation.translate(),
            (MessageBox{BoxKind::information, "Hotovo",
                        "Titulky (strojový překlad z jazyka " + c.source_name +
                            ") byly uloženy jako " + _output + ".srt.",
                        "", _output + ".srt"}));
        EXPECT_EQ(read_file(_output + ".srt"), srt_of(_service->entries));
        // One listing; the translated track of the source, in Czech.
        EXPECT_EQ(_service->calls(),
                  (std::vector<std::string>{
                      "list Ab3_De6-Gh9",
                      "fetch cs https://www.youtube.com/api/timedtext?"
                      "v=Ab3_De6-Gh9&lang=" +
                          c.source_code + "&tlang=cs"}));
        fs::remove(_output + ".srt");
      } else {
        EXPECT_EQ(generation.decline(), no_czech_box(_service->description));
        EXPECT_EQ(_service->calls(),
                  std::vector<std::string>{"list Ab3_De6-Gh9"});
        EXPECT_FALSE(fs::exists(_output + ".srt"));
      }
    }
  }
}

TEST_F(Action, NothingToTranslateGivesTodaysErrorWithoutAQuestion) {
  // Translatable tracks exist only where the description offers Czech.
  const std::vector<std::string> descriptions = {
      caption_description(caption_track("en", "English") + "," +
                          caption_track("de", "German", "asr")),
      "{\"captionTracks\":[" + caption_track("en", "English", "", true) +
          "],\"translationLanguages\":[{\"languageCode\":\"de\","
          "\"languageName\":{\"simpleText\":\"German\"}}]}",
      caption_description(""),
  };
  for (const std::string& description : descriptions) {
    SCOPED_TRACE(description);
    _service->description = description;
    EXPECT_EQ(start().retrieve(), no_czech_box(description));
    EXPECT_FALSE(fs::exists(_output + ".srt"));
  }
}

// The failure `fail` throws, caught.
template <typename Fail>
std::exception_ptr thrown_by(Fail fail) {
  try {
    fail();
  } catch (...) {
    return std::current_exception();
  }
  ADD_FAILURE() << "nothing was thrown";
  return nullptr;
}

// The box's detail: today's text, the prefix and the failure's own text.
std::string detail_of(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return ERROR_PREFIX + e.what();
  } catch (...) {
    return ERROR_PREFIX + "unknown failure";
  }
}

// Each kind of failure gives the error box with its own Czech summary and,
// as the detail, exactly the text the box showed before summaries.
TEST_F(Action, FailuresGiveTheirSummaryAndTheirTextAsTheDetail) {
  struct FailureCase {
    const char* name;
    std::exception_ptr failure;
    std::string summary;
  };
  const std::string id = "Ab3_De6-Gh9";
  const std::string no_czech = "Video nemá české titulky.";
  const std::string no_captions = "Video nemá žádné titulky.";
  const std::string unavailable =
      "Video není dostupné. Zkontrolujte adresu: video možná neexistuje, "
      "bylo odstraněno nebo je soukromé.";
  const std::string youtube_error =
      "YouTube odpověděl chybou. Zkuste to později.";
  const std::string unreadable =
      "YouTube poslal odpověď, které program nerozumí. Možná změnil své "
      "stránky.";
  const std::string unexpected =
      "Při získávání titulků nastala neočekávaná chyba.";
  const auto failure = [](auto thrown) {
    return std::make_exception_ptr(std::move(thrown));
  };
  const std::vector<FailureCase> cases = {
      {"no Czech track",
       failure(sublimo::NoTranscriptFound(id, {"cs"}, "For this video …")),
       no_czech},
      {"captions disabled", failure(sublimo::TranscriptsDisabled(id)),
       no_captions},
      {"no transcript available", failure(sublimo::NoTranscriptAvailable(id)),
       no_captions},
      {"video unavailable", failure(sublimo::VideoUnavailable(id)),
       unavailable},
      {"invalid video id", failure(sublimo::InvalidVideoId(id)), unavailable},
      {"too many requests", failure(sublimo::TooManyRequests(id)),
       "YouTube teď z tohoto připojení odmítá další požadavky a chce "
       "ověřit, že nejste robot. Zkuste to později."},
      {"captions withheld",
       failure(sublimo::TranscriptWithheld(id, "empty document")),
       "YouTube teď titulky tohoto videa programům nevydává. Zkuste to "
       "později."},
      {"request failed",
       failure(sublimo::YouTubeRequestFailed(
           id, std::runtime_error("500 Server Error: Internal Server Error "
                                  "for url: https://www.youtube.com/watch"))),
       youtube_error},
      {"consent cookie", failure(sublimo::FailedToCreateConsentCookie(id)),
       youtube_error},
      {"another member of the family",
       failure(sublimo::TranslationLanguageNotAvailable(id)), youtube_error},
      {"transport",
       failure(sublimo::detail::TransportError(
           "cannot get https://www.youtube.com/watch?v=Ab3_De6-Gh9: Couldn't "
           "resolve host name")),
       "Nepodařilo se spojit s YouTube. Zkontrolujte připojení k internetu."},
      {"malformed JSON", thrown_by([] {
         [[maybe_unused]] const auto page =
             nlohmann::json::parse("{\"captionTracks\":");
       }),
       unreadable},
      {"JSON without a member", thrown_by([] {
         [[maybe_unused]] const auto tracks =
             nlohmann::json::parse("{}").at("captionTracks");
       }),
       unreadable},
      {"malformed XML", thrown_by([] {
         (void)sublimo::detail::TranscriptParser().parse("<transcript><text>");
       }),
       unreadable},
      {"XML without a start", thrown_by([] {
         (void)sublimo::detail::TranscriptParser().parse(
             "<transcript><text dur=\"1\">x</text></transcript>");
       }),
       unreadable},
      {"not a number",
       thrown_by([] { (void)sublimo::detail::read_double("1,5"); }),
       unreadable},
      {"another platform failure",
       failure(std::runtime_error("cannot create a curl handle")), unexpected},
      {"a file-system failure outside writing",
       failure(std::system_error(EIO, std::generic_category(), "cannot read")),
       unexpected},
      {"not a std::exception", failure(42), unexpected},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    _service->fetching =
        [&](const sublimo::Transcript&) -> std::vector<TranscriptEntry> {
      std::rethrow_exception(c.failure);
    };
    const MessageBox box = start().retrieve();
    EXPECT_EQ(box, (MessageBox{BoxKind::error, "Chyba", c.summary,
                               detail_of(c.failure)}));
    EXPECT_FALSE(fs::exists(_output + ".srt"));
  }
  // The same after "Ano": the translation's failures.
  _service->description =
      caption_description(caption_track("en", "English", "", true));
  _service->fetching =
      [](const sublimo::Transcript&) -> std::vector<TranscriptEntry> {
    throw sublimo::TooManyRequests("Ab3_De6-Gh9");
  };
  Generation generation = start();
  ASSERT_EQ(generation.retrieve().kind, BoxKind::question);
  const MessageBox box = generation.translate();
  EXPECT_EQ(box.summary,
            "YouTube teď z tohoto připojení odmítá další požadavky a chce "
            "ověřit, že nejste robot. Zkuste to později.");
  EXPECT_EQ(box.detail,
            ERROR_PREFIX + sublimo::TooManyRequests("Ab3_De6-Gh9").what());
}

// The file is written after the retrieval: its failures name the file,
// the detail is the writer's own text.
TEST_F(Action, WriteFailuresNameTheFile) {
  // A folder that does not exist: retrieved first, then write_srt fails.
  const std::string missing = (_directory / "chybi" / "titulky").string();
  const std::exception_ptr cannot_open =
      thrown_by([&] { front_end::write_srt({}, missing + ".srt"); });
  auto started = Generation::start(_service, VIDEO_URL, missing);
  EXPECT_EQ(std::get<Generation>(started).retrieve(),
            (MessageBox{BoxKind::error, "Chyba",
                        "Titulky se nepodařilo uložit do souboru „" + missing +
                            ".srt“.",
                        detail_of(cannot_open)}));
  EXPECT_FALSE(fs::exists(_directory / "chybi"));
  EXPECT_EQ(_service->calls().size(), 2u);

  // A disk that fills up while the cues are written.
  Generation full = start();
  const std::exception_ptr no_space = std::make_exception_ptr(std::system_error(
      ENOSPC, std::generic_category(), "cannot write file " + _output));
  full.set_writer([&](const std::vector<TranscriptEntry>&, const std::string&) {
    std::rethrow_exception(no_space);
  });
  EXPECT_EQ(full.retrieve(),
            (MessageBox{BoxKind::error, "Chyba",
                        "Titulky se nepodařilo uložit do souboru „" + _output +
                            ".srt“.",
                        detail_of(no_space)}));

  // A time in the document that is not a number SRT can hold: the answer
  // was not understood, and no file is written.
  _service->entries = {{"První", 0.0, 1.0}, {"Druhý", NAN, 1.0}};
  const std::exception_ptr not_finite = thrown_by([&] {
    front_end::write_srt(_service->entries, (_directory / "x.srt").string());
  });
  EXPECT_EQ(start().retrieve(),
            (MessageBox{BoxKind::error, "Chyba",
                        "YouTube poslal odpověď, které program nerozumí. "
                        "Možná změnil své stránky.",
                        detail_of(not_finite)}));
  EXPECT_FALSE(fs::exists(_output + ".srt"));
}

// ------------------------------------------------------------- the worker

// Boxes delivered by a runner, waited for from the test's thread.
class Deliveries {
 public:
  front_end::GenerationRunner::Deliver deliver() {
    return [this](MessageBox box) {
      {
        const std::lock_guard lock(_mutex);
        _boxes.push_back(std::move(box));
      }
      _arrived.notify_all();
    };
  }
  std::optional<MessageBox> next() {
    std::unique_lock lock(_mutex);
    if (!_arrived.wait_for(lock, std::chrono::seconds(30),
                           [this] { return _taken < _boxes.size(); })) {
      return std::nullopt;
    }
    return _boxes[_taken++];
  }
  std::size_t count() {
    const std::lock_guard lock(_mutex);
    return _boxes.size();
  }

 private:
  std::mutex _mutex;
  std::condition_variable _arrived;
  std::vector<MessageBox> _boxes;
  std::size_t _taken = 0;
};

void wait_for_workers_to_end() {
  for (int i = 0; i < 3000 && front_end::GenerationRunner::running_workers();
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(front_end::GenerationRunner::running_workers(), 0);
}

TEST_F(Action, RunnerDeliversEachStepsBox) {
  _service->description =
      caption_description(caption_track("en", "English", "", true));
  Deliveries deliveries;
  front_end::GenerationRunner runner(deliveries.deliver());
  runner.retrieve(start());
  const auto question = deliveries.next();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->kind, BoxKind::question);
  runner.translate();
  const auto done = deliveries.next();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->title, "Hotovo");
  EXPECT_EQ(runner.decline(), no_czech_box(_service->description));
  wait_for_workers_to_end();
  EXPECT_EQ(deliveries.count(), 2u);
}

TEST_F(Action,
       WorkerThatCannotHandOverItsBoxEndsTheWorkWithoutEndingTheProcess) {
  _service->description = caption_description(caption_track("cs", "Czech"));
  // The first hand-over fails as it would when memory runs out; the second
  // brings the box that says the work ended.
  Deliveries deliveries;
  int attempts = 0;
  front_end::GenerationRunner failing_once(
      [&attempts, deliver = deliveries.deliver()](MessageBox box) {
        if (++attempts == 1) throw std::bad_alloc();
        deliver(std::move(box));
      });
  failing_once.retrieve(start());
  const auto ended = deliveries.next();
  ASSERT_TRUE(ended);
  EXPECT_EQ(*ended,
            (MessageBox{BoxKind::error, "Chyba",
                        "Při získávání titulků nastala neočekávaná chyba."}));
  EXPECT_EQ(*ended, front_end::work_ended_box());
  wait_for_workers_to_end();

  // When no hand-over succeeds, the worker ends quietly and the process
  // goes on.
  std::atomic<int> refused{0};
  front_end::GenerationRunner failing([&refused](const MessageBox&) {
    ++refused;
    throw std::bad_alloc();
  });
  failing.retrieve(start());
  wait_for_workers_to_end();
  EXPECT_EQ(refused.load(), 2);
}

TEST_F(Action, AbandonedWorkDeliversNothingAndWritesNothing) {
  Deliveries deliveries;
  {
    front_end::GenerationRunner runner(deliveries.deliver());
    _service->hold();
    runner.retrieve(start());
    while (!_service->waiting()) std::this_thread::yield();
    runner.abandon();
    _service->release();
    wait_for_workers_to_end();
  }
  EXPECT_EQ(deliveries.count(), 0u);
  EXPECT_FALSE(fs::exists(_output + ".srt"));

  // The runner going away abandons its work too.
  {
    front_end::GenerationRunner runner(deliveries.deliver());
    _service->hold();
    runner.retrieve(start());
    while (!_service->waiting()) std::this_thread::yield();
  }
  _service->release();
  wait_for_workers_to_end();
  EXPECT_EQ(deliveries.count(), 0u);
  EXPECT_FALSE(fs::exists(_output + ".srt"));
}

}  // namespace
