// Tests of the UTF-8 helpers: validation, WHATWG-style repair, encoding,
// decoding and counting.
#include "textfs/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using textfs::append_utf8;
using textfs::code_point_count;
using textfs::is_valid_utf8;
using textfs::next_code_point;
using textfs::REPLACEMENT_CHARACTER;
using textfs::to_valid_utf8;

struct BytesCase {
  const char* name;
  std::string bytes;
};

// Sequences a decoder must reject, each of which also appears embedded in
// longer text below.
const std::vector<BytesCase>& ill_formed() {
  // Built once on the first call and shared by the rejection and repair tests, which try each
  // sequence alone and embedded in other text.
  static const std::vector<BytesCase> cases = {
      {"lone continuation byte", "\x80"},
      {"last continuation byte", "\xBF"},
      {"C0 never starts a sequence", "\xC0\x80"},
      {"C1 never starts a sequence", "\xC1\xBF"},
      {"overlong three bytes", "\xE0\x80\x80"},
      {"overlong three bytes, highest", "\xE0\x9F\xBF"},
      {"overlong four bytes", "\xF0\x80\x80\x80"},
      {"overlong four bytes, highest", "\xF0\x8F\xBF\xBF"},
      {"first surrogate", "\xED\xA0\x80"},
      {"last surrogate", "\xED\xBF\xBF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"F5 never starts a sequence", "\xF5\x80\x80\x80"},
      {"FE", "\xFE"},
      {"FF", "\xFF"},
      {"two-byte sequence cut short", "\xC3"},
      {"three-byte sequence cut short", "\xE2\x82"},
      {"four-byte sequence cut short", "\xF0\x9F\x98"},
      {"lead byte followed by ASCII",
       "\xC3"
       "A"},
      {"lead byte followed by a lead byte", "\xE2\xC3\xA9"},
  };
  return cases;
}

TEST(IsValidUtf8, AcceptsWellFormedText) {
  // The length 4 keeps the NUL, at which the literal would otherwise end. The last two cases put a
  // multibyte sequence right after eight ASCII bytes and across the eighth byte.
  const BytesCase cases[] = {
      {"empty", ""},
      {"ASCII with controls", std::string("a\0b\x7F", 4)},
      {"boundaries of two bytes", "\u0080\u07FF"},
      {"boundaries of three bytes", "\u0800\uD7FF\uE000\uFFFF"},
      {"boundaries of four bytes", "\U00010000\U0010FFFF"},
      {"Czech", "Příliš žluťoučký kůň úpěl ďábelské ódy."},
      {"multibyte after a block of eight ASCII bytes", "12345678ž"},
      {"multibyte across a block boundary", "1234567ž12345678😀"},
  };
  for (const BytesCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(is_valid_utf8(c.bytes));
  }
}

TEST(IsValidUtf8, RejectsIllFormedText) {
  for (const BytesCase& c : ill_formed()) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(is_valid_utf8(c.bytes));
    // Also where the ASCII fast path must hand over to the decoder.
    EXPECT_FALSE(is_valid_utf8("12345678" + c.bytes));
    EXPECT_FALSE(is_valid_utf8("1234567" + c.bytes + "12345678"));
    EXPECT_FALSE(is_valid_utf8("ž" + c.bytes + "ž"));
  }
}

struct RepairCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

// Each maximal subpart, the longest prefix of a valid sequence, becomes one U+FFFD.
TEST(ToValidUtf8, ReplacesEachMaximalSubpart) {
  // In the standard example, F1 80 80 is cut short by E1, E1 80 by C2, and C2 by b; then 80 and 80
  // BF are stray bytes, giving three, one and two replacements. C0, E0 80 and ED A0 split per byte
  // because the second byte lies outside the lead's range.
  const RepairCase cases[] = {
      {"valid text is unchanged", "Příliš 😀 x", "Příliš 😀 x"},
      {"empty", "", ""},
      // The example of the Unicode Standard for maximal subparts.
      {"standard example",
       "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a\uFFFD\uFFFD\uFFFD"
       "b\uFFFD"
       "c\uFFFD\uFFFD"
       "d"},
      {"lone continuation", "a\x80z", "a\uFFFDz"},
      {"overlong two bytes are two subparts", "\xC0\xAF", "\uFFFD\uFFFD"},
      {"overlong three bytes, one per byte", "\xE0\x80\x80",
       "\uFFFD\uFFFD\uFFFD"},
      {"surrogate, one per byte", "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF, one per byte", "\xF4\x90\x80\x80",
       "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"truncated four bytes are one subpart", "\xF0\x9F\x98", "\uFFFD"},
      {"truncated four bytes before ASCII", "\xF0\x9F\x98z", "\uFFFDz"},
      {"truncated three bytes before a valid sequence", "\xE2\x82ž", "\uFFFDž"},
      {"FE and FF", "\xFE\xFF", "\uFFFD\uFFFD"},
      {"invalid after an ASCII block", "12345678\xFFž", "12345678\uFFFDž"},
  };
  for (const RepairCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string repaired = to_valid_utf8(c.bytes);
    EXPECT_EQ(repaired, c.expected);
    // The repaired text must itself pass validation.
    EXPECT_TRUE(is_valid_utf8(repaired));
  }
}

TEST(ToValidUtf8, EveryIllFormedSequenceBecomesValid) {
  for (const BytesCase& c : ill_formed()) {
    SCOPED_TRACE(c.name);
    // The a and z around each sequence show that the repair replaces only the bad bytes and leaves
    // their neighbours whole.
    const std::string repaired = to_valid_utf8("a" + c.bytes + "z");
    EXPECT_TRUE(is_valid_utf8(repaired));
    EXPECT_EQ(repaired.front(), 'a');
    EXPECT_EQ(repaired.back(), 'z');
    EXPECT_NE(repaired.find("\uFFFD"), std::string::npos);
  }
}

struct EncodeCase {
  const char* name;
  char32_t code_point;
  std::string bytes;
};

// Covers the first and last value of each encoded length and both sides of the surrogate gap.
TEST(AppendUtf8, EncodesAtEveryLengthBoundary) {
  const EncodeCase cases[] = {
      {"NUL", 0, std::string(1, '\0')},
      {"last of one byte", 0x7F, "\x7F"},
      {"first of two bytes", 0x80, "\xC2\x80"},
      {"last of two bytes", 0x7FF, "\xDF\xBF"},
      {"first of three bytes", 0x800, "\xE0\xA0\x80"},
      {"before the surrogates", 0xD7FF, "\xED\x9F\xBF"},
      {"after the surrogates", 0xE000, "\xEE\x80\x80"},
      {"replacement character", 0xFFFD, "\xEF\xBF\xBD"},
      {"last of three bytes", 0xFFFF, "\xEF\xBF\xBF"},
      {"first of four bytes", 0x10000, "\xF0\x90\x80\x80"},
      {"emoji", 0x1F600, "\xF0\x9F\x98\x80"},
      {"last code point", 0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from "x" shows that the bytes are appended, not written over the string.
    std::string out = "x";
    append_utf8(out, c.code_point);
    EXPECT_EQ(out, "x" + c.bytes);
  }
}

TEST(AppendUtf8, EveryScalarValueRoundTrips) {
  std::string text;
  // All 1,112,064 scalar values: 0x110000 code points less the 2,048 surrogates, which are skipped
  // because they are not scalar values.
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    text.clear();
    append_utf8(text, cp);
    std::size_t pos = 0;
    // A plain test per value keeps the 1.1 million rounds fast.
    if (!is_valid_utf8(text) || next_code_point(text, pos) != cp ||
        pos != text.size()) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(cp)
                    << " does not round-trip";
      // Stops at the first failure rather than reporting up to a million.
      break;
    }
  }
}

TEST(NextCodePoint, WalksCodePointsAndSubparts) {
  // a, é, €, 😀, a cut-short sequence, a stray byte, a surrogate, z.
  const std::string text =
      "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF0\x9F\x98\xFF\xED\xA0\x80z";
  struct Step {
    char32_t code_point;
    std::size_t end;
  };
  // Byte offsets: a 0, é 1–2, € 3–5, 😀 6–9, the cut sequence 10–12, FF 13, ED A0 80 14–16, z 17.
  // Each step moves pos past one code point or one maximal subpart.
  const Step steps[] = {
      {U'a', 1},
      {U'é', 3},
      {U'€', 6},
      {U'😀', 10},
      {REPLACEMENT_CHARACTER, 13},  // F0 9F 98, cut short by FF
      {REPLACEMENT_CHARACTER, 14},  // the stray FF
      {REPLACEMENT_CHARACTER, 15},  // ED (A0 is out of its range)
      {REPLACEMENT_CHARACTER, 16},  // A0
      {REPLACEMENT_CHARACTER, 17},  // 80
      {U'z', 18},
  };
  std::size_t pos = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(pos);
    // Stops the walk if an earlier step consumed too much.
    ASSERT_LT(pos, text.size());
    EXPECT_EQ(next_code_point(text, pos), step.code_point);
    EXPECT_EQ(pos, step.end);
  }
  EXPECT_EQ(pos, text.size());
}

TEST(NextCodePoint, TruncatedSequenceAtTheEndEndsTheWalk) {
  // The three bytes form one subpart, and pos stops at the end rather than past it.
  const std::string text = "\xF0\x9F\x98";
  std::size_t pos = 0;
  EXPECT_EQ(next_code_point(text, pos), REPLACEMENT_CHARACTER);
  EXPECT_EQ(pos, text.size());
}

TEST(CodePointCount, CountsCodePointsAndSubparts) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t expected;
  };
  // Counts code points, not visible characters: e and a combining accent make 2. Ill-formed bytes
  // count per maximal subpart, as next_code_point steps through them.
  const Case cases[] = {
      {"empty", "", 0},
      {"ASCII", "abc", 3},
      {"Czech", "žluťoučký", 9},
      {"astral character counts as one", "😀", 1},
      {"combining mark counts on its own", "e\u0301", 2},
      {"truncated sequence counts as one", "\xF0\x9F\x98", 1},
      {"each stray byte counts", "\xFF\xFE\x80", 3},
      {"surrogate counts per byte", "\xED\xA0\x80", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(code_point_count(c.text), c.expected);
  }
}

}  // namespace
