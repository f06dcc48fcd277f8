// Tests of the SRT writer: cue-text wrapping, timestamps and the written
// file, including its failure paths.
#include "front_end/srt_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifdef __unix__
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif
#ifdef _WIN32
#include <windows.h>

#include <memory>

#include "textfs/windows.hpp"
#endif
#ifdef __linux__
#include "tests/support/subtitle_readers.hpp"
#endif

namespace {

namespace fs = std::filesystem;
using front_end::format_srt_time;
using front_end::split_text;
using front_end::SubtitleFormat;
using front_end::write_srt;
using front_end::write_subtitles;
using sublimo::TranscriptEntry;

// A count of 0 gives an empty string; the texts built with it are compared byte for byte, so no
// separator is added between pieces.
std::string repeat(std::string_view piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

std::string letters(std::size_t count) { return repeat("x", count); }

// `text` as a text-mode file stores it: CR LF for each "\n" on Windows.
std::string native(std::string_view text) {
#ifdef _WIN32
  // Each LF grows to two bytes, so the 258 bytes of WORKED_EXAMPLE_FILE become 275 here, one more
  // for each of its 17 line ends.
  std::string out;
  for (char c : text)
    out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
#else
  return std::string(text);
#endif
}

// The 29 white-space code points, as UTF-8.
const std::vector<std::string>& white_space() {
  // The split tests treat every entry as a word separator, including the no-break spaces U+00A0
  // and U+202F and U+0085, while U+200B and U+FEFF, absent from this list, stay inside words.
  static const std::vector<std::string> all = {
      "\t",     "\n",     "\v",     "\f",     "\r",     "\x1C",
      "\x1D",   "\x1E",   "\x1F",   " ",      "\u0085", "\u00A0",
      "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
      "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
      "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
  };
  return all;
}

// ---------------------------------------------------------------- split_text

struct SplitCase {
  // The name is shown by SCOPED_TRACE; expected is split_text's exact output at its default limit.
  const char* name;
  std::string text;
  std::string expected;
};

TEST(SplitText, Examples) {
  const std::string five_letter_words[] = {
      "aaaaa", "bbbbb", "ccccc", "ddddd", "eeeee", "fffff", "ggggg",
      "hhhhh", "iiiii", "jjjjj", "kkkkk", "lllll", "mmmmm", "nnnnn",
      "ooooo", "ppppp", "qqqqq", "rrrrr", "sssss", "ttttt"};
  std::string twenty_words;
  std::string first_seven;
  std::string last_thirteen;
  // Seven five-letter words take 7 * 5 + 6 = 41 code points and an eighth would make 47, past the
  // 42 that fit, so the greedy lines are 7, 7 and 6 words; three lines fold 1 + 2, giving the
  // first seven, then the other thirteen on one line.
  for (std::size_t i = 0; i < 20; ++i) {
    std::string& part = i < 7 ? first_seven : last_thirteen;
    if (!part.empty()) part += ' ';
    part += five_letter_words[i];
    if (i != 0) twenty_words += ' ';
    twenty_words += five_letter_words[i];
  }
  // Fifty letters are more than a line holds, so the cases below show where such a word lands:
  // alone on a line, then folded with its neighbours.
  const std::string long_word = letters(50);
  // In "long word in the middle" the greedy lines are "ab", the long word and "cd"; three lines
  // fold 1 + 2, so the long word joins "cd". The four-line case shows that folding ignores the
  // limit: two 40-letter words on one line make 81 code points.
  const SplitCase cases[] = {
      {"one line", "Dobrý den, vítejte u dalšího dílu.",
       "Dobrý den, vítejte u dalšího dílu."},
      {"two greedy lines",
       "Dnes si ukážeme, jak z videa získat titulky a uložit je do souboru.",
       "Dnes si ukážeme, jak z videa získat\n"
       "titulky a uložit je do souboru."},
      {"three greedy lines fold 1 + 2",
       "V dnešním díle se podíváme, jak připravit titulky k videu, jak je "
       "uložit do souboru a jak je potom nahrát zpět.",
       "V dnešním díle se podíváme, jak připravit\n"
       "titulky k videu, jak je uložit do souboru a jak je potom nahrát "
       "zpět."},
      {"twenty five-letter words", twenty_words,
       first_seven + "\n" + last_thirteen},
      {"42 code points stay on one line", letters(20) + " " + letters(21),
       letters(20) + " " + letters(21)},
      {"43 code points make two lines", letters(20) + " " + letters(22),
       letters(20) + "\n" + letters(22)},
      {"long word first", long_word + " ab cd", long_word + "\nab cd"},
      {"long word in the middle folds with its right neighbour",
       "ab " + long_word + " cd", "ab\n" + long_word + " cd"},
      {"long word last", "ab cd " + long_word, "ab cd\n" + long_word},
      {"long word alone", long_word, long_word},
      {"two long words", long_word + " " + long_word,
       long_word + "\n" + long_word},
      {"empty", "", ""},
      {"white space only", " \t\r\n\u00A0\u3000 ", ""},
      {"white space around and between collapses",
       "  \tDobrý\r\n\n den\u00A0\u00A0 \u2028 Praho.\u3000 ",
       "Dobrý den Praho."},
      {"four greedy lines fold 2 + 2",
       letters(40) + " " + letters(40) + " " + letters(40) + " " + letters(40),
       letters(40) + " " + letters(40) + "\n" + letters(40) + " " +
           letters(40)},
      {"five greedy lines fold 2 + 3", repeat(letters(40) + " ", 4) + "y",
       letters(40) + " " + letters(40) + "\n" + letters(40) + " " +
           letters(40) + " y"},
      {"two-byte letters count as one", repeat("ž", 20) + " " + repeat("ž", 21),
       repeat("ž", 20) + " " + repeat("ž", 21)},
      {"astral characters count as one",
       repeat("😀", 20) + " " + repeat("😀", 21),
       repeat("😀", 20) + " " + repeat("😀", 21)},
      {"astral characters, one too many",
       repeat("😀", 20) + " " + repeat("😀", 22),
       repeat("😀", 20) + "\n" + repeat("😀", 22)},
      {"zero width space and BOM stay inside words", "a\u200Bb c\uFEFFd \u200B",
       "a\u200Bb c\uFEFFd \u200B"},
      {"other control and format characters are not white space",
       "a\x08z \u180Ez a\u00ADz \u2060", "a\x08z \u180Ez a\u00ADz \u2060"},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split_text(c.text), c.expected);
  }
}

// The ASSERT stops the test if the list loses an entry, so no white-space code point goes
// untested.
TEST(SplitText, EachWhiteSpaceCodePointSeparatesWords) {
  ASSERT_EQ(white_space().size(), 29u);
  for (const std::string& space : white_space()) {
    SCOPED_TRACE(testing::PrintToString(space));
    EXPECT_EQ(split_text("a" + space + "b"), "a b");
    // Runs of white space at the start, between words and at the end collapse to one space or
    // vanish, around a two-byte and a four-byte word alike.
    EXPECT_EQ(split_text(space + "ž" + space + space + "😀" + space), "ž 😀");
  }
}

TEST(SplitText, HonoursMaxLength) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t max_length;
    std::string expected;
  };
  // With limit 1 each word is too long to join another, giving three lines that fold 1 + 2. With
  // limit 0 each word still gets a line and two lines are not folded. With the largest limit the
  // hundred words stay on one line and the trailing space is dropped.
  const Case cases[] = {
      {"limit 1 gives a line per word, folded", "a b c", 1, "a\nb c"},
      {"limit 3 fits two one-letter words", "a b c d", 3, "a b\nc d"},
      {"limit 0 still places every word", "ab cd", 0, "ab\ncd"},
      {"limit 5 joins two two-letter words", "ab cd ef", 5, "ab cd\nef"},
      {"no limit keeps one line", repeat("slovo ", 100),
       std::numeric_limits<std::size_t>::max(), repeat("slovo ", 99) + "slovo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split_text(c.text, c.max_length), c.expected);
  }
}

TEST(SplitText, InvalidUtf8BecomesReplacementCharacters) {
  // The expectations show how many U+FFFD each ill-formed run gives: one for a truncated lead and
  // its continuation, as in "\xE2\x80", but one per byte for the surrogate and for the overlong
  // encoding.
  const SplitCase cases[] = {
      {"stray byte inside a word",
       "a\xFF"
       "b c",
       "a\uFFFD"
       "b c"},
      {"truncated sequence at the end", "ab \xC5", "ab \uFFFD"},
      {"truncated white space is no white space", "a\xE2\x80 b", "a\uFFFD b"},
      {"surrogate, one per byte", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"overlong space is no white space",
       "a\xC0\xA0"
       "b",
       "a\uFFFD\uFFFD"
       "b"},
      // Each replacement counts as one code point: 20 + 1 + 21 fit.
      {"replacements count as one",
       repeat("\xFF", 20) + " " + repeat("\x80", 21),
       repeat("\uFFFD", 20) + " " + repeat("\uFFFD", 21)},
      {"replacements, one too many",
       repeat("\xFF", 20) + " " + repeat("\x80", 22),
       repeat("\uFFFD", 20) + "\n" + repeat("\uFFFD", 22)},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split_text(c.text), c.expected);
  }
}

// The wrapping rules written out plainly over words whose lengths are known,
// compared with split_text on generated texts.
std::string reference_split(const std::vector<std::string>& words,
                            const std::vector<std::size_t>& lengths,
                            std::size_t max_length) {
  // finished holds the greedy lines; current holds the words of the line being built and
  // current_length the sum of their code points, spaces not included.
  std::vector<std::string> finished;
  std::vector<std::string> current;
  std::size_t current_length = 0;
  const auto finish = [&] {
    std::string line;
    for (const std::string& w : current) line += (line.empty() ? "" : " ") + w;
    finished.push_back(line);
  };
  for (std::size_t i = 0; i < words.size(); ++i) {
    // current.size() counts the spaces the line would gain: with words of 2 and 2 and limit 5,
    // adding a third of 2 gives 4 + 2 + 2 = 8 > 5, so "ab cd" is finished and "ef" starts a line.
    if (current_length + lengths[i] + current.size() <= max_length) {
      current.push_back(words[i]);
      current_length += lengths[i];
    } else {
      // A word longer than the limit fails the check even on an empty line, so it starts a line of
      // its own; the emptiness check keeps an empty line from being finished first.
      if (!current.empty()) finish();
      current = {words[i]};
      current_length = lengths[i];
    }
  }
  if (!current.empty()) finish();
  if (finished.size() > 2) {
    const std::size_t half = finished.size() / 2;
    std::string first, second;
    for (std::size_t i = 0; i < finished.size(); ++i) {
      std::string& part = i < half ? first : second;
      part += (part.empty() ? "" : " ") + finished[i];
    }
    finished = {first, second};
  }
  // Lines are joined with LF, and a text without words gives an empty string.
  std::string out;
  for (const std::string& line : finished) {
    out += (out.empty() ? "" : "\n") + line;
  }
  return out;
}

TEST(SplitText, MatchesThePlainAlgorithmOnGeneratedTexts) {
  struct Word {
    std::string text;
    std::size_t length;
  };
  // Each length is counted in code points, not bytes: "žluťoučký" has 9 and the emoji 1, and
  // U+200B and U+FEFF count as one each and belong to their word.
  const std::vector<Word> pool = {
      {"a", 1},          {"ab", 2},         {"slovo", 5},
      {"žluťoučký", 9},  {"kůň", 3},        {"😀", 1},
      {"😀x😀", 3},        {"\u200B", 1},     {"x\uFEFFy", 3},
      {letters(42), 42}, {letters(43), 43}, {repeat("č", 50), 50},
  };
  // The limits include 0 and 1, where every word is too long, and 42, which the 42- and 43-letter
  // words just meet and just pass.
  const std::size_t limits[] = {0, 1, 5, 10, 42, 80};
  // A fixed seed makes every run build the same 3000 texts, so a failure repeats.
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::string> words;
    std::vector<std::size_t> lengths;
    std::string text;
    const auto spaces = [&] {
      // Zero to two extra white-space code points; with the one written after each word, words are
      // separated by one to three, and a text may begin with white space.
      const std::size_t count = random() % 3;
      for (std::size_t i = 0; i < count; ++i) {
        text += white_space()[random() % white_space().size()];
      }
    };
    spaces();
    // Up to 24 words, so some texts hold none and must give an empty string.
    const std::size_t count = random() % 25;
    for (std::size_t i = 0; i < count; ++i) {
      const Word& word = pool[random() % pool.size()];
      words.push_back(word.text);
      lengths.push_back(word.length);
      text += word.text;
      text += white_space()[random() % white_space().size()];
      spaces();
    }
    const std::size_t limit = limits[random() % std::size(limits)];
    // ASSERT ends the loop at the first mismatch and prints the text and limit that caused it.
    ASSERT_EQ(split_text(text, limit), reference_split(words, lengths, limit))
        << "text " << testing::PrintToString(text) << ", limit " << limit;
  }
}

// ----------------------------------------------------------- format_srt_time

struct TimeCase {
  const char* name;
  double time;
  std::string expected;
};

TEST(FormatSrtTime, Examples) {
  // The expectations show the time floored to whole milliseconds, so a double stored just below
  // its decimal loses one: 2.3 gives 2299 ms. Hours take at least two digits and grow without
  // bound; negative times floor the hours too, so -0.5 s is -1 h plus 3599500 ms, written
  // -1:59:59,500.
  const TimeCase cases[] = {
      {"zero", 0, "00:00:00,000"},
      {"one millisecond", 0.001, "00:00:00,001"},
      {"2.3 lies just below", 2.3, "00:00:02,299"},
      {"2.501 lies just below", 2.501, "00:00:02,500"},
      {"4.35 lies just below", 4.35, "00:00:04,349"},
      {"12.345 lies just above", 12.345, "00:00:12,345"},
      {"59.999", 59.999, "00:00:59,999"},
      {"one hour", 3600, "01:00:00,000"},
      {"all fields", 3661.5, "01:01:01,500"},
      {"last millisecond of a day", 86399.999, "23:59:59,998"},
      {"hours of three digits", 360001.25, "100:00:01,250"},
      {"just below 100 hours", 359999.999, "99:59:59,999"},
      {"a million hours", 3.6e9, "1000000:00:00,000"},
      {"negative half second, floored", -0.5, "-1:59:59,500"},
      {"negative, below an hour", -3600.5, "-2:59:59,500"},
      {"negative ten hours", -36000, "-10:00:00,000"},
      {"negative zero", -0.0, "00:00:00,000"},
      {"smallest subnormal", 5e-324, "00:00:00,000"},
      // The remainder plus the divisor rounds to the divisor itself, and
      // the formulas write what they give.
      {"negative subnormal", -5e-324, "-1:60:60,1000"},
      {"hours beyond 32 bits", 1e18, "277777777777777:46:40,000"},
      {"2^60", 1152921504606846976.0, "320255973501901:56:16,000"},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_srt_time(c.time), c.expected);
  }
}

TEST(FormatSrtTime, HugeTimesPrintTheirHoursExactly) {
  // The hour counts are written out in every decimal digit, so the expected output allows neither
  // exponent notation nor a cap on the hours for these doubles.
  const std::string hours_of_1e300 =
      "27777777777777780688408290107680029172190368935850020056401960558330"
      "24747689965624617805842710872559697300000939946051665427518012033720"
      "50191334645409666186769381893835454685116777456465499800932482791381"
      "11128105261884604507232087663720644970989287329229678068126877048064"
      "6224470678700576655540224";
  const std::string hours_of_max =
      "49935920412842098759409737182362721889990828704874923651387156692829"
      "29406976422606963500319750298597373778768070063777748783685445574235"
      "30845803327958572366532682860995307556253339045996221161407438024166"
      "80837034754116850413556909507441947864710953706805465874668511737456"
      "592753725585015817548588572999680";
  const TimeCase cases[] = {
      {"1e300", 1e300, hours_of_1e300 + ":36:00,000"},
      {"-1e300", -1e300, "-" + hours_of_1e300 + ":24:00,000"},
      {"greatest double", std::numeric_limits<double>::max(),
       hours_of_max + ":26:08,000"},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_srt_time(c.time), c.expected);
  }
}

TEST(FormatSrtTime, NonFiniteTimesThrow) {
  // The message names the value as nan, inf or -inf; a negative NaN prints as plain nan. A call
  // that returns instead of throwing fails the case through ADD_FAILURE.
  const TimeCase cases[] = {
      {"nan", std::numeric_limits<double>::quiet_NaN(),
       "cannot format time nan as an SRT timestamp"},
      {"negative nan", -std::numeric_limits<double>::quiet_NaN(),
       "cannot format time nan as an SRT timestamp"},
      {"inf", std::numeric_limits<double>::infinity(),
       "cannot format time inf as an SRT timestamp"},
      {"-inf", -std::numeric_limits<double>::infinity(),
       "cannot format time -inf as an SRT timestamp"},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      format_srt_time(c.time);
      ADD_FAILURE() << "no exception";
    } catch (const std::domain_error& e) {
      EXPECT_STREQ(e.what(), c.expected.c_str());
    }
  }
}

// ----------------------------------------------------------------- write_srt

#ifdef __unix__
// For its lifetime a process that runs as root acts as the user nobody, so
// that permissions apply to it; any other user stays itself.
class ActingAsNobody {
 public:
  // Only a process whose effective user is root switches; any other runs the tests as itself and
  // the destructor does nothing.
  ActingAsNobody() : _root(::geteuid() == 0) {
    // seteuid changes only the effective user while the real and saved users stay root, which lets
    // the destructor switch back to 0.
    if (_root && ::seteuid(65534) != 0) {
      throw std::system_error(errno, std::generic_category(), "seteuid");
    }
  }
  ~ActingAsNobody() {
    // Back to root; a failure would leave nothing to do but fail later.
    if (_root) static_cast<void>(::seteuid(0));
  }
  // Copying is deleted so that a single object owns the switch and gives root back once.
  ActingAsNobody(const ActingAsNobody&) = delete;
  ActingAsNobody& operator=(const ActingAsNobody&) = delete;

  // Whether the acting user may list and enter `folder`: not when the
  // temporary folder lies in a folder closed to others.
  static bool may_enter(const std::filesystem::path& folder) {
    // AT_EACCESS makes the check use the effective user, so while an ActingAsNobody lives it asks
    // about nobody rather than root.
    return ::faccessat(AT_FDCWD, folder.c_str(), R_OK | X_OK, AT_EACCESS) == 0;
  }

 private:
  bool _root;
};
#endif

// A fresh folder under the system's temporary folder, removed afterwards.
class WriteSrt : public testing::Test {
 protected:
  // random_device keeps folders of separate test processes apart and the counter keeps the tests
  // of one process apart.
  void SetUp() override {
    static std::atomic<int> counter{0};
    std::random_device seed;
    _folder =
        fs::temp_directory_path() / ("titulky-srt-" + std::to_string(seed()) +
                                     "-" + std::to_string(counter++));
    fs::create_directories(_folder);
  }
  void TearDown() override {
    // The error_code overload keeps a failure to remove the folder from throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(_folder, ignored);
  }

  // The UTF-8 path of `name` inside the folder.
  std::string path(const std::string& name) const {
    return utf8(_folder / from_utf8(name));
  }

  static fs::path from_utf8(const std::string& name) {
    // Built from a u8string, the path reads the bytes as UTF-8; a plain std::string would be read
    // in the native narrow encoding, which on Windows is the ANSI code page.
    return fs::path(std::u8string(name.begin(), name.end()));
  }

  static std::string utf8(const fs::path& path) {
    // The reverse of from_utf8, so the names the tests compare are the UTF-8 bytes they passed in.
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
  }

  static std::string read(const std::string& file) {
    // Binary mode hands back the bytes as stored, CR LF included; a file that cannot be opened
    // reads as an empty string.
    std::ifstream in(from_utf8(file), std::ios::binary);
    return {std::istreambuf_iterator<char>(in),
            std::istreambuf_iterator<char>()};
  }

  static void put(const std::string& file, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the next call reads or replaces it.
    std::ofstream(from_utf8(file), std::ios::binary) << bytes;
  }

  // The names in `folder` (the test's own by default), sorted.
  std::vector<std::string> names(const fs::path& folder = {}) const {
    // An empty folder argument selects the test's own folder; sorting lets the checks compare with
    // a literal list in name order.
    std::vector<std::string> found;
    for (const auto& entry :
         fs::directory_iterator(folder.empty() ? _folder : folder)) {
      found.push_back(utf8(entry.path().filename()));
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path _folder;
};

const std::vector<TranscriptEntry>& worked_example() {
  // Entries are text, start and duration, as WORKED_EXAMPLE_FILE shows: the second starts at 2.5
  // inside the first's 0 to 4, the third is white space only, and the fourth starts at 6.0 inside
  // the third's 5.5 to 7.8.
  static const std::vector<TranscriptEntry> entries = {
      {"Dobrý den, vítejte u dalšího dílu.", 0.0, 4.0},
      {"Dnes si ukážeme, jak z videa získat titulky a uložit je do souboru.",
       2.5, 3.0},
      {" \t\n ", 5.5, 2.3},
      {"Začínáme.", 6.0, 1.25},
  };
  return entries;
}

// The second cue is moved to 4.001 while its end stays 2.5 + 3 = 5.5; the third starts exactly at
// that end and is kept, its 7.8 printing as 07,799; the fourth is moved past that end to 07,801
// while its end, 6 + 1.25 = 7.25, falls before it and is written as is.
const char WORKED_EXAMPLE_FILE[] =
    "1\n"
    "00:00:00,000 --> 00:00:04,000\n"
    "Dobrý den, vítejte u dalšího dílu.\n"
    "\n"
    "2\n"
    "00:00:04,001 --> 00:00:05,500\n"
    "Dnes si ukážeme, jak z videa získat\n"
    "titulky a uložit je do souboru.\n"
    "\n"
    "3\n"
    "00:00:05,500 --> 00:00:07,799\n"
    "\n"
    "\n"
    "4\n"
    "00:00:07,801 --> 00:00:07,250\n"
    "Začínáme.\n"
    "\n";

TEST_F(WriteSrt, WorkedExampleBytes) {
  const std::string file = path("example.srt");
  write_srt(worked_example(), file);
  const std::string bytes = read(file);
  // The file is expected to hold the text with the platform's line ends: 258 bytes, and 275 on
  // Windows, where each of the 17 LFs gains a CR.
  EXPECT_EQ(bytes, native(WORKED_EXAMPLE_FILE));
#ifndef _WIN32
  EXPECT_EQ(bytes.size(), 258u);
#else
  EXPECT_EQ(bytes.size(), 275u);
#endif
}

TEST_F(WriteSrt, EmptyTranscriptGivesAnEmptyFile) {
  const std::string created = path("created.srt");
  // Both a new file and one already holding bytes must end at zero bytes: an empty transcript
  // still writes, and truncates.
  write_srt({}, created);
  ASSERT_TRUE(fs::exists(from_utf8(created)));
  EXPECT_EQ(fs::file_size(from_utf8(created)), 0u);

  const std::string existing = path("existing.srt");
  put(existing, "old content that must go");
  write_srt({}, existing);
  EXPECT_EQ(fs::file_size(from_utf8(existing)), 0u);
}

TEST_F(WriteSrt, ExistingFileIsReplacedWhole) {
  const std::string file = path("existing.srt");
  // The 12000 old bytes outnumber the new ones, so any tail left unreplaced would show in the
  // comparison.
  put(file, repeat("old content\n", 1000));
  write_srt(worked_example(), file);
  EXPECT_EQ(read(file), native(WORKED_EXAMPLE_FILE));
  // Nothing of the writing is left beside it.
  EXPECT_EQ(names(), std::vector<std::string>{"existing.srt"});
}

// However long the target's name, the new file beside it has a short one.
TEST_F(WriteSrt, LongNamesAndPaths) {
  // 250 characters: near the longest name Linux and Windows allow.
  const std::string long_name = letters(246) + ".srt";
  // Past Windows' plain limit of 260 characters in all.
  fs::path deep = _folder;
  while (deep.native().size() < 300) deep /= letters(60);
  // The loop above adds 60-letter folders until the path reaches 300 characters, and
  // create_directories makes the whole chain.
  fs::create_directories(deep);
  const std::string cases[] = {path(long_name), utf8(deep / "deep.srt")};
  for (const std::string& file : cases) {
    SCOPED_TRACE(file);
    put(file, "old");
    // The second, shorter write replaces a file that already holds the worked example, so a name
    // too long for the file beside it would show as an error or as leftover bytes.
    write_srt(worked_example(), file);
    write_srt({{"a", 0, 1}}, file);
    EXPECT_EQ(read(file), native("1\n00:00:00,000 --> 00:00:01,000\na\n\n"));
  }
  // Only the first deep folder and the long-named file are in the test folder, so neither write
  // left a file behind.
  EXPECT_EQ(names(), (std::vector<std::string>{letters(60), long_name}));
}

struct CueCase {
  const char* name;
  std::vector<TranscriptEntry> entries;
  std::string expected;
};

TEST_F(WriteSrt, Cues) {
  const std::string long_word = letters(50);
  // A start before the previous cue's end moves to 1 ms after that end, an equal start stays, and
  // in every case here the end is the entry's own start plus duration, even when that falls before
  // the moved start. The first cue is compared with 0, so -0.5 becomes 00:00:00,001 and ends at
  // 2.5; in "short entry inside a long one", "next" at 3.5 is compared with the short cue's end of
  // 3, not with 4.
  const CueCase cases[] = {
      {"empty text keeps its cue",
       {{"", 1, 2}},
       "1\n00:00:01,000 --> 00:00:03,000\n\n\n"},
      {"white-space-only text keeps its cue",
       {{"\u00A0 \r\n", 1, 2}},
       "1\n00:00:01,000 --> 00:00:03,000\n\n\n"},
      {"first entry with a negative start",
       {{"a", -0.5, 3}},
       "1\n00:00:00,001 --> 00:00:02,500\na\n\n"},
      {"negative start and end",
       {{"a", -2, 1}},
       "1\n00:00:00,001 --> -1:59:59,000\na\n\n"},
      {"start equal to the previous end is not moved",
       {{"a", 0, 2.5}, {"b", 2.5, 1}},
       "1\n00:00:00,000 --> 00:00:02,500\na\n\n"
       "2\n00:00:02,500 --> 00:00:03,500\nb\n\n"},
      {"moved start 2.501 prints as the previous end",
       {{"a", 0, 2.5}, {"b", 1, 5}},
       "1\n00:00:00,000 --> 00:00:02,500\na\n\n"
       "2\n00:00:02,500 --> 00:00:06,000\nb\n\n"},
      {"moved start 1.001 prints as the previous end",
       {{"a", 0, 1.0}, {"b", 0.5, 2}},
       "1\n00:00:00,000 --> 00:00:01,000\na\n\n"
       "2\n00:00:01,000 --> 00:00:02,500\nb\n\n"},
      {"moved start 4.001 keeps its millisecond",
       {{"a", 0, 4.0}, {"b", 3, 2}},
       "1\n00:00:00,000 --> 00:00:04,000\na\n\n"
       "2\n00:00:04,001 --> 00:00:05,000\nb\n\n"},
      {"short entry inside a long one lowers the bar",
       {{"long", 0, 4}, {"short", 2, 1}, {"next", 3.5, 1}},
       "1\n00:00:00,000 --> 00:00:04,000\nlong\n\n"
       "2\n00:00:04,001 --> 00:00:03,000\nshort\n\n"
       "3\n00:00:03,500 --> 00:00:04,500\nnext\n\n"},
      {"entries are neither sorted nor merged",
       {{"b", 5, 1}, {"a", 5, 1}},
       "1\n00:00:05,000 --> 00:00:06,000\nb\n\n"
       "2\n00:00:06,001 --> 00:00:06,000\na\n\n"},
      {"hours of three digits",
       {{"a", 360001.25, 3600}},
       "1\n100:00:01,250 --> 101:00:01,250\na\n\n"},
      {"long word folds with its neighbour",
       {{"ab " + long_word + " cd", 0, 1}},
       "1\n00:00:00,000 --> 00:00:01,000\nab\n" + long_word + " cd\n\n"},
      {"astral characters and Czech letters pass through",
       {{"Příliš žluťoučký kůň 😀", 0, 1}},
       "1\n00:00:00,000 --> 00:00:01,000\nPříliš žluťoučký kůň 😀\n\n"},
      {"invalid UTF-8 is written as U+FFFD",
       {{"a\xFF\xC3 b\xED\xA0\x80", 0, 1}},
       "1\n00:00:00,000 --> 00:00:01,000\n"
       "a\uFFFD\uFFFD b\uFFFD\uFFFD\uFFFD\n\n"},
  };
  for (const CueCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = path("cues.srt");
    // Every case writes the same name, so each write also replaces the file of the case before.
    write_srt(c.entries, file);
    EXPECT_EQ(read(file), native(c.expected));
  }
}

TEST_F(WriteSrt, IndicesCountFromOneWithoutPadding) {
  std::vector<TranscriptEntry> entries;
  std::string expected;
  // Twelve entries carry the indices to 10, 11 and 12, showing that they widen without zero
  // padding; the seconds lambda pads only seconds below 10.
  for (int i = 0; i < 12; ++i) {
    entries.push_back({"t", i * 1.0, 1.0});
    const auto seconds = [](int s) {
      return std::string(s < 10 ? "00:00:0" : "00:00:") + std::to_string(s);
    };
    expected += std::to_string(i + 1) + "\n" + seconds(i) + ",000 --> " +
                seconds(i + 1) + ",000\nt\n\n";
  }
  const std::string file = path("many.srt");
  write_srt(entries, file);
  EXPECT_EQ(read(file), native(expected));
}

TEST_F(WriteSrt, Utf8FileName) {
  // The name holds two-byte Czech letters and a four-byte emoji; the check goes through from_utf8,
  // so the name on disk must be exactly these bytes.
  const std::string name = "titulky žluťoučký kůň 😀.srt";
  write_srt({{"a", 0, 1}}, path(name));
  const fs::path expected = _folder / from_utf8(name);
  ASSERT_TRUE(fs::exists(expected));
  EXPECT_EQ(read(utf8(expected)),
            native("1\n00:00:00,000 --> 00:00:01,000\na\n\n"));
}

TEST_F(WriteSrt, RelativePathResolvesAgainstTheWorkingFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(_folder);
  // The working folder is restored on an exception too before rethrowing; otherwise later tests
  // would run inside a folder that TearDown removes.
  try {
    write_srt({{"a", 0, 1}}, "relative.srt");
  } catch (...) {
    fs::current_path(before);
    throw;
  }
  fs::current_path(before);
  EXPECT_EQ(read(path("relative.srt")),
            native("1\n00:00:00,000 --> 00:00:01,000\na\n\n"));
}

#ifdef __linux__
std::size_t open_descriptors() {
  // The entries of /proc/self/fd are this process's open descriptors; counts taken before and
  // after a test show a descriptor left open as a difference.
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry :
       fs::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}
#endif

struct OpenFailureCase {
  const char* name;
  std::string file;
  std::errc code;
  std::string reason;
};

#ifndef _WIN32
TEST_F(WriteSrt, OpenFailureNamesThePathAndCreatesNothing) {
  // An empty name fails with ENOENT and naming the test folder itself gives EISDIR; each message
  // is "cannot open file", the path as given, and the system's reason.
  const OpenFailureCase cases[] = {
      {"missing folder", path("no/such/folder/x.srt"),
       std::errc::no_such_file_or_directory, "No such file or directory"},
      {"a folder of that name", utf8(_folder), std::errc::is_a_directory,
       "Is a directory"},
      {"empty name", "", std::errc::no_such_file_or_directory,
       "No such file or directory"},
  };
  for (const OpenFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      write_srt(worked_example(), c.file);
      ADD_FAILURE() << "no exception";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), std::make_error_code(c.code));
      EXPECT_EQ(std::string(e.what()),
                "cannot open file " + c.file + ": " + c.reason);
    }
  }
  // Neither the missing "no" folder chain nor any file is created, so a failed open leaves the
  // folder empty.
  EXPECT_FALSE(fs::exists(path("no")));
  EXPECT_TRUE(fs::is_empty(_folder));
}
#else
// Windows gives its own reasons, in the user's language: each failure
// carries the system's error code and its text.
struct WindowsOpenFailureCase {
  const char* name;
  std::string file;
  // error is the exact system code; condition is the portable errc it must also be equivalent to.
  DWORD error;
  std::errc condition;
};

void expect_windows_open_failures(
    const std::vector<WindowsOpenFailureCase>& cases) {
  for (const WindowsOpenFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      write_srt(worked_example(), c.file);
      ADD_FAILURE() << "no exception";
    } catch (const std::system_error& e) {
      // The code must match both exactly, as a code of windows_category, and by equivalence with
      // the portable condition.
      EXPECT_EQ(e.code(), std::error_code(static_cast<int>(c.error),
                                          textfs::windows_category()));
      EXPECT_EQ(e.code(), c.condition);
      // The reason comes from windows_error_text, so the expected message is right in any user
      // language.
      EXPECT_EQ(std::string(e.what()), "cannot open file " + c.file + ": " +
                                           textfs::windows_error_text(c.error));
    }
  }
}

TEST_F(WriteSrt, OpenFailureNamesThePathAndCreatesNothing) {
  // Naming the test folder itself gives ERROR_ACCESS_DENIED on Windows, which must map to
  // permission_denied.
  expect_windows_open_failures({
      {"missing folder", path("no/such/folder/x.srt"), ERROR_PATH_NOT_FOUND,
       std::errc::no_such_file_or_directory},
      {"a folder of that name", utf8(_folder), ERROR_ACCESS_DENIED,
       std::errc::permission_denied},
  });
  EXPECT_FALSE(fs::exists(path("no")));
  EXPECT_TRUE(fs::is_empty(_folder));
}

// Characters Windows does not allow in a file name: the system's reason,
// and nothing is written in the folder.
TEST_F(WriteSrt, NamesWindowsRefuses) {
  std::vector<WindowsOpenFailureCase> cases;
  // Each name holds one of the characters <, |, >, ", ? or *, all of which Windows refuses in a
  // file name.
  for (const char* name :
       {"a<b.srt", "a|b", "a>b.srt", "a\"b.srt", "a?b.srt", "a*b.srt"}) {
    cases.push_back(
        {name, path(name), ERROR_INVALID_NAME, std::errc::invalid_argument});
  }
  expect_windows_open_failures(cases);
  EXPECT_TRUE(fs::is_empty(_folder));
}

struct FindCloser {
  // Closing through the unique_ptr ends the search on every return path of listed_names.
  void operator()(HANDLE search) const noexcept { ::FindClose(search); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

// The names in `folder` as the system lists them, in UTF-16.
std::vector<std::wstring> listed_names(const fs::path& folder) {
  WIN32_FIND_DATAW entry;
  // The "*" pattern lists every entry of the folder.
  const std::wstring pattern = (folder / L"*").wstring();
  const HANDLE first = ::FindFirstFileW(pattern.c_str(), &entry);
  // A listing that cannot start gives an empty list, which fails the comparison in the caller.
  if (first == INVALID_HANDLE_VALUE) return {};
  const FindHandle search(first);
  std::vector<std::wstring> names;
  do {
    const std::wstring name = entry.cFileName;
    // FindFirstFileW and FindNextFileW also report the . and .. entries, which are not files of
    // the test.
    if (name != L"." && name != L"..") names.push_back(name);
  } while (::FindNextFileW(search.get(), &entry));
  return names;
}

TEST_F(WriteSrt, CzechFileNameIsTheNameTheSystemLists) {
  write_srt({{"a", 0, 1}}, path("Přednáška č. 3.srt"));
  // The UTF-8 bytes given to write_srt must reach the system as these UTF-16 code units, not as
  // some other reading of them.
  EXPECT_EQ(
      listed_names(_folder),
      std::vector<std::wstring>{L"P\u0159edn\u00E1\u0161ka \u010D. 3.srt"});
}

TEST_F(WriteSrt, EveryLineEndsInCrLf) {
  const std::string file = path("crlf.srt");
  write_srt(worked_example(), file);
  const std::string bytes = read(file);
  std::size_t line_ends = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\n') continue;
    ++line_ends;
    // Every LF needs a CR just before it; together with the count of 17 and the absence of "\r\r",
    // each line end is exactly one CR LF.
    EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
  }
  EXPECT_EQ(line_ends, 17u);  // the lines of WORKED_EXAMPLE_FILE
  EXPECT_EQ(bytes.find("\r\r"), std::string::npos);
}
#endif

TEST_F(WriteSrt, NameWithNulByteIsRejected) {
  // No system call can take a name that holds a NUL, so the call must throw and create nothing,
  // not even a file named "a".
  const std::string file = path("a") + std::string(1, '\0') + "b.srt";
  EXPECT_THROW(write_srt(worked_example(), file), std::system_error);
  EXPECT_TRUE(fs::is_empty(_folder));
}

struct NonFiniteCase {
  const char* name;
  TranscriptEntry entry;
  std::string message;
};

// Old content in bytes no cue would write: a CR LF, a BOM, a NUL.
const std::string OLD_FILE(
    "\xEF\xBB\xBF"
    "1\r\nstar\u00e9 titulky\r\n\0end",
    26);

TEST_F(WriteSrt, TimeThatCannotBePrintedLeavesTheOldFileAsItWas) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double max = std::numeric_limits<double>::max();
  const NonFiniteCase cases[] = {
      {"nan start",
       {"x", nan, 1},
       "cannot format time nan as an SRT timestamp"},
      {"nan duration",
       {"x", 9, nan},
       "cannot format time nan as an SRT timestamp"},
      {"infinite duration",
       {"x", 9, inf},
       "cannot format time inf as an SRT timestamp"},
      {"infinite start",
       {"x", inf, 1},
       "cannot format time inf as an SRT timestamp"},
      // A start of -inf is moved after the previous end; its end fails.
      {"negative infinite start",
       {"x", -inf, 1},
       "cannot format time -inf as an SRT timestamp"},
      {"start + duration overflows",
       {"x", max, max},
       "cannot format time inf as an SRT timestamp"},
  };
#ifdef __linux__
  const std::size_t descriptors = open_descriptors();
#endif
  // Each case runs twice: once over an existing file and once with no file at all.
  for (const bool old_file : {true, false}) {
    for (const NonFiniteCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (old_file ? ", old file" : ""));
      std::vector<TranscriptEntry> entries = worked_example();
      entries.push_back(c.entry);
      // This entry comes after the failing one and must never reach any file.
      entries.push_back({"never written", 20, 1});
      const std::string file = path("titulky.srt");
      if (old_file) {
        // All 26 bytes of OLD_FILE are written, its NUL included, because OLD_FILE was built with
        // an explicit length; a plain C string would have stopped at the NUL.
        put(file, OLD_FILE);
      } else {
        // With no file in place there is nothing to keep, and the check below requires that the
        // failure creates none.
        fs::remove(from_utf8(file));
      }
      try {
        write_srt(entries, file);
        ADD_FAILURE() << "no exception";
      } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), c.message.c_str());
      }
      if (old_file) {
        // The old file must be unchanged byte for byte and alone in the folder, so the cues
        // written before the failure went nowhere visible.
        EXPECT_EQ(read(file), OLD_FILE);
        EXPECT_EQ(names(), std::vector<std::string>{"titulky.srt"});
      } else {
        EXPECT_EQ(names(), std::vector<std::string>{});
      }
    }
  }
#ifdef __linux__
  // The failed writes must close every descriptor they opened.
  EXPECT_EQ(open_descriptors(), descriptors);
#endif
}

// A read-only file keeps being refused, as when it was opened for
// writing itself: replacing it would otherwise succeed.
TEST_F(WriteSrt, ReadOnlyFileIsRefusedAndKept) {
  const std::string file = path("read-only.srt");
  put(file, OLD_FILE);
  const auto write_bits =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // With the write bits gone, only the writer's own permission check stands between it and the
  // file.
  fs::permissions(from_utf8(file), write_bits, fs::perm_options::remove);
  // A folder that anyone may add to, so that only the check refuses.
  fs::permissions(_folder, fs::perms::all);
  {
#ifdef __unix__
    const ActingAsNobody nobody;
    // GTEST_SKIP returns from the test here; the destructor of nobody still runs and gives root
    // back.
    if (!nobody.may_enter(_folder)) GTEST_SKIP() << "folder closed to nobody";
#endif
    try {
      write_srt(worked_example(), file);
      ADD_FAILURE() << "no exception";
    } catch (const std::system_error& e) {
      // Comparing with the errc condition holds for both systems' error codes through equivalence.
      EXPECT_EQ(e.code(), std::errc::permission_denied);
#ifdef _WIN32
      EXPECT_EQ(std::string(e.what()),
                "cannot open file " + file + ": " +
                    textfs::windows_error_text(ERROR_ACCESS_DENIED));
#else
      EXPECT_EQ(std::string(e.what()),
                "cannot open file " + file + ": Permission denied");
#endif
    }
  }
  EXPECT_EQ(read(file), OLD_FILE);
  EXPECT_EQ(names(), std::vector<std::string>{"read-only.srt"});
  // The owner's write permission is given back before TearDown removes the folder.
  fs::permissions(from_utf8(file), fs::perms::owner_write,
                  fs::perm_options::add);
}

#ifdef __unix__
// A file that may be written in a folder that takes no new file is
// written in place, as before.
TEST_F(WriteSrt, FileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
  const std::string file = path("shared.srt");
  put(file, OLD_FILE);
  // All read and write bits without execute, 0666, so nobody may write the file.
  fs::permissions(from_utf8(file), fs::perms::all & ~fs::perms::owner_exec &
                                       ~fs::perms::group_exec &
                                       ~fs::perms::others_exec);
  const auto write_bits =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // With the folder's write bits removed, no new file can be made beside the target.
  fs::permissions(_folder, write_bits, fs::perm_options::remove);
  {
    const ActingAsNobody nobody;
    if (!nobody.may_enter(_folder)) GTEST_SKIP() << "folder closed to nobody";
    // The write runs as nobody and must succeed by writing into the existing file.
    write_srt(worked_example(), file);
  }
  // Reading needs no write permission; it is given back for TearDown.
  fs::permissions(_folder, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(read(file), native(WORKED_EXAMPLE_FILE));
  EXPECT_EQ(names(), std::vector<std::string>{"shared.srt"});
}

// The file replaced keeps its permission bits; a new one gets those that
// any new file gets (0666 less the umask).
TEST_F(WriteSrt, ReplacedFileKeepsItsPermissions) {
  const std::string kept = path("private.srt");
  put(kept, OLD_FILE);
  // 0640 is set exactly, so any bit added or dropped by the replacement shows.
  const auto private_bits =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(from_utf8(kept), private_bits);
  write_srt(worked_example(), kept);
  EXPECT_EQ(fs::status(from_utf8(kept)).permissions(), private_bits);

  const std::string created = path("new.srt");
  write_srt(worked_example(), created);
  // A file made by ofstream gets 0666 less the umask, so its bits are the expected ones without
  // reading the umask.
  const std::string plain = path("plain");
  put(plain, "");
  EXPECT_EQ(fs::status(from_utf8(created)).permissions(),
            fs::status(from_utf8(plain)).permissions());
}

// A symbolic link stays a link: the file it leads to is replaced, the new
// file made beside that one.
TEST_F(WriteSrt, SymbolicLinkLeadsToTheNewFile) {
  fs::create_directories(_folder / "elsewhere");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // name, target
    std::string file;  // where the cues land
    bool old;          // whether that file exists before
  };
  const Case cases[] = {
      {"to a file beside it", {{"link.srt", "real.srt"}}, "real.srt", true},
      {"to a file in another folder",
       {{"link.srt", "elsewhere/real.srt"}},
       "elsewhere/real.srt",
       true},
      {"to an absolute name",
       {{"link.srt", path("elsewhere/real.srt")}},
       "elsewhere/real.srt",
       true},
      {"through a second link",
       {{"link.srt", "hop.srt"}, {"hop.srt", "elsewhere/real.srt"}},
       "elsewhere/real.srt",
       true},
      {"to a file not there yet",
       {{"link.srt", "elsewhere/new.srt"}},
       "elsewhere/new.srt",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Links are made anew for each case; a relative target is resolved from the link's own folder.
    for (const auto& [link, target] : c.links) {
      fs::remove(_folder / link);
      fs::create_symlink(target, _folder / link);
    }
    // The target is removed, then given the old content only when the case says it exists.
    fs::remove(path(c.file));
    if (c.old) put(path(c.file), OLD_FILE);

    // Every case writes through the same link name.
    write_srt(worked_example(), path("link.srt"));

    for (const auto& [link, target] : c.links) {
      ASSERT_TRUE(fs::is_symlink(_folder / link));
      // The link itself must stay a link with its target text unchanged.
      EXPECT_EQ(fs::read_symlink(_folder / link), target);
    }
    EXPECT_EQ(read(path(c.file)), native(WORKED_EXAMPLE_FILE));
    for (const fs::path& folder : {_folder, _folder / "elsewhere"}) {
      for (const std::string& name : names(folder)) {
        // No name with the .titulky- prefix may be left in either folder after the write.
        EXPECT_FALSE(name.starts_with(".titulky-")) << name;
      }
    }
  }
}
#endif

#ifdef __linux__
// /dev/full accepts the open and fails every write with ENOSPC: a small
// transcript fails when the buffered bytes are flushed, a large one while
// its cues are written.
TEST_F(WriteSrt, WriteFailureNamesTheFile) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // The listing of /dev is taken first, to compare after the writes.
  const std::vector<std::string> devices = names("/dev");
  std::vector<TranscriptEntry> large;
  // Five thousand cues give far more bytes than the worked example's 258.
  for (int i = 0; i < 5000; ++i) large.push_back({"slovo", i * 1.0, 1.0});
  const std::vector<TranscriptEntry>* transcripts[] = {&worked_example(),
                                                       &large};
  const std::size_t descriptors = open_descriptors();
  for (const auto* transcript : transcripts) {
    SCOPED_TRACE(transcript->size());
    try {
      // The device is named directly, with no link or folder of the test in between.
      write_srt(*transcript, "/dev/full");
      ADD_FAILURE() << "no exception";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), std::make_error_code(std::errc::no_space_on_device));
      EXPECT_STREQ(e.what(),
                   "cannot write file /dev/full: No space left on device");
    }
  }
  // Both failed writes must close every descriptor they opened.
  EXPECT_EQ(open_descriptors(), descriptors);
  // A device is written itself: nothing is made or renamed in /dev.
  EXPECT_EQ(names("/dev"), devices);
}

// For its lifetime, files of the process may grow to `bytes` only; a write
// past that fails with EFBIG instead of the signal. Disks fill up the same
// way, with ENOSPC.
class FileSizeLimit {
 public:
  // Only the soft limit is changed, the hard limit kept; the old limit and handler are saved for
  // the destructor. SIGXFSZ is ignored before the limit is set, so a write past it returns EFBIG
  // rather than ending the process.
  explicit FileSizeLimit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &_old) != 0) throw_errno("getrlimit");
    _old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = _old;
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw_errno("setrlimit");
  }
  // The limit is restored before the old handler, so the signal is still ignored while the limit
  // goes back.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &_old);
    std::signal(SIGXFSZ, _old_handler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  [[noreturn]] static void throw_errno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
  }
  // Filled by getrlimit in the constructor and restored by the destructor.
  rlimit _old{};
  void (*_old_handler)(int) = nullptr;
};

TEST_F(WriteSrt, FileThatCannotGrowLeavesTheOldFileAsItWas) {
  std::vector<TranscriptEntry> large;
  for (int i = 0; i < 5000; ++i) large.push_back({"slovo", i * 1.0, 1.0});
  struct Case {
    const char* name;
    const std::vector<TranscriptEntry>* transcript;
    rlim_t limit;
  };
  // 100 bytes is less than the worked example's 258, so that write fails only when the buffered
  // bytes are flushed; the large transcript passes 16384 while still writing cues.
  const Case cases[] = {
      {"the last bytes, flushed at the end", &worked_example(), 100},
      {"while the cues are written", &large, 16384},
  };
  const std::string file = path("titulky.srt");
  const std::size_t descriptors = open_descriptors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The 26-byte old file is written before the limit is set, so its own writing is never
    // limited.
    put(file, OLD_FILE);
    {
      // The limit lives only in this block, so put and read outside it run without it.
      const FileSizeLimit limit(c.limit);
      try {
        write_srt(*c.transcript, file);
        ADD_FAILURE() << "no exception";
      } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), std::make_error_code(std::errc::file_too_large));
        EXPECT_EQ(std::string(e.what()),
                  "cannot write file " + file + ": File too large");
      }
    }
    // The old file must be unchanged and alone, so the bytes written up to the failure went
    // nowhere visible.
    EXPECT_EQ(read(file), OLD_FILE);
    EXPECT_EQ(names(), std::vector<std::string>{"titulky.srt"});
  }
  EXPECT_EQ(open_descriptors(), descriptors);
}
#endif

// ------------------------------------------------------------ the formats

constexpr SubtitleFormat FORMATS[] = {SubtitleFormat::srt, SubtitleFormat::vtt,
                                      SubtitleFormat::txt};

// Cues that try the formats' rules: markup, escapes, "-->", blank lines in
// a text, starts out of order, equal starts and ends within a millisecond.
std::vector<TranscriptEntry> tricky_cues() {
  std::vector<TranscriptEntry> entries = worked_example();
  // A at 30, then B at 20 and C at 25, go back in time; D and E both start at 40 and D lasts zero;
  // F runs from 50.0001 to 50.0006, within one millisecond.
  const std::vector<TranscriptEntry> more = {
      {"<i>Tom & Jerry</i> a<b", 10, 2},
      {"<B>bold <u>under</b> rest</u> </i>x <font color=\"red\">red</font>", 12,
       2},
      {"a --> b\n\n-->\r\n\r\nc", 14, 1},
      {"<i>open only", 15, 0.5},
      {"A", 30, 1},
      {"B", 20, 0.5},
      {"C", 25, 1},
      {"D", 40, 0},
      {"E", 40, 1},
      {"F", 50.0001, 0.0005},
      {"&amp; &lt;v Bob&gt; <c.x>c</c> <00:00:01.000> \x01 \xff", 60, 1},
  };
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

// Each format's file holds what format_subtitles composes, with the
// platform's line ends (CR LF on Windows) and no byte-order mark.
TEST_F(WriteSrt, EachFormatIsWrittenAsComposed) {
  for (const SubtitleFormat format : FORMATS) {
    SCOPED_TRACE(std::string(front_end::name_of(format)));
    // suffix_of gives the file's ending, so the three formats make titulky.srt, titulky.vtt and
    // titulky.txt.
    const std::string file =
        path("titulky" + std::string(front_end::suffix_of(format)));
    // The old file makes each write a replacement, and the check shows no byte of it survives.
    put(file, OLD_FILE);
    write_subtitles(tricky_cues(), file, format);
    const std::string bytes = read(file);
    EXPECT_EQ(bytes,
              native(front_end::format_subtitles(tricky_cues(), format)));
    // The file must not begin with the UTF-8 byte-order mark EF BB BF.
    EXPECT_FALSE(bytes.starts_with("\xEF\xBB\xBF"));
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"titulky.srt", "titulky.txt",
                                               "titulky.vtt"}));
}

#ifdef __linux__
// Transcripts made of pieces that try the formats' rules, at times that
// overlap, repeat and fall within a millisecond.
std::vector<std::vector<TranscriptEntry>> generated_transcripts() {
  const std::vector<std::string> pieces = {
      "<i>",     "</i>",           "<b>",       "</b>",
      "<U>",     "</u>",           "<",         ">",
      "&",       "&amp;",          "-->",       "--",
      "\n",      "\n\n",           "\r\n",      " ",
      "\t",      "slovo",          "Žluťoučký", "<font color='red'>",
      "</font>", "<c.x>",          "<v Bob>",   "<ruby>",
      "<rt>",    "<00:00:01.000>", "&lt;",      ";",
      "#",       "\xE2\x80\xA8",   "\xff",      "\x01"};
  // A fixed seed makes every run build the same five transcripts.
  std::mt19937 random(30);
  std::vector<std::vector<TranscriptEntry>> transcripts;
  for (int t = 0; t < 5; ++t) {
    std::vector<TranscriptEntry> entries;
    double time = 0;
    for (int i = 0; i < 100; ++i) {
      std::string text;
      // Zero to eleven pieces, so some cues have empty text.
      const int count = static_cast<int>(random() % 12);
      for (int p = 0; p < count; ++p) text += pieces[random() % pieces.size()];
      // Back in time now and then, or to the same time, or a pause.
      const int step = static_cast<int>(random() % 10);
      time = step == 0 ? time / 2 : step == 1 ? time : time + step * 0.7;
      // One cue in five lasts 0, 0.0004 or 0.0008 s, within a millisecond; the others last 0 to
      // 2.5 s in steps of 0.5.
      const double duration =
          random() % 5 == 0 ? 0.0004 * (random() % 3) : 0.5 * (random() % 6);
      entries.push_back({text, time, duration});
    }
    transcripts.push_back(std::move(entries));
  }
  return transcripts;
}

std::size_t cues_with_text(const std::vector<TranscriptEntry>& entries) {
  return static_cast<std::size_t>(
      std::count_if(entries.begin(), entries.end(), [](const auto& entry) {
        // An entry counts when split_text leaves some text, the cues that ffmpeg reads from an SRT
        // file.
        return !front_end::split_text(entry.text).empty();
      }));
}

// Every WebVTT file the writer makes passes the W3C's parser, strictly,
// with a cue for each entry; ffmpeg reads the same cues from each SRT and
// WebVTT file (it passes over an SRT cue without text).
TEST_F(WriteSrt, OtherProgramsReadEveryCue) {
  std::vector<std::vector<TranscriptEntry>> transcripts =
      generated_transcripts();
  transcripts.push_back(worked_example());
  transcripts.push_back(tricky_cues());
  std::vector<std::string> vtt_files;
  for (std::size_t i = 0; i < transcripts.size(); ++i) {
    const std::vector<TranscriptEntry>& entries = transcripts[i];
    SCOPED_TRACE("transcript " + std::to_string(i));
    const std::string vtt = path(std::to_string(i) + ".vtt");
    const std::string srt = path(std::to_string(i) + ".srt");
    write_subtitles(entries, vtt, SubtitleFormat::vtt);
    write_subtitles(entries, srt, SubtitleFormat::srt);
    vtt_files.push_back(vtt);
    // ffmpeg finds a cue for every entry in the WebVTT file, but only for those with text in the
    // SRT file.
    EXPECT_EQ(test_support::ffmpeg_cue_count(vtt), entries.size());
    EXPECT_EQ(test_support::ffmpeg_cue_count(srt), cues_with_text(entries));
  }
  // The parser gets all WebVTT files in one call and gives back one count per file, in order.
  const std::vector<std::size_t> counts =
      test_support::webvtt_cue_counts(vtt_files);
  // ASSERT before indexing, so a short result ends the test instead of reading past it.
  ASSERT_EQ(counts.size(), transcripts.size());
  for (std::size_t i = 0; i < transcripts.size(); ++i) {
    EXPECT_EQ(counts[i], transcripts[i].size()) << vtt_files[i];
  }
}
#endif

#ifdef __unix__
// Runs `action` in a child process, acting as nobody there (when run as
// root), and returns its exit status: 0 when what it expected happened.
// A child keeps the user, the limits and the signals it changes to itself.
int in_child(const std::function<int()>& action) {
  // The child runs the action under its own copy of the parent's memory; what it changes stays in
  // the child.
  const pid_t child = ::fork();
  if (child == 0) {
    // The _exit below ends the child without running the parent's atexit handlers or test
    // teardown; 98 marks an exception thrown by the switch of user or the action.
    int status = 99;
    try {
      const ActingAsNobody nobody;
      status = action();
    } catch (...) {
      status = 98;
    }
    ::_exit(status);
  }
  int status = 0;
  // A failed fork or wait gives -1, which no action returns.
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  // A child ended by a signal gives 128 plus the signal's number, so it cannot be mistaken for 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A file in a folder that takes no new file is written in place; what
// fails before the writing itself leaves the old file byte for byte: a
// time that cannot be written, and a new file larger than the process may
// write (ulimit -f), which is refused before the old one is truncated.
TEST_F(WriteSrt, InPlaceFallbackLeavesTheOldFileWholeOnFailure) {
  std::vector<TranscriptEntry> nan_time = worked_example();
  nan_time.push_back({"x", std::numeric_limits<double>::quiet_NaN(), 1});
  std::vector<TranscriptEntry> large;
  for (int i = 0; i < 5000; ++i) large.push_back({"slovo", i * 1.0, 1.0});
  const std::string file = path("shared.srt");
  put(file, OLD_FILE);
  // 0666, so nobody may write the file.
  fs::permissions(from_utf8(file), fs::perms::all & ~fs::perms::owner_exec &
                                       ~fs::perms::group_exec &
                                       ~fs::perms::others_exec);
  const auto write_bits =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // No new file can be made in the folder, which leaves writing in place as the only way.
  fs::permissions(_folder, write_bits, fs::perm_options::remove);
  // The folder's write bit is given back before skipping, so TearDown can remove it.
  if (!ActingAsNobody::may_enter(_folder)) {
    fs::permissions(_folder, fs::perms::owner_write, fs::perm_options::add);
    GTEST_SKIP() << "folder closed to nobody";
  }
  struct Case {
    const char* name;
    std::function<int()> action;
  };
  const Case cases[] = {
      {"a time that cannot be written, in each format",
       [&] {
         // Every format must throw; a format that writes returns 1, and reaching the end returns
         // 0.
         for (const SubtitleFormat format : FORMATS) {
           try {
             write_subtitles(nan_time, file, format);
             return 1;
           } catch (const std::domain_error&) {
           }
         }
         return 0;
       }},
      {"a file over the size limit",
       [&] {
         // SIGXFSZ is ignored in the child so a write past the limit returns EFBIG rather than
         // killing it.
         std::signal(SIGXFSZ, SIG_IGN);
         rlimit limit{};
         ::getrlimit(RLIMIT_FSIZE, &limit);
         // 4096 bytes is less than the large transcript needs and more than the 26-byte old file.
         limit.rlim_cur = 4096;
         // 2 marks a limit that could not be set, apart from a write that went wrong.
         if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
         try {
           write_srt(large, file);
           return 1;
         } catch (const std::system_error& e) {
           // 0 only for EFBIG with the expected message; any other system_error gives 3.
           return e.code() == std::errc::file_too_large &&
                          std::string(e.what()) ==
                              "cannot write file " + file + ": File too large"
                      ? 0
                      : 3;
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The child must report 0 and the old file must be unchanged byte for byte.
    EXPECT_EQ(in_child(c.action), 0);
    EXPECT_EQ(read(file), OLD_FILE);
  }
  // Within the limit, the same file is written in place.
  EXPECT_EQ(in_child([&] {
              rlimit limit{};
              ::getrlimit(RLIMIT_FSIZE, &limit);
              // The worked example in WebVTT fits within 4096 bytes, so this write must succeed.
              limit.rlim_cur = 4096;
              if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
              // The format comes from the argument, not the name, so WebVTT lands in shared.srt.
              write_subtitles(worked_example(), file, SubtitleFormat::vtt);
              return 0;
            }),
            0);
  // Write permission is given back before the checks and TearDown.
  fs::permissions(_folder, fs::perms::owner_write, fs::perm_options::add);
  // The file holds exactly what format_subtitles composes; no native() is needed since this test
  // is built only where text mode leaves LF as it is.
  EXPECT_EQ(read(file),
            front_end::format_subtitles(worked_example(), SubtitleFormat::vtt));
  // Writing in place left no other file in the folder.
  EXPECT_EQ(names(), std::vector<std::string>{"shared.srt"});
}
#endif

}  // namespace
