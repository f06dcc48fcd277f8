// Tests of the toolkit-free action: addresses, file names, the boxes for
// each outcome of a single video (machine translation included; a Czech
// summary and the exact failure text per kind of failure), lists of videos,
// with the video service stood in for, and the worker that runs the work.
#include "front_end/generate_action.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "front_end/action_texts.hpp"
#include "front_end/folders.hpp"
#include "front_end/format_choices.hpp"
#include "front_end/generation_runner.hpp"
#include "front_end/languages.hpp"
#include "front_end/list_work.hpp"
#include "front_end/srt_writer.hpp"
#include "tests/front_end/stand_in_service.hpp"
#include "tests/support/files.hpp"
// The platform failures the library lets through, made here as it makes
// them.
#include "http/session.hpp"
#include "platform/curl_library_missing.hpp"
#include "text/number.hpp"
#include "textfs/file.hpp"
#include "youtube/timed_text.hpp"

namespace front_end {
// Failures show boxes as text, not as bytes.
void PrintTo(const MessageBox& box, std::ostream* out) {
  *out << "{kind " << static_cast<int>(box.kind) << ", \"" << box.title
       << "\", \"" << box.summary << "\", detail \"" << box.detail
       << "\", file \"" << box.written_file << "\", folder \""
       << box.written_folder << "\"}";
}
// Prints a progress as "{done/total, current title}", so the first progress of a list, {0, 6, 0,
// ""}, shows as "{0/6, 0 }" in a failing expectation. GoogleTest finds both PrintTo overloads by
// argument-dependent lookup, which is why they are declared inside front_end and not in the test's
// own namespace.
void PrintTo(const Progress& progress, std::ostream* out) {
  *out << "{" << progress.done << "/" << progress.total << ", "
       << progress.current << " " << progress.title << "}";
}
}  // namespace front_end

namespace {

namespace fs = std::filesystem;
using front_end::BoxKind;
using front_end::extract_playlist_id;
using front_end::extract_video_id;
using front_end::MessageBox;
using front_end::Progress;
using front_end::Work;
using sublimo::TranscriptEntry;
using test_support::caption_description;
using test_support::caption_track;
using test_support::from_utf8;
using test_support::names_in;
using test_support::read_file;
using test_support::StandInService;
using test_support::utf8;

// ---------------------------------------------------------------- video id

struct VideoIdCase {
  // One address and the id expected from it, where nullopt means no id is found. `name` only
  // labels the case in SCOPED_TRACE. The playlist test below reuses this struct, with a playlist
  // id as `expected`.
  const char* name;
  std::string video_url;
  std::optional<std::string> expected;
};

// Together the cases pin the rule: scanning from the left, the first "v=" or "/" followed by
// eleven characters from letters, digits, '_' and '-' gives the id, and whatever follows those
// eleven is ignored. So "/shared-clips-one/…" yields "shared-clip", and "rev=Xy1Xy1Xy1Xy1" yields
// its "v=" tail cut to eleven. A candidate that is too short, such as "v=short", is passed over
// for a later one. A bare id with neither prefix gives nothing.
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
      {"a playlist's address", site + "/playlist?list=PLx1Y2z3W4v5U6t7S8",
       std::nullopt},
  };
  // Each case runs under its own SCOPED_TRACE, so a failure names the case. EXPECT_EQ does not end
  // the test, so one wrong case does not hide the others.
  for (const VideoIdCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extract_video_id(c.video_url), c.expected);
  }
}

// The id is the value of a "list" key that follows '?' or '&' and ends at '&', '#' or the end. As
// a whole it must be 2 to 64 characters from letters, digits, '_' and '-': "PL.abc" gives nothing
// rather than "PL". A value that fails, like "list=L", is skipped for a later "list" key.
// "blacklist=" in the query and "/list=" in the path never count.
TEST(ExtractPlaylistId, TakesTheListParameterOfAnyAddress) {
  const std::string site = "https://www.youtube.com";
  // A 26-character id that uses both '-' and '_', the only characters allowed besides letters and
  // digits.
  const std::string id = "PLx1Y2z3W4v5U6t7S8r9Q0p-_o";
  // Exactly the upper bound. The "65 characters" case adds one more 'A' to it and must give
  // nothing.
  const std::string id64(64, 'A');
  const std::vector<VideoIdCase> cases = {
      {"playlist", site + "/playlist?list=" + id, id},
      {"watch with a list", site + "/watch?v=Ab3_De6-Gh9&list=" + id, id},
      {"list before the video", site + "/watch?list=" + id + "&v=Ab3_De6-Gh9",
       id},
      {"with an index", site + "/watch?v=Ab3_De6-Gh9&list=" + id + "&index=3",
       id},
      {"youtu.be", "https://youtu.be/Ab3_De6-Gh9?list=" + id, id},
      {"before a fragment", site + "/playlist?list=" + id + "#x", id},
      {"a mix", site + "/watch?v=Ab3_De6-Gh9&list=RDAb3_De6-Gh9",
       "RDAb3_De6-Gh9"},
      {"two characters", site + "/playlist?list=WL", "WL"},
      {"64 characters", site + "/playlist?list=" + id64, id64},
      {"65 characters", site + "/playlist?list=" + id64 + "A", std::nullopt},
      {"one character", site + "/playlist?list=L", std::nullopt},
      {"empty", site + "/playlist?list=", std::nullopt},
      {"a character YouTube never uses", site + "/playlist?list=PL.abc",
       std::nullopt},
      {"a key that ends in list", site + "/watch?v=Ab3_De6-Gh9&blacklist=" + id,
       std::nullopt},
      {"in the path", site + "/list=" + id, std::nullopt},
      {"a video alone", site + "/watch?v=Ab3_De6-Gh9", std::nullopt},
      {"a later good one", site + "/x?list=L&list=" + id, id},
  };
  for (const VideoIdCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(extract_playlist_id(c.video_url), c.expected);
  }
}

// -------------------------------------------------------------- file names

struct NameCase {
  // A title or typed name, and the file name expected from it.
  const char* name;
  std::string input;
  std::string expected;
};

// A name keeps its suffix only when it already ends in ".srt": compared without case on Windows,
// byte for byte elsewhere. Anything else gets ".srt" appended, even "titulky.srt " with a trailing
// blank or a bare "srt" with no dot. The empty name becomes ".srt" alone.
TEST(FileNames, TheSuffixRuleFollowsThePlatformsCase) {
#ifdef _WIN32
  // Chosen at compile time, so one list of cases serves both platforms. On Linux "Film.SRT" counts
  // as a different suffix and gains ".srt".
  const bool ignores_case = true;
#else
  const bool ignores_case = false;
#endif
  const std::vector<NameCase> cases = {
      {"no suffix", "titulky", "titulky.srt"},
      {"the suffix", "titulky.srt", "titulky.srt"},
      {"upper case", "Film.SRT", ignores_case ? "Film.SRT" : "Film.SRT.srt"},
      {"mixed case", "Film.Srt", ignores_case ? "Film.Srt" : "Film.Srt.srt"},
      {"blank after", "titulky.srt ", "titulky.srt .srt"},
      {"another suffix", "notes.txt", "notes.txt.srt"},
      {"empty", "", ".srt"},
      {"Czech", "titulky_čeština", "titulky_čeština.srt"},
      {"only the suffix's letters", "srt", "srt.srt"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        front_end::with_format_suffix(c.input, front_end::SubtitleFormat::srt),
        c.expected);
  }
}

// The same rule for WebVTT and text. The suffix checked is the chosen format's own, so
// "titulky.srt" asked for as WebVTT becomes "titulky.srt.vtt".
TEST(FileNames, EachFormatHasItsSuffix) {
#ifdef _WIN32
  const bool ignores_case = true;
#else
  const bool ignores_case = false;
#endif
  using front_end::SubtitleFormat;
  struct Case {
    const char* name;
    std::string input;
    SubtitleFormat format;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"WebVTT", "titulky", SubtitleFormat::vtt, "titulky.vtt"},
      {"text", "přepis", SubtitleFormat::txt, "přepis.txt"},
      {"its own suffix", "titulky.vtt", SubtitleFormat::vtt, "titulky.vtt"},
      {"another format's suffix", "titulky.srt", SubtitleFormat::vtt,
       "titulky.srt.vtt"},
      {"upper case", "Film.TXT", SubtitleFormat::txt,
       ignores_case ? "Film.TXT" : "Film.TXT.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(front_end::with_format_suffix(c.input, c.format), c.expected);
  }
  // title_file_name appends the format's suffix too. A device name such as "CON" gets the same '_'
  // after it as in the SRT cases, whatever the format.
  EXPECT_EQ(front_end::title_file_name("Úvod", "x", SubtitleFormat::vtt),
            "Úvod.vtt");
  EXPECT_EQ(front_end::title_file_name("CON", "x", SubtitleFormat::txt),
            "CON_.txt");
}

// A language other than Czech is marked before the suffix, after the
// " (n)" of equal names; a name at the length limit keeps room for the
// mark of any wanted language.
TEST(FileNames, LanguageMarks) {
  using front_end::SubtitleFormat;
  using front_end::with_language_mark;
  // A settled file name, the language code of what is written, the format, and the name expected
  // with its mark.
  struct Case {
    const char* name;
    std::string file;
    std::string code;
    SubtitleFormat format;
    std::string expected;
  };
  // The mark goes between the name and the format's suffix, so a " (2)" already in the name stays
  // before it. Czech in either case, an empty code, and text that is not a language code all leave
  // the name as it was.
  const std::vector<Case> cases = {
      {"English", "01 Úvod.srt", "en", SubtitleFormat::srt, "01 Úvod.en.srt"},
      {"Slovak, WebVTT", "Přednáška.vtt", "sk", SubtitleFormat::vtt,
       "Přednáška.sk.vtt"},
      {"after the number of equal names", "Úvod (2).txt", "de",
       SubtitleFormat::txt, "Úvod (2).de.txt"},
      {"a region", "a.srt", "zh-Hans", SubtitleFormat::srt, "a.zh-Hans.srt"},
      {"Czech: today's name", "Úvod.srt", "cs", SubtitleFormat::srt,
       "Úvod.srt"},
      {"Czech in capitals", "Úvod.srt", "CS", SubtitleFormat::srt, "Úvod.srt"},
      {"no code", "Úvod.srt", "", SubtitleFormat::srt, "Úvod.srt"},
      {"a code that is no code", "Úvod.srt", "../x", SubtitleFormat::srt,
       "Úvod.srt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(with_language_mark(c.file, c.code, c.format), c.expected);
  }

  // The room is the length of the longest mark among the wanted languages other than Czech.
  // ".zh-Hans" is eight characters, longer than ".en" at three, and Czech alone needs no room.
  EXPECT_EQ(front_end::language_mark_room({"cs"}), 0u);
  EXPECT_EQ(front_end::language_mark_room({"cs", "en", "zh-Hans"}), 8u);
  const std::string title(300, 'a');
  // Czech alone: today's cut.
  EXPECT_EQ(front_end::title_file_name(title, "x", SubtitleFormat::srt, 0),
            std::string(146, 'a') + ".srt");
  // With room 3, the 300-letter title is cut to 143 letters, 147 characters with ".srt". Adding
  // ".en" brings it to 150, the length a name has when no room is kept (146 + ".srt").
  const std::string kept =
      front_end::title_file_name(title, "x", SubtitleFormat::srt, 3);
  EXPECT_EQ(kept, std::string(143, 'a') + ".srt");
  EXPECT_EQ(with_language_mark(kept, "en", SubtitleFormat::srt),
            std::string(143, 'a') + ".en.srt");
  // An equal name's number takes more room: the title is cut before it.
  front_end::FileNames names;
  // The first claim of a name is returned unchanged. A second claim of the same name is numbered.
  EXPECT_EQ(names.claim(kept, ".srt"), kept);
  const std::string second = names.claim(kept, ".srt");
  // " (2)" takes four characters, so the title loses four letters to stay at 150: 142 + "
  // (2).srt".
  EXPECT_EQ(second, std::string(142, 'a') + " (2).srt");
  // The mark then takes three more letters from before the number: 139 + " (2).en.srt" is again
  // 150.
  EXPECT_EQ(with_language_mark(second, "en", SubtitleFormat::srt),
            std::string(139, 'a') + " (2).en.srt");
}

TEST(FileNames, TitlesBecomeNamesWindowsTakes) {
  // A run of "č", two UTF-8 bytes each. It is long enough that the cut is decided by the byte
  // limit, not by the 150-character one: 125 letters with ".srt" are only 129 characters.
  const std::string czech_150 = [] {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "č";
    return text;
  }();
  // Three hundred emoji of four UTF-8 bytes each, 1,200 bytes in all, far past the 255-byte limit.
  const std::string emoji_300 = [] {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "😀";
    return text;
  }();
  // The cases show the steps. Characters Windows forbids and control characters become blanks.
  // Blanks fold into one and are trimmed. Leading and trailing dots go. Device names gain '_'.
  // Direction marks and zero-width characters are dropped. A title left empty falls back to the
  // second argument. The cut cases start at 145 letters, so a cut at 146 would land on a blank,
  // between "e" and its accent U+0301, between an emoji and its skin tone, or on the joiner
  // U+034F. Each time the cut moves back to the 145 letters.
  const std::vector<NameCase> cases = {
      {"plain", "Přednáška 3", "Přednáška 3.srt"},
      {"forbidden characters", "a<b>c:d\"e/f\\g|h?i*j",
       "a b c d e f g h i j.srt"},
      {"control characters",
       "a\tb\nc\x01"
       "d\x7f"
       "e",
       "a b c d e.srt"},
      {"runs of blanks folded", "a  \u00a0 b", "a b.srt"},
      {"blanks at the ends", "  Úvod  ", "Úvod.srt"},
      {"trailing dots", "Co dál...", "Co dál.srt"},
      {"trailing dots and blanks", "Konec . . ", "Konec.srt"},
      {"a question", "Proč? Protože!", "Proč Protože!.srt"},
      {"a device name", "CON", "CON_.srt"},
      {"a device name in lower case", "nul", "nul_.srt"},
      {"a device name with an extension", "com1.mp4 návod",
       "com1_.mp4 návod.srt"},
      {"a device name with a blank", "LPT3 .x",
       "LPT3_ .x"
       ".srt"},
      {"not a device name", "CONTROL", "CONTROL.srt"},
      {"emoji kept", "Ahoj 😀", "Ahoj 😀.srt"},
      {"only refused characters", "???", "fallback.srt"},
      {"empty", "", "fallback.srt"},
      {"300 ASCII letters cut to 150 characters", std::string(300, 'a'),
       std::string(146, 'a') + ".srt"},
      // Two bytes a letter in UTF-8: 255 bytes hold 125 of them with ".srt".
      {"Czech letters cut to 255 bytes", czech_150,
       [] {
         // 125 × 2 bytes + 4 for ".srt" = 254 bytes. A 126th "č" would bring the name to 256.
         std::string text;
         for (int i = 0; i < 125; ++i) text += "č";
         return text + ".srt";
       }()},
      // Four bytes an emoji in UTF-8: 255 bytes hold 62 of them with ".srt".
      {"emoji cut to 255 UTF-16 units", emoji_300,
       [] {
         // 62 × 4 bytes + 4 = 252 bytes. A 63rd emoji would make 256.
         std::string text;
         for (int i = 0; i < 62; ++i) text += "😀";
         return text + ".srt";
       }()},
      {"a cut never ends in a blank", std::string(145, 'a') + " b c",
       std::string(145, 'a') + ".srt"},
      {"port zero", "COM0", "COM0_.srt"},
      {"the console's input", "conin$.txt", "conin$_.txt.srt"},
      {"a bidi override dropped", "Zprava\u202etxt.exe", "Zpravatxt.exe.srt"},
      {"bidi isolates and marks dropped", "a\u2066b\u2069c\u200ed\u200f\u202a",
       "abcd.srt"},
      {"zero-width characters dropped", "\ufeff\u00dav\u200bod\u2060",
       "\u00davod.srt"},
      {"joiners of an emoji dropped", "\U0001F468\u200d\U0001F469",
       "\U0001F468\U0001F469.srt"},
      {"a leading dot: no hidden file", ".bashrc", "bashrc.srt"},
      {"leading dots and blanks", " . .. skryt\u00e9", "skryt\u00e9.srt"},
      {"only dots", "...", "fallback.srt"},
      {"a cut keeps a letter with its accent",
       std::string(145, 'a') + "e\u0301", std::string(145, 'a') + ".srt"},
      {"a cut keeps an emoji with its skin tone",
       std::string(145, 'a') + "\U0001F44D\U0001F3FD",
       std::string(145, 'a') + ".srt"},
      {"a cut never ends in a joiner", std::string(145, 'a') + "\u034fbbb",
       std::string(145, 'a') + ".srt"},
  };
  // Two checks hold for every case beyond its expected name: windows_refuses_file_name accepts the
  // result, and it never exceeds 255 bytes.
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = front_end::title_file_name(c.input, "fallback");
    EXPECT_EQ(name, c.expected);
    EXPECT_FALSE(textfs::windows_refuses_file_name(name));
    EXPECT_LE(name.size(), 255u);
  }
}

// claim remembers each name it hands out and numbers a repeat " (n)" before the suffix given as
// its second argument, counting from 2. A name that merely looks numbered is just another name: a
// second "Úvod (2).srt" becomes "Úvod (2) (2).srt".
TEST(FileNames, EqualNamesAreNumbered) {
  front_end::FileNames names;
  EXPECT_EQ(names.claim("01 Úvod.srt", ".srt"), "01 Úvod.srt");
  EXPECT_EQ(names.claim("Úvod.srt", ".srt"), "Úvod.srt");
  EXPECT_EQ(names.claim("Úvod.srt", ".srt"), "Úvod (2).srt");
  EXPECT_EQ(names.claim("Úvod.srt", ".srt"), "Úvod (3).srt");
  // "Úvod (2).srt" was handed out by the previous claim, so this request for it collides and gets
  // a number of its own.
  EXPECT_EQ(names.claim("Úvod (2).srt", ".srt"), "Úvod (2) (2).srt");
  // Each format's suffix is a name's own.
  EXPECT_EQ(names.claim("Úvod.vtt", ".vtt"), "Úvod.vtt");
  EXPECT_EQ(names.claim("Úvod.vtt", ".vtt"), "Úvod (2).vtt");
  EXPECT_EQ(names.claim("Úvod.txt", ".txt"), "Úvod.txt");
  // The number goes before the whole suffix, whatever it is.
  EXPECT_EQ(names.claim("Kurz.en.vtt", ".en.vtt"), "Kurz.en.vtt");
  EXPECT_EQ(names.claim("Kurz.en.vtt", ".en.vtt"), "Kurz (2).en.vtt");
  // A name at the length limit is cut to make room for its number.
  const std::string longest = std::string(146, 'a') + ".srt";
  // A name at the 150-character limit comes back unchanged the first time. Its twin must shed four
  // letters for " (2)", giving 142 + " (2).srt".
  EXPECT_EQ(names.claim(longest, ".srt"), longest);
  EXPECT_EQ(names.claim(longest, ".srt"), std::string(142, 'a') + " (2).srt");
}

// Names that differ only in case are one file on Windows (NTFS folds
// Unicode letters too, not only ASCII), two on Linux.
TEST(FileNames, TwinsDifferingInCaseAreNumberedWhereTheyWouldCollide) {
#ifdef _WIN32
  const bool one_file = true;
#else
  const bool one_file = false;
#endif
  // The pairs are written as escapes to show the exact code points. The second name of each pair
  // differs from the first only in case, in Latin and Cyrillic letters.
  const std::vector<std::pair<std::string, std::string>> twins = {
      {"Film.srt", "FILM.srt"},
      {"\u00davod.srt", "\u00favod.srt"},                  // Úvod, úvod
      {"\u010ce\u0161tina.srt", "\u010cE\u0160TINA.srt"},  // Čeština
      {"\u0416\u0438\u0437\u043d\u044c.srt",
       "\u0436\u0438\u0437\u043d\u044c.srt"},  // Жизнь, жизнь
  };
  for (const auto& [first, second] : twins) {
    SCOPED_TRACE(first);
    // A new FileNames for each pair, so only the twin can collide with the first name.
    front_end::FileNames names;
    EXPECT_EQ(names.claim(first, ".srt"), first);
    // Drops the four bytes of ".srt" and inserts " (2)": "FILM.srt" becomes "FILM (2).srt". On
    // Linux the twin keeps its name unchanged.
    const std::string numbered =
        second.substr(0, second.size() - 4) + " (2).srt";
    EXPECT_EQ(names.claim(second, ".srt"), one_file ? numbered : second);
  }
}

// Always at least two digits, and more when the list's count has more. 120 has three digits, so 7
// becomes "007". Totals of 9 and 30 leave "07".
TEST(FileNames, PositionsHaveTheDigitsTheListNeeds) {
  EXPECT_EQ(front_end::padded_position(7, 9), "07");
  EXPECT_EQ(front_end::padded_position(7, 30), "07");
  EXPECT_EQ(front_end::padded_position(7, 120), "007");
  EXPECT_EQ(front_end::padded_position(120, 120), "120");
  EXPECT_EQ(front_end::padded_position(1, 1), "01");
}

// One form for 1, another for exactly 2 to 4, and the third for every other count shown, including
// 0, 22 and 101. The form is chosen by the whole count, not by its last digit.
TEST(CzechCount, TakesThePluralForms) {
  const std::vector<std::pair<std::size_t, std::string>> cases = {
      {0, "0 videí"}, {1, "1 video"},   {2, "2 videa"},   {4, "4 videa"},
      {5, "5 videí"}, {12, "12 videí"}, {22, "22 videí"}, {101, "101 videí"},
  };
  for (const auto& [count, expected] : cases) {
    SCOPED_TRACE(count);
    EXPECT_EQ(front_end::czech_count(count, "video", "videa", "videí"),
              expected);
  }
}

// The windows' languages: their order, codes and the sentences built from
// each one's adjective. Czech's texts are those the program has always
// shown, byte for byte.
TEST(Languages, TheListCzechFirstWithCodesNamesAndAdjectives) {
  // Each language is flattened to "code name adjective adjective_after_without", so one comparison
  // checks the order and all four fields of all twelve.
  std::vector<std::string> listed;
  for (const front_end::SubtitleLanguage& language :
       front_end::subtitle_languages()) {
    listed.push_back(std::string(language.code) + " " +
                     std::string(language.name) + " " +
                     std::string(language.adjective) + " " +
                     std::string(language.adjective_after_without));
  }
  EXPECT_EQ(listed, (std::vector<std::string>{
                        "cs čeština české českých",
                        "sk slovenština slovenské slovenských",
                        "en angličtina anglické anglických",
                        "de němčina německé německých",
                        "pl polština polské polských",
                        "fr francouzština francouzské francouzských",
                        "es španělština španělské španělských",
                        "it italština italské italských",
                        "ru ruština ruské ruských",
                        "uk ukrajinština ukrajinské ukrajinských",
                        "hu maďarština maďarské maďarských",
                        "vi vietnamština vietnamské vietnamských",
                    }));
  // Lookup is by the exact code. "EN" in capitals, a code outside the list and the empty string
  // all give nullptr.
  EXPECT_EQ(front_end::language_coded("en")->name, "angličtina");
  EXPECT_EQ(front_end::language_coded("EN"), nullptr);
  EXPECT_EQ(front_end::language_coded("ja"), nullptr);
  EXPECT_EQ(front_end::language_coded(""), nullptr);
}

TEST(Languages, SentencesNameTheWantedLanguage) {
  // The wanted languages and the three sentences expected for them: the lack alone, the single
  // video's question, and the list's question.
  struct Case {
    const char* name;
    sublimo::LanguageCodes languages;
    std::string missing;
    std::string question;
    std::string list_question;
  };
  // One listed code gives its adjectives. The list question uses the second adjective ("českých")
  // after "bez". A code outside the list, or several codes, is named as plain text. The question
  // quotes the source track's name and the list question quotes the video's title, both in „…“.
  const std::vector<Case> cases = {
      {"Czech, as always", sublimo::LanguageCodes{"cs"},
       "Video nemá české titulky.",
       "Video nemá české titulky. Vytvořit je strojovým překladem z jazyka "
       "„German“?",
       "Video „Úvod“ nemá české titulky. Vytvořit je strojovým překladem (i "
       "u dalších videí bez českých titulků)?"},
      {"English", sublimo::LanguageCodes{"en"}, "Video nemá anglické titulky.",
       "Video nemá anglické titulky. Vytvořit je strojovým překladem z jazyka "
       "„German“?",
       "Video „Úvod“ nemá anglické titulky. Vytvořit je strojovým překladem "
       "(i u dalších videí bez anglických titulků)?"},
      {"Slovak", sublimo::LanguageCodes{"sk"}, "Video nemá slovenské titulky.",
       "Video nemá slovenské titulky. Vytvořit je strojovým překladem z "
       "jazyka „German“?",
       "Video „Úvod“ nemá slovenské titulky. Vytvořit je strojovým překladem "
       "(i u dalších videí bez slovenských titulků)?"},
      // Outside the list, and lists of several (the command line's), the
      // codes are named as before.
      {"a code outside the list", sublimo::LanguageCodes{"ja"},
       "Video nemá titulky v jazyce ja.",
       "Video nemá titulky v jazyce ja. Vytvořit je strojovým překladem z "
       "jazyka „German“?",
       "Video „Úvod“ nemá titulky v jazyce ja. Vytvořit je strojovým "
       "překladem (i u dalších videí bez nich)?"},
      {"several", sublimo::LanguageCodes{"cs", "en"},
       "Video nemá titulky v žádném z jazyků cs, en.",
       "Video nemá titulky v žádném z jazyků cs, en. Vytvořit je strojovým "
       "překladem z jazyka „German“?",
       "Video „Úvod“ nemá titulky v žádném z jazyků cs, en. Vytvořit je "
       "strojovým překladem (i u dalších videí bez nich)?"},
  };
  // Each case also checks that the question box is a question titled "Titulky", whatever the
  // language.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(front_end::missing_captions(c.languages), c.missing);
    const MessageBox question =
        front_end::translation_question(c.languages, "German");
    EXPECT_EQ(question.kind, front_end::BoxKind::question);
    EXPECT_EQ(question.title, "Titulky");
    EXPECT_EQ(question.summary, c.question);
    EXPECT_EQ(front_end::list_translation_question(c.languages, "Úvod").summary,
              c.list_question);
  }
}

// A name typed into the window follows the format chosen: one of the three
// suffixes is replaced, anything else is the user's and stays. A name
// settled for writing gets the suffix unless it has it.
TEST(FormatChoices, ANamesSuffixFollowsTheFormat) {
  using front_end::SubtitleFormat;
  // The typed name, the format picked, the name after switching, and the name settled for writing.
  struct Case {
    const char* name;
    std::string typed;
    SubtitleFormat format;
    std::string switched;
    std::string settled;
  };
  // switched_suffix swaps only one of the three known suffixes for the chosen one and keeps the
  // rest, folders included. Applied to the same typed text, with_format_suffix appends the chosen
  // suffix unless the name already ends in it. So "Přednáška.srt" becomes "Přednáška.vtt" on
  // switching but "Přednáška.srt.vtt" when settled.
  const std::vector<Case> cases = {
      {"SRT to WebVTT", "Přednáška.srt", SubtitleFormat::vtt, "Přednáška.vtt",
       "Přednáška.srt.vtt"},
      {"WebVTT to text", "/tmp/a b/kurz.vtt", SubtitleFormat::txt,
       "/tmp/a b/kurz.txt", "/tmp/a b/kurz.vtt.txt"},
      {"text to SRT", "kurz.txt", SubtitleFormat::srt, "kurz.srt",
       "kurz.txt.srt"},
      {"no suffix", "kurz", SubtitleFormat::vtt, "kurz", "kurz.vtt"},
      {"another suffix", "kurz.mp4", SubtitleFormat::txt, "kurz.mp4",
       "kurz.mp4.txt"},
      {"a suffix inside", "kurz.srt.bak", SubtitleFormat::vtt, "kurz.srt.bak",
       "kurz.srt.bak.vtt"},
      {"empty", "", SubtitleFormat::vtt, "", ".vtt"},
#ifdef _WIN32
      {"upper case, as Windows compares", "Film.SRT", SubtitleFormat::vtt,
       "Film.vtt", "Film.SRT.vtt"},
      {"upper case kept", "Film.VTT", SubtitleFormat::vtt, "Film.vtt",
       "Film.VTT"},
#else
      {"upper case is another suffix", "Film.SRT", SubtitleFormat::vtt,
       "Film.SRT", "Film.SRT.vtt"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(front_end::switched_suffix(c.typed, c.format), c.switched);
    EXPECT_EQ(front_end::with_format_suffix(c.typed, c.format), c.settled);
  }
  // Collected as "name: label, file type", pinning the order and the texts of the three choices in
  // one comparison.
  std::vector<std::string> labels;
  for (const front_end::FormatChoice& choice : front_end::format_choices()) {
    labels.push_back(std::string(front_end::name_of(choice.format)) + ": " +
                     std::string(choice.label) + ", " +
                     std::string(choice.file_type));
  }
  EXPECT_EQ(labels, (std::vector<std::string>{
                        "srt: SRT (titulky), Titulky SRT",
                        "vtt: WebVTT (web, Moodle), Titulky WebVTT",
                        "txt: Text (přepis bez časů), Přepis",
                    }));
}

// ------------------------------------------------------------ the channel

// The user of a work run on the test's thread: answers from a script,
// everything asked and shown recorded. Lists call it from two threads.
class ScriptedChannel : public front_end::Channel {
 public:
  // Answers to questions, in order; "Ne" once they run out.
  std::vector<bool> answers;
  // The save dialog's and the folder dialog's answers.
  std::optional<std::string> file_name;
  std::optional<std::string> folder;
  // Whether "Zastavit" has been pressed, asked before each video.
  std::function<bool()> stop = [] { return false; };
  // How files are written: write_subtitles unless replaced.
  std::function<void(const std::vector<TranscriptEntry>&, const std::string&,
                     front_end::SubtitleFormat)>
      writer = front_end::write_subtitles;

  // Each getter copies its record under the mutex. A test can then read the record while a list's
  // lanes still append to it.
  std::vector<MessageBox> questions() const { return locked(_questions); }
  std::vector<std::string> file_proposals() const {
    return locked(_file_proposals);
  }
  std::vector<std::string> folder_proposals() const {
    return locked(_folder_proposals);
  }
  std::vector<Progress> progress_shown() const { return locked(_progress); }
  std::vector<std::string> written_files() const { return locked(_written); }
  std::vector<front_end::FailureReport> failures() const {
    return locked(_failures);
  }

  void progress(const Progress& progress) override {
    const std::lock_guard lock(_mutex);
    _progress.push_back(progress);
  }
  // The n-th question is answered by answers[n - 1], and any question past the script gets false.
  // With answers {true, false}, a list's question gets "Ano" and the later translation question
  // gets "Ne".
  bool ask(const MessageBox& question) override {
    const std::lock_guard lock(_mutex);
    _questions.push_back(question);
    return _questions.size() <= answers.size() &&
           answers[_questions.size() - 1];
  }
  // Records the proposal and answers with `file_name`. Left empty, it is a cancelled dialog, as
  // the `cancelled` and `titled` runs show.
  std::optional<std::string> ask_file_name(
      const std::string& proposal) override {
    const std::lock_guard lock(_mutex);
    _file_proposals.push_back(proposal);
    return file_name;
  }
  std::optional<std::string> ask_folder(const std::string& proposal) override {
    const std::lock_guard lock(_mutex);
    _folder_proposals.push_back(proposal);
    return folder;
  }
  // Not under the mutex. The tests' `stop` functions call written_files(), which locks this same
  // std::mutex, and locking it twice on one thread is undefined behaviour.
  bool stop_requested() override { return stop(); }
  // Also unlocked. A writer that waits, blocks or throws in one lane then does not hold up the
  // other lane's progress and reports.
  void write(const std::vector<TranscriptEntry>& transcript,
             const std::string& file,
             front_end::SubtitleFormat format) override {
    writer(transcript, file, format);
  }
  void written(const std::string& file) override {
    const std::lock_guard lock(_mutex);
    _written.push_back(file);
  }
  void failed(const front_end::FailureReport& report) override {
    const std::lock_guard lock(_mutex);
    _failures.push_back(report);
  }

 private:
  // Copies `value` while holding the mutex and returns the copy. The caller never touches the
  // shared vector unlocked.
  template <typename T>
  T locked(const T& value) const {
    const std::lock_guard lock(_mutex);
    return value;
  }

  // mutable, so the const getters can lock it.
  mutable std::mutex _mutex;
  std::vector<MessageBox> _questions;
  std::vector<std::string> _file_proposals;
  std::vector<std::string> _folder_proposals;
  std::vector<Progress> _progress;
  std::vector<std::string> _written;
  std::vector<front_end::FailureReport> _failures;
};

// ------------------------------------------------------------ the action

const std::string VIDEO_URL = "https://www.youtube.com/watch?v=Ab3_De6-Gh9";
// Every error box's detail begins with this prefix, followed by the failure's own text.
const std::string ERROR_PREFIX = "Chyba při získávání přepisu: ";
// Summaries shared by several tests, so one text is compared everywhere it appears.
const std::string NO_CZECH = "Video nemá české titulky.";
const std::string NO_CAPTIONS = "Video nemá žádné titulky.";
const std::string UNAVAILABLE =
    "Video není dostupné. Zkontrolujte adresu: video možná neexistuje, bylo "
    "odstraněno nebo je soukromé.";
const std::string UNREADABLE =
    "YouTube poslal odpověď, které program nerozumí. Možná změnil své "
    "stránky.";
const std::string REFUSED =
    "YouTube teď z tohoto připojení odmítá další požadavky a chce ověřit, že "
    "nejste robot. Zkuste to později.";

// Reads a file named by UTF-8 text. from_utf8 builds the path first, so names with Czech letters
// reach the file system correctly, and the support's read_file does the reading.
std::string read_file(const std::string& utf8_path) {
  return read_file(from_utf8(utf8_path));
}

// `text` as a file written in text mode holds it: CR LF on Windows.
std::string native(const std::string& text) {
#ifdef _WIN32
  // Inserts '\r' before each '\n', so "a\nb" becomes "a\r\nb". WebVTT and text output is compared
  // through this. SRT needs no conversion, as srt_of's reference comes from the same writer.
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
#else
  return text;
#endif
}

class Action : public ::testing::Test {
 protected:
  // Each test gets its own folder under the temporary directory, named after the test. It is
  // emptied first, so leftovers from an earlier run cannot change the result.
  void SetUp() override {
    _directory =
        fs::temp_directory_path() /
        ("titulky-action-" +
         std::string(
             ::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(_directory);
    fs::create_directories(_directory);
    // _output has no suffix, so a written file is _output + ".srt" unless the format says
    // otherwise.
    _output = (_directory / "titulky").string();
  }
  // Removes the folder and everything written into it, whether the test passed or not.
  void TearDown() override { fs::remove_all(_directory); }

  // Hands the fixture's service and settings to start_generation. The result is a work, a box, or
  // FolderNeeded, as the tests below check.
  front_end::Start start(const std::string& address,
                         const std::string& output) {
    return front_end::start_generation(_service, address, output, _settings);
  }

  // Marks the test failed and returns nullptr when the start gave anything but a work, so callers
  // can stop instead of dereferencing.
  std::unique_ptr<Work> work(const std::string& address = VIDEO_URL,
                             const std::optional<std::string>& output = {}) {
    // An absent output means the fixture's file name. An explicit "" is passed on as it is, which
    // is how tests reach the save dialog.
    auto started = start(address, output.value_or(_output));
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<Work>>(started));
    if (!std::holds_alternative<std::unique_ptr<Work>>(started)) return nullptr;
    return std::get<std::unique_ptr<Work>>(std::move(started));
  }

  // Runs the work of a press on this thread; its last box.
  std::optional<MessageBox> run(const std::string& address = VIDEO_URL,
                                const std::optional<std::string>& output = {}) {
    // nullopt here means no work was started. Otherwise the result is the work's own last box,
    // which is itself nullopt when the work ends without one, as after a cancelled dialog.
    std::unique_ptr<Work> pressed = work(address, output);
    if (!pressed) return std::nullopt;
    return pressed->run(_channel);
  }

  // What write_srt puts into a file for `transcript`.
  std::string srt_of(const std::vector<TranscriptEntry>& transcript) {
    // The expected contents come from write_srt itself. It writes a reference file that is read
    // and deleted at once, so tests compare against the writer's output rather than hand-written
    // SRT text.
    const fs::path reference = _directory / "reference.srt";
    front_end::write_srt(transcript, reference.string());
    std::string contents = read_file(reference);
    fs::remove(reference);
    return contents;
  }

  // The error box of a video without Czech captions: the short answer, and
  // the whole listing behind it.
  static MessageBox no_czech_box(const std::string& description) {
    // Builds the catalogue from the same description and asks it for Czech. The detail then holds
    // exactly the library's NoTranscriptFound text for that listing.
    const auto catalogue = sublimo::TranscriptList::build(
        nullptr, "Ab3_De6-Gh9", nlohmann::json::parse(description));
    try {
      catalogue.find_transcript({"cs"});
    } catch (const sublimo::NoTranscriptFound& e) {
      return {BoxKind::error, "Chyba", NO_CZECH, ERROR_PREFIX + e.what()};
    }
    // If the catalogue does have Czech, the test is marked failed and a box with an empty summary
    // is returned, which no run can equal.
    ADD_FAILURE() << "the catalogue has a Czech track";
    return {BoxKind::error, {}, {}};
  }

  // Tests that need a call record of their own replace it, because calls() keeps everything this
  // service was ever asked.
  std::shared_ptr<StandInService> _service = std::make_shared<StandInService>();
  front_end::ActionSettings _settings;
  ScriptedChannel _channel;
  fs::path _directory;
  std::string _output;
};

TEST_F(Action, AddressWithoutIdGivesTheErrorBoxAndAsksNothing) {
  // "Ab3_De6-Gh9" has neither "v=" nor "/", "" is empty, and "watch?V=1" has an upper-case V and a
  // one-character id. None of the three yields an id.
  for (const std::string address : {"Ab3_De6-Gh9", "", "https://x/watch?V=1"}) {
    SCOPED_TRACE(address);
    const auto started = start(address, _output);
    // The box comes from start itself. Nothing runs, and the last check shows the service is never
    // called.
    ASSERT_TRUE(std::holds_alternative<MessageBox>(started));
    EXPECT_EQ(std::get<MessageBox>(started),
              (MessageBox{BoxKind::error, "Chyba", "Neplatná adresa videa!"}));
  }
  EXPECT_TRUE(_service->calls().empty());
}

// What the action makes of a file name before any request: the work, or
// the box for a name that names a folder or that Windows refuses (on
// Windows; elsewhere those are ordinary names).
TEST_F(Action, FileNamesBeforeAnyRequest) {
  // Reduces a start to "work" or to "box: " plus the summary. It also checks that every such box
  // is titled "Chyba".
  const auto outcome = [this](const std::string& typed) -> std::string {
    const auto started = start(VIDEO_URL, typed);
    if (const auto* box = std::get_if<MessageBox>(&started)) {
      EXPECT_EQ(box->title, "Chyba");
      return "box: " + box->summary;
    }
    return "work";
  };
  // Off Windows the same names are ordinary names and give a work.
  const auto refused = [](const std::string& name) -> std::string {
#ifdef _WIN32
    return "box: Název souboru „" + name + "“ Windows nedovolují. Zvolte jiný.";
#else
    (void)name;
    return "work";
#endif
  };
  const std::string folder = "box: Zadejte název souboru, ne složku.";
  // "slozka" is a folder. So is "jako.srt", which means typing "jako", which gains ".srt", names a
  // folder as well.
  fs::create_directories(_directory / "slozka");
  fs::create_directories(_directory / "jako.srt");
  struct Case {
    std::string typed;
    std::string expected;
  };
  // Empty and blank names give a work, since the dialog comes later. A trailing "/" marks a folder
  // even though "nova" does not exist. The backslashed Windows path gives a work on both
  // platforms.
  const std::vector<Case> cases = {
      {"", "work"},
      {"   ", "work"},
      {"NUL", refused("NUL")},
      {"nul.txt", refused("nul.txt")},
      {"Com1.srt", refused("Com1.srt")},
      {"LPT9", refused("LPT9")},
      {"a?b", refused("a?b")},
      {"a:b", refused("a:b")},
      {"konec.", refused("konec.")},
      {"konec ", refused("konec ")},
      {"C:\\Users\\x\\a.srt", "work"},
      {"Přednáška č. 3", "work"},
      {(_directory / "slozka").string(), folder},
      {(_directory / "jako").string(), folder},  // jako.srt is a folder
      {(_directory / "nova").string() + "/", folder},
#ifdef _WIN32
      {"C:\\dir\\", folder},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("typed: '" + c.typed + "'");
    EXPECT_EQ(outcome(c.typed), c.expected);
  }
#ifdef _WIN32
  // The box names the last part of the path, as typed.
  EXPECT_EQ(outcome("C:\\Users\\x\\con"),
            "box: Název souboru „con“ Windows nedovolují. Zvolte jiný.");
#endif
  EXPECT_TRUE(_service->calls().empty());
}

TEST_F(Action, CzechTrackIsWrittenWithoutAQuestion) {
  // The Czech track is generated and comes after an English one. It is still taken at once: no
  // question, one listing, and one fetch of the Czech address.
  _service->description = caption_description(
      caption_track("en", "English", "", true) + "," +
      caption_track("cs", "Czech (auto-generated)", "asr", true));
  EXPECT_EQ(run(), (MessageBox{BoxKind::information, "Hotovo",
                               "Titulky byly uloženy jako " + _output + ".srt.",
                               "", _output + ".srt"}));
  EXPECT_EQ(read_file(_output + ".srt"), srt_of(_service->entries));
  EXPECT_EQ(_service->calls(),
            (std::vector<std::string>{
                "list Ab3_De6-Gh9",
                "fetch cs https://www.youtube.com/api/timedtext?v=Ab3_De6-Gh9"
                "&lang=cs"}));
  EXPECT_TRUE(_channel.questions().empty());
  EXPECT_EQ(_channel.written_files(),
            std::vector<std::string>{_output + ".srt"});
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
  // In the first case a generated German track comes first and French is not translatable, so
  // English, the first translatable manual track, is the source. In the second case the generated
  // track is the only one.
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
      // A new service for each pass, so calls() holds only this pass's requests.
      _service = std::make_shared<StandInService>();
      _service->description = caption_description(c.tracks);
      _service->entries = {{"Dobrý den", 1.0, 2.0}};
      _channel.answers = {yes};
      // A new channel too, so questions() holds only this pass's single question.
      ScriptedChannel channel;
      channel.answers = {yes};
      const std::optional<MessageBox> box = work()->run(channel);
      const std::vector<MessageBox> asked = {
          {BoxKind::question, "Titulky",
           "Video nemá české titulky. Vytvořit je strojovým překladem z "
           "jazyka „" +
               c.source_name + "“?"}};
      EXPECT_EQ(channel.questions(), asked);
      if (yes) {
        EXPECT_EQ(box, (MessageBox{BoxKind::information, "Hotovo",
                                   "Titulky (strojový překlad z jazyka " +
                                       c.source_name + ") byly uloženy jako " +
                                       _output + ".srt.",
                                   "", _output + ".srt"}));
        // After "Ano" the file holds the fetched entries. The one fetch is the source's address
        // with "&tlang=cs", and the catalogue is not listed a second time.
        EXPECT_EQ(read_file(_output + ".srt"), srt_of(_service->entries));
        // One listing; the translated track of the source, in Czech.
        EXPECT_EQ(_service->calls(),
                  (std::vector<std::string>{
                      "list Ab3_De6-Gh9",
                      "fetch cs https://www.youtube.com/api/timedtext?"
                      "v=Ab3_De6-Gh9&lang=" +
                          c.source_code + "&tlang=cs"}));
        // Removed so the following "Ne" pass can check that no file is left.
        fs::remove(_output + ".srt");
      } else {
        // "Ne" ends in the same box as a video with nothing to translate, built from the same
        // description.
        EXPECT_EQ(box, no_czech_box(_service->description));
        EXPECT_EQ(_service->calls(),
                  std::vector<std::string>{"list Ab3_De6-Gh9"});
        EXPECT_FALSE(fs::exists(_output + ".srt"));
      }
    }
  }
}

// Without a question to ask (the command line's --translate and
// --no-translate), the decision is taken as given.
TEST_F(Action, TranslationDecidedBeforehandAsksNothing) {
  _service->description =
      caption_description(caption_track("en", "English", "", true));
  // `never` ends at once in the no-Czech box. `always` then writes the translation, and neither
  // setting asks anything.
  _settings.translation = front_end::Translation::never;
  EXPECT_EQ(run(), no_czech_box(_service->description));
  _settings.translation = front_end::Translation::always;
  EXPECT_EQ(run()->title, "Hotovo");
  EXPECT_TRUE(_channel.questions().empty());
  EXPECT_EQ(read_file(_output + ".srt"), srt_of(_service->entries));
}

// Other wanted languages: the first found wins, a manually created track
// before a generated one; a translation goes into the first.
TEST_F(Action, PriorityListOfLanguages) {
  _service->description = caption_description(
      caption_track("en", "English", "", true) + "," +
      caption_track("sk", "Slovak (auto-generated)", "asr") + "," +
      caption_track("de", "German"));
  // Czech is absent, Slovak exists only as a generated track, and German as a manual one. Slovak
  // wins because the wanted order is tried first, and its generated track is the one fetched.
  _settings.languages = sublimo::LanguageCodes{"cs", "sk", "de"};
  EXPECT_EQ(run()->title, "Hotovo");
  EXPECT_EQ(_service->calls().back(),
            "fetch sk https://www.youtube.com/api/timedtext?v=Ab3_De6-Gh9"
            "&lang=sk");

  // Neither language has a track, and the description offers only German and Czech to translate
  // into. So nothing is asked, and the plural sentence names both codes as typed.
  _settings.languages = sublimo::LanguageCodes{"pl", "hu"};
  const std::optional<MessageBox> box = run();
  EXPECT_EQ(box->summary, "Video nemá titulky v žádném z jazyků pl, hu.");
  // "pl" alone is a listed language, so the sentence uses its adjective instead of its code.
  _settings.languages = sublimo::LanguageCodes{"pl"};
  EXPECT_EQ(run()->summary, "Video nemá polské titulky.");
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
  // The first description has no translatable track, the second offers no Czech translation, and
  // the third has no tracks at all. Each ends in the no-Czech box, and no file is left behind.
  for (const std::string& description : descriptions) {
    SCOPED_TRACE(description);
    _service->description = description;
    EXPECT_EQ(run(), no_czech_box(description));
    EXPECT_FALSE(fs::exists(_output + ".srt"));
  }
  EXPECT_TRUE(_channel.questions().empty());
}

// An empty name: the catalogue is read first, then the save dialog
// proposes the video's title; the catalogue is not read again.
TEST_F(Action, EmptyNameAsksForOneAfterTheListingProposingTheTitle) {
  _channel.file_name = utf8(_directory / from_utf8("Vybráno"));
  // The name chosen in the dialog has no suffix, so ".srt" is added to it in both the box and the
  // written file.
  EXPECT_EQ(run(VIDEO_URL, ""), (MessageBox{BoxKind::information, "Hotovo",
                                            "Titulky byly uloženy jako " +
                                                *_channel.file_name + ".srt.",
                                            "", *_channel.file_name + ".srt"}));
  // The stand-in's catalogue has no title: the id stands in for it.
  EXPECT_EQ(_channel.file_proposals(),
            std::vector<std::string>{"Ab3_De6-Gh9.srt"});
  EXPECT_EQ(_service->calls().size(), 2u);  // one listing, one document
  EXPECT_EQ(read_file(*_channel.file_name + ".srt"), srt_of(_service->entries));

  // With a title, the title is proposed, made a name Windows takes.
  ScriptedChannel titled;
  // The colon becomes a blank that folds into the next one, and the trailing "?" becomes a blank
  // that is trimmed. The result is "Přednáška 3 Co dál.srt".
  _service->titles["Ab3_De6-Gh9"] = "Přednáška 3: Co dál?";
  // `titled` has no file_name, so its dialog is cancelled and the run ends without a box. Only the
  // proposal is of interest here.
  EXPECT_EQ(work(VIDEO_URL, "")->run(titled), std::nullopt);
  EXPECT_EQ(titled.file_proposals(),
            std::vector<std::string>{"Přednáška 3 Co dál.srt"});

  // In another format and language: its suffix and the language's mark
  // (of the track to be written, or of the translation into the first
  // wanted language); a name chosen gets the format's suffix.
  _service->description =
      caption_description(caption_track("de", "German", "", true));
  // Text format, and a single German manual track that is translatable into German and Czech.
  _settings.format = front_end::SubtitleFormat::txt;
  // With {"en", "de"}, English is absent and the German track gives the ".de" mark. With {"cs"}
  // there is no mark, Czech never being marked.
  for (const auto& [languages, proposal] :
       std::vector<std::pair<sublimo::LanguageCodes, std::string>>{
           {{"en", "de"}, "Přednáška 3 Co dál.de.txt"},
           {{"sk"}, "Přednáška 3 Co dál.sk.txt"},
           {{"cs"}, "Přednáška 3 Co dál.txt"}}) {
    _settings.languages = languages;
    ScriptedChannel other;
    EXPECT_EQ(work(VIDEO_URL, "")->run(other), std::nullopt);
    EXPECT_EQ(other.file_proposals(), std::vector<std::string>{proposal});
  }
  // The chosen name gains ".txt". Its contents are format_subtitles' text, compared through native
  // because the text format is written in text mode.
  ScriptedChannel chosen;
  chosen.file_name = utf8(_directory / from_utf8("přepis"));
  _settings.languages = sublimo::LanguageCodes{"de"};
  EXPECT_EQ(work(VIDEO_URL, "")->run(chosen)->written_file,
            *chosen.file_name + ".txt");
  EXPECT_EQ(read_file(*chosen.file_name + ".txt"),
            native(front_end::format_subtitles(
                _service->entries, front_end::SubtitleFormat::txt)));
  // Back to the default settings: Czech, SRT, and a question for translation.
  _settings = {};

  // Cancel: one listing, nothing fetched, nothing written, no box.
  ScriptedChannel cancelled;
  // "  " counts as empty, so the dialog comes. Cancelling leaves a single listing and no fetch.
  _service = std::make_shared<StandInService>();
  EXPECT_EQ(work(VIDEO_URL, "  ")->run(cancelled), std::nullopt);
  EXPECT_EQ(_service->calls(), std::vector<std::string>{"list Ab3_De6-Gh9"});
  EXPECT_TRUE(cancelled.written_files().empty());

  // A folder chosen as the name: its box, nothing fetched.
  ScriptedChannel folder;
  // A name ending in "/" is a folder. Its box comes after the listing but before any fetch, hence
  // one call.
  folder.file_name = _directory.string() + "/";
  _service = std::make_shared<StandInService>();
  EXPECT_EQ(work(VIDEO_URL, "")->run(folder)->summary,
            "Zadejte název souboru, ne složku.");
  EXPECT_EQ(_service->calls().size(), 1u);
}

// The failure `fail` throws, caught.
template <typename Fail>
std::exception_ptr thrown_by(Fail fail) {
  // Runs real library code and keeps what it throws, so the expected detail is the library's own
  // text rather than one copied into the test.
  try {
    fail();
  } catch (...) {
    return std::current_exception();
  }
  // If nothing is thrown, the test is marked failed and nullptr stands for the failure.
  ADD_FAILURE() << "nothing was thrown";
  return nullptr;
}

// The box's detail: today's text, the prefix and the failure's own text.
std::string detail_of(const std::exception_ptr& failure) {
  // The detail a box must carry for `failure`: the prefix plus what(), or "unknown failure" for a
  // thrown value that is not a std::exception, such as the 42 below.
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
  // The failure, the Czech summary expected for it, and the kind failure_kind must give. Most
  // cases keep the default, other.
  struct FailureCase {
    const char* name;
    std::exception_ptr failure;
    std::string summary;
    front_end::FailureKind kind = front_end::FailureKind::other;
  };
  const std::string id = "Ab3_De6-Gh9";
  const std::string youtube_error =
      "YouTube odpověděl chybou. Zkuste to později.";
  const std::string unexpected =
      "Při získávání titulků nastala neočekávaná chyba.";
  // Packs any thrown value into an exception_ptr, the int 42 of the last case included.
  const auto failure = [](auto thrown) {
    return std::make_exception_ptr(std::move(thrown));
  };
  // Only TooManyRequests is a refusal. AnswerTooLarge and TransportError are connection failures.
  // The other library failures share one YouTube summary. Parse errors in JSON, XML and numbers
  // share UNREADABLE. Anything else, std::exception or not, gets the unexpected-failure summary.
  const std::vector<FailureCase> cases = {
      {"no Czech track",
       failure(sublimo::NoTranscriptFound(id, {"cs"}, "For this video …")),
       NO_CZECH},
      {"captions disabled", failure(sublimo::TranscriptsDisabled(id)),
       NO_CAPTIONS},
      {"no transcript available", failure(sublimo::NoTranscriptAvailable(id)),
       NO_CAPTIONS},
      {"video unavailable", failure(sublimo::VideoUnavailable(id)),
       UNAVAILABLE},
      {"invalid video id", failure(sublimo::InvalidVideoId(id)), UNAVAILABLE},
      {"too many requests", failure(sublimo::TooManyRequests(id)), REFUSED,
       front_end::FailureKind::refused},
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
      {"an answer too large",
       failure(sublimo::AnswerTooLarge(
           "cannot get https://www.youtube.com/watch?v=Ab3_De6-Gh9: answer "
           "too large (more than 64 MiB)")),
       "YouTube poslal neobvykle velkou odpověď.",
       front_end::FailureKind::connection},
      {"libcurl missing",
       failure(
           sublimo::CurlLibraryMissing("cannot load libcurl.so.4: not found")),
       "Chybí knihovna libcurl; nainstalujte balíček libcurl4."},
      {"playlist unavailable",
       failure(
           sublimo::PlaylistUnavailable("PLx", "This playlist is private.")),
       "Seznam videí není dostupný. Zkontrolujte adresu: seznam možná "
       "neexistuje nebo je soukromý."},
      {"a mix",
       failure(sublimo::PlaylistUnavailable(
           "RDAb3_De6-Gh9", sublimo::PlaylistUnavailable::MIX_REASON)),
       "Adresa patří do mixu, který YouTube sestavuje sám; ten nelze načíst "
       "jako seznam videí."},
      {"transport",
       failure(sublimo::TransportError(
           "cannot get https://www.youtube.com/watch?v=Ab3_De6-Gh9: Couldn't "
           "resolve host name")),
       "Nepodařilo se spojit s YouTube. Zkontrolujte připojení k internetu.",
       front_end::FailureKind::connection},
      {"malformed JSON",
       failure(sublimo::JsonError(
           "[json.exception.parse_error.101] parse error at line 1, column "
           "18: syntax error while parsing value - unexpected end of input; "
           "expected '[', '{', or a literal")),
       UNREADABLE},
      {"JSON without a member",
       failure(sublimo::JsonError(
           "[json.exception.out_of_range.403] key 'captionTracks' not found")),
       UNREADABLE},
      {"malformed XML", thrown_by([] {
         (void)sublimo::detail::TranscriptParser().parse("<transcript><text>");
       }),
       UNREADABLE},
      {"XML without a start", thrown_by([] {
         (void)sublimo::detail::TranscriptParser().parse(
             "<transcript><text dur=\"1\">x</text></transcript>");
       }),
       UNREADABLE},
      {"not a number",
       thrown_by([] { (void)sublimo::detail::read_double("1,5"); }),
       UNREADABLE},
      {"another platform failure",
       failure(std::runtime_error("cannot create a curl handle")), unexpected},
      {"a file-system failure outside writing",
       failure(std::system_error(EIO, std::generic_category(), "cannot read")),
       unexpected},
      {"not a std::exception", failure(42), unexpected},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fetch rethrows the case's failure, so it arrives after a successful listing. `c` is
    // captured by reference and stays alive for this iteration's run.
    _service->fetching =
        [&](const sublimo::Transcript&) -> std::vector<TranscriptEntry> {
      std::rethrow_exception(c.failure);
    };
    const MessageBox expected{BoxKind::error, "Chyba", c.summary,
                              detail_of(c.failure)};
    EXPECT_EQ(run(), expected);
    // The kind is read from the same exception_ptr the box was built from.
    EXPECT_EQ(front_end::failure_kind(c.failure), c.kind);
    // Reported as it happened, with its kind, before the box.
    EXPECT_EQ(_channel.failures().back(),
              (front_end::FailureReport{0, {}, expected, c.kind}));
    EXPECT_FALSE(fs::exists(_output + ".srt"));
  }
  // The same after "Ano": the translation's failures.
  _service->description =
      caption_description(caption_track("en", "English", "", true));
  // Only an English, translatable track, so after "Ano" it is the translation's fetch that throws.
  _service->fetching =
      [](const sublimo::Transcript&) -> std::vector<TranscriptEntry> {
    throw sublimo::TooManyRequests("Ab3_De6-Gh9");
  };
  _channel.answers = {true};
  const std::optional<MessageBox> box = run();
  EXPECT_EQ(box->summary, REFUSED);
  EXPECT_EQ(box->detail,
            ERROR_PREFIX + sublimo::TooManyRequests("Ab3_De6-Gh9").what());
}

// A transcript the action will not write: no entries at all, or a time
// that is negative or not a number. Refused before any file is touched;
// the detail names the entry.
TEST_F(Action, UnusableTranscriptsAreRefusedBeforeWriting) {
  // Values for times that are not numbers, infinite, or finite but overflowing when added.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double huge = std::numeric_limits<double>::max();
  struct UnusableCase {
    const char* name;
    std::vector<TranscriptEntry> entries;
    std::string summary;
    std::string detail;
  };
  // Two valid entries, the second with a zero-length gap before it.
  const std::vector<TranscriptEntry> good = {{"První", 0.0, 1.0},
                                             {"Druhý", 1.0, 1.0}};
  // Appends the bad entry after the two good ones, so the detail always names it entry 3, counting
  // from 1.
  const auto with = [&](TranscriptEntry entry) {
    std::vector<TranscriptEntry> entries = good;
    entries.push_back(std::move(entry));
    return entries;
  };
  // An empty transcript gets NO_CAPTIONS, and every bad time gets UNREADABLE. DBL_MAX + DBL_MAX is
  // infinite, so two finite times still give "an end beyond every time". The numbers print in
  // shortest exact form: 2 as "2", DBL_MAX with 17 digits. The long text is quoted up to its 40th
  // character, then "…".
  const std::vector<UnusableCase> cases = {
      {"no entries", {}, NO_CAPTIONS, "the transcript has no entries"},
      {"a negative start", with({"Třetí", -1.5, 2.0}), UNREADABLE,
       "the transcript's entry 3 (start -1.5, duration 2, \"Třetí\") has a "
       "negative start"},
      {"a negative duration", with({"Třetí", 2.0, -0.25}), UNREADABLE,
       "the transcript's entry 3 (start 2, duration -0.25, \"Třetí\") has a "
       "negative duration"},
      {"a start that is not a number", with({"x", nan, 1.0}), UNREADABLE,
       "the transcript's entry 3 (start nan, duration 1, \"x\") has a start "
       "that is not a finite number"},
      {"a duration that is not a number", with({"x", 1.0, nan}), UNREADABLE,
       "the transcript's entry 3 (start 1, duration nan, \"x\") has a "
       "duration that is not a finite number"},
      {"an infinite duration", with({"x", 1.0, inf}), UNREADABLE,
       "the transcript's entry 3 (start 1, duration inf, \"x\") has a "
       "duration that is not a finite number"},
      {"an end that overflows", with({"x", huge, huge}), UNREADABLE,
       "the transcript's entry 3 (start 1.7976931348623157e+308, duration "
       "1.7976931348623157e+308, \"x\") has an end beyond every time"},
      {"a long text is quoted in part",
       with({"Tohle je velmi dlouhý titulek, který pokračuje a pokračuje", -1,
             1}),
       UNREADABLE,
       "the transcript's entry 3 (start -1, duration 1, \"Tohle je velmi "
       "dlouhý titulek, který pok…\") has a negative start"},
  };
  // Old contents that any write would replace.
  const std::string old_contents =
      "1\n00:00:00,000 --> 00:00:01,000\nstaré\n\n";
  for (const UnusableCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Rewritten in binary mode before each case, so the later comparison shows the run left the
    // file byte for byte.
    std::ofstream(_output + ".srt", std::ios::binary) << old_contents;
    _service->entries = c.entries;
    EXPECT_EQ(run(), (MessageBox{BoxKind::error, "Chyba", c.summary,
                                 ERROR_PREFIX + c.detail}));
    // The old file stays as it was: nothing was written.
    EXPECT_EQ(read_file(_output + ".srt"), old_contents);
  }
}

// The file is written after the retrieval: its failures name the file,
// the detail is the writer's own text.
TEST_F(Action, WriteFailuresNameTheFile) {
  // A folder that does not exist: retrieved first, then write_srt fails.
  const std::string missing = (_directory / "chybi" / "titulky").string();
  // What write_srt itself throws for a file in a folder that does not exist. The expected detail
  // is therefore the writer's own text.
  const std::exception_ptr cannot_open =
      thrown_by([&] { front_end::write_srt({}, missing + ".srt"); });
  EXPECT_EQ(run(VIDEO_URL, missing),
            (MessageBox{BoxKind::error, "Chyba",
                        "Titulky se nepodařilo uložit do souboru „" + missing +
                            ".srt“.",
                        detail_of(cannot_open)}));
  // The missing folder is not created for the file. The two calls show that the listing and fetch
  // came before the write failed.
  EXPECT_FALSE(fs::exists(_directory / "chybi"));
  EXPECT_EQ(_service->calls().size(), 2u);

  // A disk that fills up while the cues are written.
  const std::exception_ptr no_space = std::make_exception_ptr(std::system_error(
      ENOSPC, std::generic_category(), "cannot write file " + _output));
  // A writer that fails as a full disk would, after retrieval has succeeded. The summary still
  // names the file.
  _channel.writer = [&](const std::vector<TranscriptEntry>&, const std::string&,
                        front_end::SubtitleFormat) {
    std::rethrow_exception(no_space);
  };
  EXPECT_EQ(run(), (MessageBox{BoxKind::error, "Chyba",
                               "Titulky se nepodařilo uložit do souboru „" +
                                   _output + ".srt“.",
                               detail_of(no_space)}));
}

// ------------------------------------------------------------ lists

// A course of six videos: Czech captions, none (but English to
// translate), an unplayable one, one that fails, Czech again, and one more
// without Czech.
class List : public Action {
 protected:
  // The list's folder "kurz" inside the test's folder. It is not created here, since start makes
  // it.
  void SetUp() override {
    Action::SetUp();
    _folder = (_directory / "kurz").string();
    set_up_course(*_service);
  }

  // Videos 1 and 5 take the default Czech description, and 2 and 6 only have English to translate.
  // Video 3 is marked unplayable, and video 4's listing throws VideoUnavailable. Static, so a test
  // can rebuild the course on a fresh service.
  static void set_up_course(StandInService& service) {
    sublimo::Playlist playlist{"PLkurz", "Kurz češtiny", {}};
    const auto video = [&](std::string id, std::string title,
                           std::size_t position, bool playable = true) {
      playlist.videos.push_back(
          {std::move(id), std::move(title), position, playable});
    };
    video("video00001a", "Úvod", 1);
    video("video00002b", "Bez češtiny", 2);
    video("video00003c", "Smazané video", 3, false);
    video("video00004d", "Chyba: 404?", 4);
    video("video00005e", "Závěr", 5);
    video("video00006f", "Také bez češtiny", 6);
    service.playlists["PLkurz"] = playlist;
    const std::string english =
        caption_description(caption_track("en", "English", "", true));
    service.descriptions["video00002b"] = english;
    service.descriptions["video00006f"] = english;
    // Only video 4 fails, and it fails at its listing, before any fetch.
    service.listing = [](const std::string& id) {
      if (id == "video00004d") throw sublimo::VideoUnavailable(id);
    };
  }

  std::string playlist_url() const {
    return "https://www.youtube.com/playlist?list=PLkurz";
  }

  // The path of a file in the list's folder. Both parts go through from_utf8, so Czech titles
  // match the names written.
  fs::path file(const std::string& name) const {
    return from_utf8(_folder) / from_utf8(name);
  }

  std::string _folder;
};

// The whole course runs once answering "Ano" and once answering "Ne" to the single translation
// question.
TEST_F(List, FetchesEveryPlayableVideoIntoNumberedFiles) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Ano" : "Ne");
    // Folder and service are rebuilt for each pass, so the files and calls checked belong to this
    // pass only.
    fs::remove_all(_folder);
    _service = std::make_shared<StandInService>();
    set_up_course(*_service);
    ScriptedChannel channel;
    channel.answers = {yes};
    auto started = start(playlist_url(), _folder);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Work>>(started));
    // The folder is made before any request.
    EXPECT_TRUE(fs::is_directory(_folder));
    EXPECT_TRUE(_service->calls().empty());
    const std::optional<MessageBox> box =
        std::get<std::unique_ptr<Work>>(started)->run(channel);

    // One question, at the first video without Czech, for both of them.
    ASSERT_EQ(channel.questions().size(), 1u);
    // The two lanes may reach either video without Czech first, so either title is accepted. That
    // one answer then covers the other video.
    const std::string asked = channel.questions()[0].summary;
    EXPECT_TRUE(asked ==
                    "Video „Bez češtiny“ nemá české titulky. Vytvořit je "
                    "strojovým překladem (i u dalších videí bez českých "
                    "titulků)?" ||
                asked ==
                    "Video „Také bez češtiny“ nemá české titulky. Vytvořit je "
                    "strojovým překladem (i u dalších videí bez českých "
                    "titulků)?")
        << asked;

    // Two-digit positions, since six needs no more. Translated files are Czech and so carry no
    // mark.
    std::set<std::string> expected_files = {"01 Úvod.srt", "05 Závěr.srt"};
    if (yes) {
      expected_files.insert({"02 Bez češtiny.srt", "06 Také bez češtiny.srt"});
    }
    EXPECT_EQ(names_in(_folder), expected_files);
    for (const std::string& name : expected_files) {
      EXPECT_EQ(read_file(file(name)), srt_of(_service->entries)) << name;
    }
    // One line per unsaved video, "position. title: reason", in position order. The unplayable
    // video is "nelze přehrát" and video 4 carries UNAVAILABLE. With "Ne", both videos without
    // Czech are listed too.
    const std::string detail =
        yes ? "3. Smazané video: nelze přehrát\n4. Chyba: 404?: " + UNAVAILABLE
            : "2. Bez češtiny: " + NO_CZECH +
                  "\n3. Smazané video: nelze přehrát\n4. Chyba: 404?: " +
                  UNAVAILABLE + "\n6. Také bez češtiny: " + NO_CZECH;
    // Counts saved files out of all six, the unplayable one included: 4 or 2 of 6.
    MessageBox expected{BoxKind::information, "Hotovo",
                        "Uloženo " + std::to_string(expected_files.size()) +
                            " z 6 titulků do složky „" + _folder + "“.",
                        detail};
    expected.written_folder = _folder;
    EXPECT_EQ(box, expected);

    // The list once, each playable video listed once, the unplayable never.
    std::multiset<std::string> calls;
    for (const std::string& call : _service->calls()) {
      calls.insert(call.substr(0, call.find(' ', call.find(' ') + 1)));
    }
    // "playlist PLkurz" also has no second blank, so it is counted whole.
    EXPECT_EQ(calls.count("playlist PLkurz"), 1u);
    for (const char* id : {"video00001a", "video00002b", "video00004d",
                           "video00005e", "video00006f"}) {
      EXPECT_EQ(calls.count(std::string("list ") + id), 1u) << id;
    }
    EXPECT_EQ(calls.count("list video00003c"), 0u);

    // Progress from 0 to all six, each video named as it starts.
    const std::vector<Progress> shown = channel.progress_shown();
    // The first progress is 0 of 6 with no video named, and the last has all six done, the
    // unplayable one included.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), (Progress{0, 6, 0, ""}));
    EXPECT_EQ(shown.back().done, 6u);
    std::set<std::string> lines;
    for (const Progress& progress : shown) {
      EXPECT_EQ(progress.total, 6u);
      // progress_line renders "Video k z 6: title". The unplayable video is counted but never
      // shown as started.
      lines.insert(front_end::progress_line(progress));
    }
    EXPECT_TRUE(lines.count("Video 1 z 6: Úvod"));
    EXPECT_TRUE(lines.count("Video 4 z 6: Chyba: 404?"));
    EXPECT_FALSE(lines.count("Video 3 z 6: Smazané video"));

    // Each video not saved reported once, as it happened, with its box.
    std::map<std::size_t, front_end::FailureReport> reports;
    // emplace returns false for a second report of the same position, so a video reported twice
    // fails here.
    for (const front_end::FailureReport& report : channel.failures()) {
      EXPECT_TRUE(reports.emplace(report.position, report).second)
          << report.position;
    }
    std::vector<std::size_t> reported;
    for (const auto& [position, report] : reports) {
      reported.push_back(position);
    }
    // With "Ano" only 3 and 4 go unsaved. With "Ne", 2 and 6 join them.
    const std::vector<std::size_t> expected_reports =
        yes ? std::vector<std::size_t>{3, 4}
            : std::vector<std::size_t>{2, 3, 4, 6};
    EXPECT_EQ(reported, expected_reports);
    EXPECT_EQ(reports[3].title, "Smazané video");
    EXPECT_EQ(reports[3].box.summary, "Video nelze přehrát.");
    EXPECT_EQ(reports[4].title, "Chyba: 404?");
    EXPECT_EQ(reports[4].box.summary, UNAVAILABLE);
    EXPECT_TRUE(reports[4].box.detail.starts_with(ERROR_PREFIX))
        << reports[4].box.detail;
    EXPECT_EQ(reports[4].kind, front_end::FailureKind::other);
  }
}

TEST_F(List, StoppedMidwayKeepsWhatIsWrittenAndSaysSo) {
  // With the descriptions cleared and no listing hook, every playable video has Czech and none
  // fails: five to save.
  _service->descriptions.clear();
  _service->listing = nullptr;
  // "Zastavit" once two files are written: the videos in hand are
  // finished, no further one is started.
  _channel.stop = [this] { return _channel.written_files().size() >= 2; };
  const std::optional<MessageBox> box = run(playlist_url(), _folder);
  ASSERT_TRUE(box);
  const std::set<std::string> files = names_in(_folder);
  // At least two files, since stopping waits for two. Fewer than five, because video 6 is shown as
  // not saved.
  EXPECT_GE(files.size(), 2u);
  EXPECT_LT(files.size(), 5u);
  // Every file whole; no temporary file left.
  for (const std::string& name : files) {
    EXPECT_EQ(read_file(file(name)), srt_of(_service->entries)) << name;
  }
  EXPECT_EQ(box->kind, BoxKind::information);
  // The count comes from the folder itself, so the box agrees with what is on disk.
  EXPECT_EQ(box->summary, "Uloženo " + std::to_string(files.size()) +
                              " z 6 titulků do složky „" + _folder +
                              "“. Ukládání bylo zastaveno.");
  EXPECT_NE(box->detail.find("6. Také bez češtiny: neuloženo, ukládání bylo "
                             "zastaveno"),
            std::string::npos)
      << box->detail;
  // The unplayable one stays unplayable, reached or not.
  EXPECT_NE(box->detail.find("3. Smazané video: nelze přehrát"),
            std::string::npos)
      << box->detail;
}

// "Zastavit" once every video is in hand stops nothing: the box says
// nothing of stopping.
TEST_F(List, StoppedAfterTheLastVideoSaysNothingOfStopping) {
  _service->descriptions.clear();
  _service->listing = nullptr;
  // The stop comes only once all five playable videos are saved, so there is nothing left to stop.
  _channel.stop = [this] { return _channel.written_files().size() >= 5; };
  const std::optional<MessageBox> box = run(playlist_url(), _folder);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->summary, "Uloženo 5 z 6 titulků do složky „" + _folder + "“.");
  EXPECT_EQ(box->detail, "3. Smazané video: nelze přehrát");
}

// YouTube refusing further requests stops the list: no video is started
// after the refusal, whether it asks for a captcha or answers 429 (Too
// Many Requests) to any request. With one lane the order is fixed: video 1
// saved, video 2 refused, the rest left; with two, the other lane may
// finish a video it took before the refusal arrived.
TEST_F(List, TooManyRequestsStopsTheListAtOnce) {
  // refuse throws for video 2. summary is what that video's own detail line must say.
  struct Case {
    const char* name;
    std::function<void(const std::string&)> refuse;
    std::string summary;  // of the refused video
  };
  // The 429 answer reaches a list as YouTubeRequestFailed. list_failure_kind counts it as a
  // refusal, as a later test shows, but its own line keeps the generic YouTube summary.
  const Case cases[] = {
      {"the captcha page",
       [](const std::string& id) { throw sublimo::TooManyRequests(id); },
       REFUSED},
      {"an answer 429",
       [](const std::string& id) {
         throw sublimo::YouTubeRequestFailed(
             id, std::runtime_error("429 Client Error: Too Many Requests for "
                                    "url: https://www.youtube.com/watch?v=" +
                                    id));
       },
       "YouTube odpověděl chybou. Zkuste to později."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(from_utf8(_folder));
    _service->descriptions.clear();
    // `c` is captured by reference. It outlives both runs of this iteration.
    _service->listing = [&c](const std::string& id) {
      if (id == "video00002b") c.refuse(id);
    };
    // ListWork is built straight from the playlist so set_lanes can be called before run. Since
    // start_generation is bypassed, the folder must be made by hand.
    sublimo::Playlist course = _service->playlists["PLkurz"];
    fs::create_directories(from_utf8(_folder));
    front_end::ListWork one_lane(_service, _settings, _folder, course);
    one_lane.set_lanes(1);
    // The service keeps its calls across the cases, so only those after this point are compared.
    const std::size_t calls_before = _service->calls().size();
    const std::optional<MessageBox> box = one_lane.run(_channel);
    std::vector<std::string> calls = _service->calls();
    calls.erase(calls.begin(),
                calls.begin() + static_cast<std::ptrdiff_t>(calls_before));
    ASSERT_TRUE(box);
    EXPECT_EQ(names_in(_folder), std::set<std::string>{"01 Úvod.srt"});
    // Of six videos, 1 is saved, 2 refused and 3 unplayable, leaving 4, 5 and 6. czech_count's
    // form for three gives "3 videa".
    EXPECT_EQ(box->summary,
              "Uloženo 1 z 6 titulků do složky „" + _folder +
                  "“. YouTube teď z tohoto připojení odmítá další požadavky a "
                  "chce ověřit, že nejste robot; zbývají 3 videa. Zkuste to "
                  "později.");
    EXPECT_EQ(box->detail,
              "2. Bez češtiny: " + c.summary +
                  "\n3. Smazané video: nelze přehrát"
                  "\n4. Chyba: 404?: neuloženo, YouTube odmítl další požadavky"
                  "\n5. Závěr: neuloženo, YouTube odmítl další požadavky"
                  "\n6. Také bez češtiny: neuloženo, YouTube odmítl další "
                  "požadavky");
    // The outcome records the refusal apart from the box's text.
    EXPECT_TRUE(one_lane.outcome().refused);
    // Nothing listed after the refusal.
    EXPECT_EQ(calls,
              (std::vector<std::string>{
                  "list video00001a",
                  "fetch cs https://www.youtube.com/api/timedtext?v=Ab3_De6-"
                  "Gh9&lang=cs",
                  "list video00002b"}));

    // Two lanes: at most the video the other lane held is saved besides.
    fs::remove_all(from_utf8(_folder));
    // The same course through run, with its default lanes. Only the refused video's line and the
    // ending are fixed, as the other lane's timing varies.
    const std::optional<MessageBox> two = run(playlist_url(), _folder);
    ASSERT_TRUE(two);
    EXPECT_NE(two->detail.find("2. Bez češtiny: " + c.summary),
              std::string::npos)
        << two->detail;
    EXPECT_TRUE(two->summary.ends_with(". Zkuste to později.")) << two->summary;
  }
}

// A 429 answer to a single video keeps its own box and kind.
TEST_F(Action, AnAnswer429ToASingleVideoKeepsItsBox) {
  const std::exception_ptr failure =
      std::make_exception_ptr(sublimo::YouTubeRequestFailed(
          "Ab3_De6-Gh9",
          std::runtime_error("429 Client Error: Too Many Requests for url: "
                             "https://www.youtube.com/watch?v=Ab3_De6-Gh9")));
  // A single video keeps the generic kind. In a list, the 429 status makes the same failure a
  // refusal.
  EXPECT_EQ(front_end::failure_kind(failure), front_end::FailureKind::other);
  EXPECT_EQ(front_end::list_failure_kind(failure),
            front_end::FailureKind::refused);
  // Other statuses are not refusals, in a list either.
  EXPECT_EQ(front_end::list_failure_kind(
                std::make_exception_ptr(sublimo::YouTubeRequestFailed(
                    "Ab3_De6-Gh9",
                    std::runtime_error("403 Client Error: Forbidden for url: "
                                       "https://www.youtube.com/watch")))),
            front_end::FailureKind::other);
}

TEST_F(List, NothingSavedIsAnError) {
  // Every listing fails as a connection failure would.
  _service->listing = [](const std::string& id) {
    throw sublimo::TransportError("cannot get " + id);
  };
  const std::optional<MessageBox> box = run(playlist_url(), _folder);
  // The connection's failures are reported as such.
  ASSERT_EQ(_channel.failures().size(), 6u);
  // Six reports in all: five connection failures, and the unplayable video 3, which is reported as
  // other without ever being listed.
  for (const front_end::FailureReport& report : _channel.failures()) {
    EXPECT_EQ(report.kind, report.position == 3
                               ? front_end::FailureKind::other
                               : front_end::FailureKind::connection)
        << report.position;
  }
  // With nothing saved, the box is an error and names no folder.
  EXPECT_EQ(box->kind, BoxKind::error);
  EXPECT_EQ(box->title, "Chyba");
  EXPECT_EQ(box->summary, "Nic se neuložilo.");
  EXPECT_TRUE(box->written_folder.empty());
}

TEST_F(List, AListThatCannotBeReadGivesItsBox) {
  // "PLjiny" is not among the service's playlists, so list_playlist throws PlaylistUnavailable
  // before any video is tried.
  const std::optional<MessageBox> box =
      run("https://www.youtube.com/playlist?list=PLjiny", _folder);
  EXPECT_EQ(box->summary,
            "Seznam videí není dostupný. Zkontrolujte adresu: seznam možná "
            "neexistuje nebo je soukromý.");
  EXPECT_EQ(box->kind, BoxKind::error);
  // The list's own failure is reported once, at position 0 with no title, carrying the same box.
  const std::vector<front_end::FailureReport> reports = {{0, {}, *box}};
  EXPECT_EQ(_channel.failures(), reports);
}

// Equal titles get numbered names; the position's digits follow the list.
TEST_F(List, EqualTitlesAndLongListsNameTheirFiles) {
  // 120 videos with ids "v1000000001" onward. The first two share the title "Stejné".
  sublimo::Playlist playlist{"PLdlouhy", "", {}};
  for (std::size_t i = 1; i <= 120; ++i) {
    playlist.videos.push_back({"v" + std::to_string(1000000000 + i),
                               i <= 2 ? "Stejné" : "Díl " + std::to_string(i),
                               i, true});
  }
  // Both first videos carry position 1, so their names collide and the second gets " (2)". Three
  // digits because the list has 120 videos.
  playlist.videos[1].position = 1;  // YouTube's own numbers, as listed
  _service->playlists["PLdlouhy"] = playlist;
  _service->descriptions.clear();
  _service->listing = nullptr;
  run("https://www.youtube.com/playlist?list=PLdlouhy", _folder);
  const std::set<std::string> files = names_in(_folder);
  EXPECT_EQ(files.size(), 120u);
  EXPECT_TRUE(files.count("001 Stejné.srt"));
  EXPECT_TRUE(files.count("001 Stejné (2).srt"));
  EXPECT_TRUE(files.count("120 Díl 120.srt"));
}

// A list of addresses learns its titles as the videos are read: equal
// titles are still numbered by position, whichever video finishes first.
TEST_F(List, EqualTitlesOfAListOfAddressesAreNumberedByPosition) {
  // The addresses come without titles, and the service's `titles` supply them when each video is
  // listed.
  _service->descriptions.clear();
  _service->listing = nullptr;
  _service->titles = {{"video0000001", "Stejné"}, {"video0000002", "Stejné"}};
  const std::map<std::string, std::vector<TranscriptEntry>> entries = {
      {"video0000001", {{"první", 0, 1}}}, {"video0000002", {{"druhé", 0, 1}}}};
  for (const bool second_first : {true, false}) {
    SCOPED_TRACE(second_first ? "the second finishes first"
                              : "the first finishes first");
    fs::remove_all(_folder);
    fs::create_directories(_folder);
    // The video that comes last is read last (its listing waits until the
    // other's transcript is being fetched) and written last (its fetch
    // waits until the other's file is written).
    const std::string last = second_first ? "video0000001" : "video0000002";
    // Atomic, because the two lanes' threads set and read them while the test's thread waits in
    // run.
    std::atomic<bool> other_fetching{false};
    std::atomic<bool> other_written{false};
    // The last video's listing spins until the other video's fetch has begun.
    _service->listing = [&](const std::string& video_id) {
      if (video_id == last) {
        while (!other_fetching) std::this_thread::yield();
      }
    };
    // The other video marks its fetch as begun. The last one spins until the other's file is
    // written, which fixes the order of writes.
    _service->fetching = [&](const sublimo::Transcript& transcript) {
      if (transcript.video_id() == last) {
        while (!other_written) std::this_thread::yield();
      } else {
        other_fetching = true;
      }
      return entries.at(transcript.video_id());
    };
    ScriptedChannel channel;
    std::vector<std::string> order;
    // Writes as usual, records which transcript was written, and releases the waiting video once
    // the other's file exists.
    channel.writer = [&](const std::vector<TranscriptEntry>& transcript,
                         const std::string& file,
                         front_end::SubtitleFormat format) {
      front_end::write_subtitles(transcript, file, format);
      order.push_back(transcript.at(0).text);
      if (transcript.at(0).text != entries.at(last).at(0).text) {
        other_written = true;
      }
    };
    // Items of {id, no title, position} named by title alone, with no position prefix.
    front_end::ListWork work(
        _service, _settings, _folder,
        std::vector<front_end::ListItem>{{"video0000001", "", 1},
                                         {"video0000002", "", 2}},
        front_end::ListNaming::by_title);
    work.run(channel);
    // Confirms the intended order of writes took place before the names are checked.
    EXPECT_EQ(order.front(), second_first ? "druhé" : "první");
    // Whichever was written first, position 1 gets "Stejné.srt" and position 2 gets the number.
    EXPECT_EQ(read_file(file("Stejné.srt")),
              srt_of(entries.at("video0000001")));
    EXPECT_EQ(read_file(file("Stejné (2).srt")),
              srt_of(entries.at("video0000002")));
  }
}

// Titles that differ only in case: two names on Linux, where they are two
// files; numbered on Windows, where they would be one. Either way two whole
// files.
TEST_F(List, TitlesDifferingInCaseGiveTwoWholeFiles) {
#ifdef _WIN32
  const bool one_file = true;
#else
  const bool one_file = false;
#endif
  _service->descriptions.clear();
  _service->listing = nullptr;
  _service->titles = {{"video0000001", "Úvod"},
                      {"video0000002", "úvod"},
                      {"video0000003", "Čeština"},
                      {"video0000004", "ČEŠTINA"}};
  // Each entry's text is its video's id, so every file shows which video wrote it.
  _service->fetching = [](const sublimo::Transcript& transcript) {
    return std::vector<TranscriptEntry>{{transcript.video_id(), 0, 1}};
  };
  std::vector<front_end::ListItem> items;
  for (std::size_t i = 1; i <= 4; ++i) {
    // Ids "video0000001" to "video0000004", the ones the titles map knows.
    items.push_back({"video000000" + std::to_string(i), "", i});
  }
  fs::create_directories(_folder);
  front_end::ListWork(_service, _settings, _folder, items,
                      front_end::ListNaming::by_title)
      .run(_channel);
  const std::map<std::string, std::string> expected = {
      {"Úvod.srt", "video0000001"},
      {one_file ? "úvod (2).srt" : "úvod.srt", "video0000002"},
      {"Čeština.srt", "video0000003"},
      {one_file ? "ČEŠTINA (2).srt" : "ČEŠTINA.srt", "video0000004"}};
  EXPECT_EQ(names_in(_folder).size(), expected.size());
  for (const auto& [name, video] : expected) {
    EXPECT_EQ(read_file(file(name)), srt_of({{video, 0, 1}})) << name;
  }
}

#ifndef _WIN32
// Two names that are one file (here a link left from before; a folder that
// ignores case does the same): the second video never writes over the
// first one's file of this run.
TEST_F(List, AFileWrittenInThisRunIsNeverWrittenOver) {
  _service->descriptions.clear();
  _service->listing = nullptr;
  _service->titles = {{"video0000001", "A"}, {"video0000002", "B"}};
  _service->fetching = [](const sublimo::Transcript& transcript) {
    return std::vector<TranscriptEntry>{{transcript.video_id(), 0, 1}};
  };
  fs::create_directories(_folder);
  // "A.srt" holds text from before the run. "B.srt" is a symbolic link to it, so the two names are
  // one file.
  std::ofstream(file("A.srt"), std::ios::binary) << "loni\n";
  fs::create_symlink("A.srt", file("B.srt"));
  front_end::ListWork work(
      _service, _settings, _folder,
      std::vector<front_end::ListItem>{{"video0000001", "", 1},
                                       {"video0000002", "", 2}},
      front_end::ListNaming::by_title);
  // One lane fixes the order: video 1 writes A.srt first, then video 2 finds that B.srt leads to
  // that file and takes "B (2).srt".
  work.set_lanes(1);
  work.run(_channel);
  // The old text in A.srt is replaced by this run's video 1, and the link itself is left as it
  // was.
  EXPECT_EQ(read_file(file("A.srt")), srt_of({{"video0000001", 0, 1}}));
  EXPECT_EQ(read_file(file("B (2).srt")), srt_of({{"video0000002", 0, 1}}));
  EXPECT_TRUE(fs::is_symlink(file("B.srt")));
}
#endif

// A list in the settings' format and languages: each file in the format,
// named "NN Title" with the mark of the language written unless Czech.
TEST_F(List, FormatAndLanguageNameTheFiles) {
  // Videos 2 and 6 have English, the first wanted language, so they gain ".en". Videos 1 and 5
  // fall back to Czech without a mark. Video 3 is unplayable and video 4 fails: 4 of 6.
  _settings.format = front_end::SubtitleFormat::vtt;
  _settings.languages = sublimo::LanguageCodes{"en", "cs"};
  const std::optional<MessageBox> box = run(playlist_url(), _folder);
  EXPECT_EQ(box->summary, "Uloženo 4 z 6 titulků do složky „" + _folder + "“.");
  EXPECT_EQ(
      names_in(_folder),
      (std::set<std::string>{"01 Úvod.vtt", "02 Bez češtiny.en.vtt",
                             "05 Závěr.vtt", "06 Také bez češtiny.en.vtt"}));
  // WebVTT is written in text mode, so it is compared through native.
  const std::string expected = front_end::format_subtitles(
      _service->entries, front_end::SubtitleFormat::vtt);
  for (const std::string& name : names_in(_folder)) {
    EXPECT_EQ(read_file(file(name)), native(expected)) << name;
  }

  // A title that looks like another's marked name takes no file of it.
  sublimo::Playlist playlist{"PLznacka", "", {}};
  // Both videos are at position 1. The English mark on "01 Úvod" and the title "01 Úvod.en" with
  // no mark would both give "01 Úvod.en.vtt". Two files show they did not share it.
  playlist.videos.push_back({"video00002b", "Úvod", 1, true});     // English
  playlist.videos.push_back({"video00001a", "Úvod.en", 1, true});  // Czech
  _service->playlists["PLznacka"] = playlist;
  fs::remove_all(_folder);
  EXPECT_EQ(
      run("https://www.youtube.com/playlist?list=PLznacka", _folder)->summary,
      "Uloženo 2 z 2 titulků do složky „" + _folder + "“.");
  EXPECT_EQ(names_in(_folder).size(), 2u);
}

// The folder of a list: made when missing (one level), refused when it
// cannot be, before any request; an empty field asks for one.
TEST_F(List, FolderBeforeAnyRequest) {
  // A blank folder name asks for a folder instead of giving a box.
  EXPECT_TRUE(std::holds_alternative<front_end::FolderNeeded>(
      start(playlist_url(), " ")));
  // An ordinary file where a folder is wanted.
  const fs::path file = _directory / "soubor.txt";
  std::ofstream(file) << "x";
  const auto box_for = [&](const std::string& folder) {
    const auto started = start(playlist_url(), folder);
    return std::holds_alternative<MessageBox>(started)
               ? std::get<MessageBox>(started).summary
               : std::string("work");
  };
  EXPECT_EQ(box_for(file.string()),
            "„" + file.string() + "“ není složka. Zvolte složku pro titulky.");
  // Two levels are missing. Only one level may be created, so the box names the missing parent and
  // nothing is made.
  const fs::path deep = _directory / "a" / "b";
  EXPECT_EQ(box_for(deep.string()),
            "Složku „" + deep.string() + "“ nelze vytvořit: složka „" +
                (_directory / "a").string() + "“ neexistuje.");
  EXPECT_FALSE(fs::exists(_directory / "a"));
  // One missing level, typed with a trailing separator: it is created and a work follows.
  EXPECT_EQ(box_for((_directory / "nova").string() + "/"), "work");
  EXPECT_TRUE(fs::is_directory(_directory / "nova"));
  EXPECT_TRUE(_service->calls().empty());
}

// A video opened from a playlist: the list is read first and the user
// asked; "Ano" saves the list into a folder, "Ne" the video alone.
TEST_F(List, VideoOfAListAsksWhetherToSaveTheWholeList) {
  // A video address that also carries a list and an index.
  const std::string address =
      "https://www.youtube.com/watch?v=video00005e&list=PLkurz&index=5";
  const std::string question =
      "Adresa patří do seznamu videí „Kurz češtiny“ (6 videí). Uložit titulky "
      "všech videí ze seznamu?";

  // "Ne": the video alone, under the typed name.
  _channel.answers = {false};
  // "Ne" to the list question. The list was read first, as the first call shows, and then the
  // video was saved alone.
  EXPECT_EQ(run(address, _output)->summary,
            "Titulky byly uloženy jako " + _output + ".srt.");
  EXPECT_EQ(_channel.questions().at(0).summary, question);
  EXPECT_EQ(_service->calls().front(), "playlist PLkurz");

  // "Ano" with a file name typed: the folder dialog, proposing its folder.
  ScriptedChannel whole;
  // "Ano" to the list, then "Ano" to the translation, so 4 of 6 are saved.
  whole.answers = {true, true};
  whole.folder = _folder;
  fs::create_directories(_folder);
  EXPECT_EQ(work(address, _output)->run(whole)->summary,
            "Uloženo 4 z 6 titulků do složky „" + _folder + "“.");
  // A file name was typed, so the folder dialog proposes that file's folder.
  EXPECT_EQ(whole.folder_proposals(),
            std::vector<std::string>{_directory.string()});

  // "Ano" with a folder typed: no dialog.
  ScriptedChannel typed;
  // "Ano", then "Ne" to the translation: only the two Czech videos are saved.
  typed.answers = {true, false};
  EXPECT_EQ(work(address, _folder)->run(typed)->summary,
            "Uloženo 2 z 6 titulků do složky „" + _folder + "“.");
  EXPECT_TRUE(typed.folder_proposals().empty());

  // "Ne" with a folder typed: a file name was needed.
  ScriptedChannel alone;
  // A typed folder cannot hold one video's file, so its box comes.
  alone.answers = {false};
  EXPECT_EQ(work(address, _folder)->run(alone)->summary,
            "Zadejte název souboru, ne složku.");

  // A list that cannot be read: the video alone, without a question.
  ScriptedChannel unread;
  // The list cannot be read, so there is no question: the video is saved alone under _output.
  EXPECT_EQ(
      work("https://www.youtube.com/watch?v=video00005e&list=PLjiny", _output)
          ->run(unread)
          ->title,
      "Hotovo");
  EXPECT_TRUE(unread.questions().empty());
}

TEST(ListQuestion, CountsTakeCzechPlurals) {
  for (const auto& [count, words] :
       std::vector<std::pair<std::size_t, std::string>>{
           {1, "1 video"}, {3, "3 videa"}, {5, "5 videí"}}) {
    // Each count gets its own service, with that many copies of one video. Only the question's
    // wording is examined.
    auto service = std::make_shared<StandInService>();
    sublimo::Playlist playlist{"PLx", "Seznam", {}};
    for (std::size_t i = 0; i < count; ++i) {
      playlist.videos.push_back({"Ab3_De6-Gh9", "t", i + 1, true});
    }
    service->playlists["PLx"] = playlist;
    ScriptedChannel channel;
    // Empty output and default settings. The first question the channel sees is the list's
    // question.
    auto started = front_end::start_generation(
        service, "https://youtu.be/Ab3_De6-Gh9?list=PLx", "");
    std::get<std::unique_ptr<Work>>(started)->run(channel);
    EXPECT_EQ(channel.questions().at(0).summary,
              "Adresa patří do seznamu videí „Seznam“ (" + words +
                  "). Uložit titulky všech videí ze seznamu?");
  }
}

// ------------------------------------------------------------- the worker

// Events delivered by a runner, waited for from the test's thread.
class Deliveries {
 public:
  // Appends each event under the mutex and wakes waiters after unlocking. The work number passed
  // as the first argument is not kept.
  front_end::GenerationRunner::Deliver deliver() {
    return [this](std::uint64_t, front_end::Event event) {
      {
        const std::lock_guard lock(_mutex);
        _events.push_back(std::move(event));
      }
      _arrived.notify_all();
    };
  }
  // The next event that is not progress.
  std::optional<front_end::Event> next() {
    // Waits up to 30 seconds for an event not yet taken and skips progress. nullopt means nothing
    // came in time, which fails the test instead of hanging it.
    std::unique_lock lock(_mutex);
    for (;;) {
      if (!_arrived.wait_for(lock, std::chrono::seconds(30),
                             [this] { return _taken < _events.size(); })) {
        return std::nullopt;
      }
      // _taken moves past every event, progress included, so each call sees each event once.
      front_end::Event event = _events[_taken++];
      if (!std::holds_alternative<Progress>(event)) return event;
    }
  }
  // Counts every event delivered, progress included.
  std::size_t count() {
    const std::lock_guard lock(_mutex);
    return _events.size();
  }
  // Whether anything but progress was delivered.
  bool any_box() {
    const std::lock_guard lock(_mutex);
    return std::any_of(_events.begin(), _events.end(), [](const auto& event) {
      return !std::holds_alternative<Progress>(event);
    });
  }

 private:
  std::mutex _mutex;
  std::condition_variable _arrived;
  std::vector<front_end::Event> _events;
  std::size_t _taken = 0;
};

void wait_for_workers_to_end() {
  // Polls every 10 ms, up to 3000 times, about 30 seconds, before the assertion fails.
  for (int i = 0; i < 3000 && front_end::GenerationRunner::running_workers();
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(front_end::GenerationRunner::running_workers(), 0);
}

TEST_F(Action, RunnerDeliversTheQuestionAndTheBoxAfterTheAnswer) {
  _service->description =
      caption_description(caption_track("en", "English", "", true));
  Deliveries deliveries;
  front_end::GenerationRunner runner(deliveries.deliver());
  // The number lets the test ask whether the runner still accepts answers for this work.
  const std::uint64_t number = runner.start(work());
  const auto question = deliveries.next();
  ASSERT_TRUE(question && std::holds_alternative<MessageBox>(*question));
  EXPECT_EQ(std::get<MessageBox>(*question).kind, BoxKind::question);
  EXPECT_TRUE(runner.accepts(number));
  // "Ano" to the question, so the translation is written.
  runner.answer(true);
  const auto done = deliveries.next();
  ASSERT_TRUE(done && std::holds_alternative<front_end::Finished>(*done));
  EXPECT_EQ(std::get<front_end::Finished>(*done).box->title, "Hotovo");
  wait_for_workers_to_end();
  // Two events in all, progress counted: the question and the Finished. A single video delivers no
  // progress.
  EXPECT_EQ(deliveries.count(), 2u);
}

TEST_F(Action, RunnerAsksForTheFileNameAndEndsQuietlyOnCancel) {
  Deliveries deliveries;
  front_end::GenerationRunner runner(deliveries.deliver());
  // An empty name reaches the save dialog, which comes as a FileNameNeeded carrying the proposal.
  runner.start(work(VIDEO_URL, ""));
  const auto dialog = deliveries.next();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(std::get<front_end::FileNameNeeded>(*dialog).proposal,
            "Ab3_De6-Gh9.srt");
  // An empty answer is a cancel. The work ends with a Finished that has no box.
  runner.answer(std::optional<std::string>());
  const auto done = deliveries.next();
  ASSERT_TRUE(done);
  EXPECT_EQ(std::get<front_end::Finished>(*done), front_end::Finished{});
  wait_for_workers_to_end();
}

TEST_F(Action, StoppingASingleVideoAbandonsItAtOnce) {
  Deliveries deliveries;
  front_end::GenerationRunner runner(deliveries.deliver());
  // Holding makes the first listing wait. The spin below ensures the worker is inside it, so the
  // stop comes mid-listing.
  _service->hold();
  const std::uint64_t number = runner.start(work());
  while (!_service->waiting()) std::this_thread::yield();
  runner.stop();
  // Once stopped, the old work's number is no longer accepted.
  EXPECT_FALSE(runner.accepts(number));
  // The window can start again at once; the old work ends by itself.
  const std::uint64_t next = runner.start(work());
  EXPECT_TRUE(runner.accepts(next));
  EXPECT_FALSE(runner.accepts(number));
  // Releasing lets both works go on. Only the second one's Finished is delivered.
  _service->release();
  const auto done = deliveries.next();
  ASSERT_TRUE(done);
  EXPECT_EQ(std::get<front_end::Finished>(*done).box->title, "Hotovo");
  wait_for_workers_to_end();
  EXPECT_EQ(deliveries.count(), 1u);  // nothing of the stopped work
}

TEST_F(List, StoppingAListFinishesTheVideosInHandAndGivesItsBox) {
  _service->descriptions.clear();
  _service->listing = nullptr;
  Deliveries deliveries;
  front_end::GenerationRunner runner(deliveries.deliver());
  // Holding so the stop arrives while the first listing waits.
  _service->hold();
  runner.start(work(playlist_url(), _folder));
  while (!_service->waiting()) std::this_thread::yield();
  runner.stop();
  _service->release();
  const auto done = deliveries.next();
  ASSERT_TRUE(done);
  const MessageBox& box = *std::get<front_end::Finished>(*done).box;
  EXPECT_TRUE(box.summary.ends_with("Ukládání bylo zastaveno.")) << box.summary;
  // Only the videos in hand when the stop came are saved: one or two.
  const std::size_t saved = names_in(_folder).size();
  EXPECT_GE(saved, 1u);
  EXPECT_LE(saved, 2u);
  wait_for_workers_to_end();
}

TEST_F(Action,
       WorkerThatCannotHandOverItsBoxEndsTheWorkWithoutEndingTheProcess) {
  // The first hand-over fails as it would when memory runs out; the second
  // brings the box that says the work ended.
  Deliveries deliveries;
  int attempts = 0;
  // attempts counts deliveries. The first one throws bad_alloc, as running out of memory would.
  front_end::GenerationRunner failing_once(
      [&attempts, deliver = deliveries.deliver()](std::uint64_t work,
                                                  front_end::Event event) {
        if (++attempts == 1) throw std::bad_alloc();
        deliver(work, std::move(event));
      });
  failing_once.start(work());
  const auto ended = deliveries.next();
  ASSERT_TRUE(ended);
  // What arrives is the generic unexpected-failure box, which is work_ended_box.
  EXPECT_EQ(std::get<front_end::Finished>(*ended).box,
            (MessageBox{BoxKind::error, "Chyba",
                        "Při získávání titulků nastala neočekávaná chyba."}));
  EXPECT_EQ(std::get<front_end::Finished>(*ended).box,
            front_end::work_ended_box());
  wait_for_workers_to_end();

  // When no hand-over succeeds, the worker ends quietly and the process
  // goes on.
  std::atomic<int> refused{0};
  // Every delivery throws. refused ends at 2: the first event, then one attempt with the ended
  // box, after which the worker stops trying and the process goes on.
  front_end::GenerationRunner failing(
      [&refused](std::uint64_t, const front_end::Event&) {
        ++refused;
        throw std::bad_alloc();
      });
  failing.start(work());
  wait_for_workers_to_end();
  EXPECT_EQ(refused.load(), 2);
}

TEST_F(Action, AbandonedWorkDeliversNothingAndWritesNothing) {
  Deliveries deliveries;
  {
    // Abandoned mid-listing. After release the work may finish, but it delivers nothing and writes
    // no file.
    front_end::GenerationRunner runner(deliveries.deliver());
    _service->hold();
    runner.start(work());
    while (!_service->waiting()) std::this_thread::yield();
    runner.abandon();
    _service->release();
    wait_for_workers_to_end();
  }
  EXPECT_EQ(deliveries.count(), 0u);
  EXPECT_FALSE(fs::exists(_output + ".srt"));

  // The runner going away abandons its work too.
  {
    // The runner is destroyed at the end of this block while its listing is still held.
    front_end::GenerationRunner runner(deliveries.deliver());
    _service->hold();
    runner.start(work());
    while (!_service->waiting()) std::this_thread::yield();
  }
  _service->release();
  wait_for_workers_to_end();
  EXPECT_EQ(deliveries.count(), 0u);
  EXPECT_FALSE(fs::exists(_output + ".srt"));
}

// A write to a slow disk goes on outside the window's reach: "Zastavit"
// and closing answer at once, and the file in hand still ends whole.
TEST_F(List, ZastavitAndClosingAnswerWhileAFileIsBeingWritten) {
  _service->descriptions.clear();
  _service->listing = nullptr;
  Deliveries deliveries;
  front_end::GenerationRunner runner(deliveries.deliver());
  std::mutex mutex;
  std::condition_variable changed;
  int writing = 0;
  bool released = false;
  // Runs before each write, counts it and blocks until released, so the file stays in progress for
  // as long as the test needs.
  runner.set_before_write([&] {
    std::unique_lock lock(mutex);
    ++writing;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
  });
  // Sets the flag under the lock and wakes the blocked hook.
  const auto release = [&] {
    {
      const std::lock_guard lock(mutex);
      released = true;
    }
    changed.notify_all();
  };
  runner.start(work(playlist_url(), _folder));
  {
    std::unique_lock lock(mutex);
    // Waits up to 30 seconds for the first write to begin before answering.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30),
                                 [&] { return writing > 0; }));
  }
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "closing" : "Zastavit");
    // Each answer runs on a thread of its own. The async task wraps the join so the test can wait
    // with a timeout.
    std::thread answering([&] { closing ? runner.abandon() : runner.stop(); });
    std::future<void> answered =
        std::async(std::launch::async, [&] { answering.join(); });
    // "At once" means within ten seconds, while the write is still blocked.
    const bool at_once = answered.wait_for(std::chrono::seconds(10)) ==
                         std::future_status::ready;
    if (!at_once) release();  // lets the test end even so
    EXPECT_TRUE(at_once);
  }
  release();
  wait_for_workers_to_end();
  const std::set<std::string> written = names_in(_folder);
  EXPECT_GE(written.size(), 1u);  // the file in hand
  EXPECT_LE(written.size(), 2u);
  for (const std::string& name : written) {
    EXPECT_EQ(read_file(file(name)), srt_of(_service->entries)) << name;
  }
}

// Closing the window in the middle of a list: whatever was written is
// whole, nothing else is started or delivered.
TEST_F(List, ClosingInTheMiddleLeavesOnlyWholeFiles) {
  _service->descriptions.clear();
  _service->listing = nullptr;
  Deliveries deliveries;
  std::atomic<int> fetched{0};
  std::atomic<bool> closed{false};
  front_end::GenerationRunner runner(deliveries.deliver());
  // Two videos are fetched; the third waits for the window to close.
  _service->fetching = [&](const sublimo::Transcript&) {
    // The third fetch spins until the test marks the window closed.
    if (++fetched > 2) {
      while (!closed) std::this_thread::yield();
    }
    return _service->entries;
  };
  runner.start(work(playlist_url(), _folder));
  while (fetched.load() < 3) std::this_thread::yield();
  // Abandoned first, then marked closed, so the third video resumes only after the abandon.
  runner.abandon();
  closed = true;
  wait_for_workers_to_end();
  // At most the two files fetched before the close, each one whole.
  EXPECT_LE(names_in(_folder).size(), 2u);
  for (const std::string& name : names_in(_folder)) {
    EXPECT_EQ(read_file(file(name)), srt_of(_service->entries)) << name;
  }
  // Only progress came before the close; no box at all.
  EXPECT_FALSE(deliveries.any_box());
}

}  // namespace
