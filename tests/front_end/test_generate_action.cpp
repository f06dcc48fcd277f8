// Tests of the toolkit-free action: the video id, the file name's suffix,
// the boxes for each outcome (machine translation included) with the video
// service stood in for, and the worker that runs the steps.
#include "front_end/generate_action.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "front_end/generation_runner.hpp"
#include "front_end/srt_writer.hpp"
#include "tests/front_end/stand_in_service.hpp"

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

  std::string no_czech_text(const std::string& description) {
    const auto catalogue = sublimo::TranscriptList::build(
        nullptr, "Ab3_De6-Gh9", nlohmann::json::parse(description));
    try {
      catalogue.find_transcript({"cs"});
    } catch (const sublimo::NoTranscriptFound& e) {
      return ERROR_PREFIX + e.what();
    }
    ADD_FAILURE() << "the catalogue has a Czech track";
    return {};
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
                        "Titulky byly uloženy jako " + _output + ".srt."}));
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
                            ") byly uloženy jako " + _output + ".srt."}));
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
        EXPECT_EQ(generation.decline(),
                  (MessageBox{BoxKind::error, "Chyba",
                              no_czech_text(_service->description)}));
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
    EXPECT_EQ(start().retrieve(), (MessageBox{BoxKind::error, "Chyba",
                                              no_czech_text(description)}));
    EXPECT_FALSE(fs::exists(_output + ".srt"));
  }
}

TEST_F(Action, FailuresGiveTheErrorBoxWithTheirText) {
  _service->description =
      caption_description(caption_track("en", "English", "", true));
  _service->fetching =
      [](const sublimo::Transcript&) -> std::vector<TranscriptEntry> {
    throw std::runtime_error(
        "cannot get https://www.youtube.com/api/timedtext");
  };
  Generation generation = start();
  ASSERT_EQ(generation.retrieve().kind, BoxKind::question);
  EXPECT_EQ(
      generation.translate(),
      (MessageBox{
          BoxKind::error, "Chyba",
          ERROR_PREFIX + "cannot get https://www.youtube.com/api/timedtext"}));
  EXPECT_FALSE(fs::exists(_output + ".srt"));

  // A file that cannot be opened: retrieved first, then the writer's
  // failure.
  _service->description = caption_description(caption_track("cs", "Czech"));
  _service->fetching = nullptr;
  _output = (_directory / "chybi" / "titulky").string();
  std::string write_failure;
  try {
    front_end::write_srt({}, _output + ".srt");
  } catch (const std::exception& e) {
    write_failure = e.what();
  }
  EXPECT_EQ(start().retrieve(), (MessageBox{BoxKind::error, "Chyba",
                                            ERROR_PREFIX + write_failure}));
  EXPECT_FALSE(fs::exists(_directory / "chybi"));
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
  EXPECT_EQ(runner.decline().text, no_czech_text(_service->description));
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
