// Tests of unescape, the HTML character-reference decoder. Expected values
// were produced with Python's html.unescape, which follows the HTML
// standard's rules for references in text.
#include "text/character_references.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "text/html_entities.hpp"
#include "textfs/utf8.hpp"

namespace sublimo::detail {
namespace {

// The name is shown through SCOPED_TRACE when a case fails.
struct Case {
  const char* name;
  std::string input;
  std::string expected;
};

// Concatenates part the given number of times; zero or a negative count gives an empty string.
std::string repeat(std::string_view part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

// The input is printed as well, since a case's name alone does not show which bytes failed.
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unescape(c.input), c.expected) << "input: " << c.input;
  }
}

// Decoding is a single pass and its output is never rescanned, so "&amp;amp;" gives "&amp;". In
// "&&amp;", the first "&" is followed by another "&", so it is copied as is and only the second
// one starts a reference.
TEST(Unescape, DecodesEachReferenceOnce) {
  expect_cases({
      {"escaped ampersand reference", "&amp;amp;", "&amp;"},
      {"escaped numeric reference", "&amp;#65;", "&#65;"},
      {"numeric ampersand before a name", "&#38;amp;", "&amp;"},
      {"escaped tag", "&lt;b&gt;", "<b>"},
      {"page marker", "&quot;captions&quot;:", "\"captions\":"},
      {"apostrophe", "it&#39;s", "it's"},
      {"bare ampersand before a reference", "&&amp;", "&&"},
  });
}

// Anything that is not a recognised reference is copied byte for byte. That covers unknown or
// wrongly cased names, "#" without digits, and a non-ASCII byte right after "&".
TEST(Unescape, LeavesTextWithoutReferencesAlone) {
  expect_cases({
      {"empty", "", ""},
      {"plain", "plain text", "plain text"},
      {"non-ASCII", "P\u0159\u00EDli\u0161 \U0001F600",
       "P\u0159\u00EDli\u0161 \U0001F600"},
      {"lone ampersand", "AT&T", "AT&T"},
      {"ampersand at the end", "x&", "x&"},
      {"only an ampersand", "&", "&"},
      {"ampersand before a blank", "a & b", "a & b"},
      {"ampersand before a semicolon", "&;", "&;"},
      {"unknown name", "&foo;", "&foo;"},
      {"name case matters", "&Amp;", "&Amp;"},
      {"hash without digits", "&#", "&#"},
      {"hash and semicolon", "&#;", "&#;"},
      {"hex marker without digits", "&#xZ", "&#xZ"},
      {"hex marker at the end", "&#x", "&#x"},
      {"non-ASCII after the ampersand", "&\u00E9amp;", "&\u00E9amp;"},
  });
}

// Without a semicolon, only legacy names decode, taking the longest legacy prefix. "&notin" has no
// ";", so its legacy prefix "not" gives "¬" and "in" is left as text, and "&notit;" falls back the
// same way. Some names give two code points, and astral results are written as four-byte UTF-8.
TEST(Unescape, NamedReferences) {
  expect_cases({
      {"with semicolon", "&notin;", "\u2209"},
      {"upper-case legacy name", "&AMP", "&"},
      {"legacy name before letters", "&ampx", "&x"},
      {"legacy name starting a word", "Q&notes", "Q\u00ACes"},
      {"legacy prefix of a semicolon name", "&notin", "\u00ACin"},
      {"legacy prefix of an unknown name", "&notit;", "\u00ACit;"},
      {"legacy name before digits", "&copy2024", "\u00A92024"},
      {"legacy name before punctuation", "&amp=", "&="},
      {"legacy name before a blank", "&amp &amp", "& &"},
      {"legacy name before a carriage return", "&amp\r;", "&\r;"},
      {"legacy name before non-ASCII", "&amp\u00E9", "&\u00E9"},
      {"legacy and semicolon forms", "&Aacute&aacute;", "\u00C1\u00E1"},
      {"non-breaking space", "&nbsp;&nbsp", "\u00A0\u00A0"},
      {"name without legacy form", "&alpha", "&alpha"},
      {"two code points", "&NotEqualTilde;", "\u2242\u0338"},
      {"two code points, longer result", "&nGt;", "\u226B\u20D2"},
      {"astral result", "&Afr;", "\U0001D504"},
      {"longest name", "&CounterClockwiseContourIntegral;", "\u2233"},
      {"longest name without semicolon", "&CounterClockwiseContourIntegral",
       "&CounterClockwiseContourIntegral"},
      {"control character result", "&NewLine;&Tab;", "\n\t"},
  });
}

// Long runs of letters are still searched from the "&". The 14-"amp" input decodes only its first
// "amp" to "&" and keeps the other 13 "amp"s and the ";". A table name that begins after an "x" is
// not found. A non-ASCII run ends the name, so the following "&amp;" decodes on its own.
TEST(Unescape, NamesLongerThan32Characters) {
  expect_cases({
      {"unknown long name", "&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;",
       "&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;"},
      {"long name with a legacy prefix",
       "&ampampampampampampampampampampampampampamp;",
       "&ampampampampampampampampampampampampamp;"},
      {"a table name inside a long run", "&xCounterClockwiseContourIntegral;",
       "&xCounterClockwiseContourIntegral;"},
      {"non-ASCII run then a reference", "&" + repeat("\u00E9", 33) + "&amp;",
       "&" + repeat("\u00E9", 33) + "&"},
  });
}

// Decimal and hex (x or X) forms take an optional semicolon, and digits stop at the first
// non-digit: "&#0x41;" reads 0, which gives U+FFFD, and "x41;" is kept as text. Zero, surrogates
// and values above 0x10FFFF give U+FFFD. Control characters other than tab, LF, FF and CR,
// together with DEL, are dropped, as are non-characters. Leading zeros are ignored.
TEST(Unescape, NumericReferences) {
  expect_cases({
      {"decimal without semicolon", "&#65", "A"},
      {"decimal and letters", "&#65x", "Ax"},
      {"hex forms", "&#x41&#X41;&#x4a;&#X4A", "AAJJ"},
      {"hex marker is not a decimal digit", "&#0x41;", "\uFFFDx41;"},
      {"astral", "&#x1F600;", "\U0001F600"},
      {"astral decimal", "&#128512;", "\U0001F600"},
      {"last code point that stays", "&#x10FFFD;", "\U0010FFFD"},
      {"zero", "&#0;", "\uFFFD"},
      {"carriage return", "&#13;&#x0D;", "\r\r"},
      {"allowed controls", "&#9;&#10;&#12;", "\t\n\f"},
      {"dropped controls", "a&#1;b&#8;c&#11;d&#14;e&#31;f&#127;g", "abcdefg"},
      {"leading zeros", "&#0000000000000000000000000000000065;", "A"},
      {"hex leading zeros", "&#x0000000000000000000000000000000041;", "A"},
      {"surrogates", "&#xD800;&#xDFFF;&#55296;", "\uFFFD\uFFFD\uFFFD"},
      {"around the surrogates", "&#xD7FF;&#xE000;", "\uD7FF\uE000"},
      {"beyond the last code point", "&#x110000;rest", "\uFFFDrest"},
      {"non-characters dropped",
       "&#xFDD0;&#xFDEF;&#xFFFE;&#xFFFF;&#x1FFFE;&#x10FFFF;", ""},
      {"around the non-characters", "&#xFDCF;&#xFDF0;&#xFFFD;",
       "\uFDCF\uFDF0\uFFFD"},
  });
}

// The last two code points of every plane 0 to 0x10 are dropped; for example, plane 3 builds
// "a&#x3FFFE;b" and must give "ab". The 32-byte buffer holds the longest reference built here.
TEST(Unescape, NonCharactersOfEveryPlaneAreDropped) {
  for (unsigned plane = 0; plane <= 0x10; ++plane) {
    for (const unsigned last : {0xFFFEu, 0xFFFFu}) {
      char reference[32];
      std::snprintf(reference, sizeof reference, "a&#x%X;b",
                    (plane << 16) | last);
      SCOPED_TRACE(reference);
      EXPECT_EQ(unescape(reference), "ab");
    }
  }
}

// Overflow saturates instead of wrapping, and all the digits are still consumed. 4294967361 is
// 2^32 + 65 and 18446744073709551681 is 2^64 + 65, so wrapping at either width would yield "A"
// instead of U+FFFD.
TEST(Unescape, HugeNumbersSaturateAndKeepTheFollowingText) {
  const std::string nines(100, '9');
  const std::string fs(100, 'f');
  expect_cases({
      {"100 decimal digits", "&#" + nines + ";after", "\uFFFDafter"},
      {"100 decimal digits without semicolon", "&#" + nines + "after",
       "\uFFFDafter"},
      {"100 hex digits", "&#x" + fs + ";after", "\uFFFDafter"},
      {"100 hex digits then a reference", "&#X" + fs + "&amp;", "\uFFFD&"},
      {"just beyond 32 bits", "&#4294967361;", "\uFFFD"},
      {"just beyond 64 bits", "&#18446744073709551681;", "\uFFFD"},
  });
}

// Each number from 128 to 159 is checked in decimal with a semicolon and in hex without one. 129,
// 141, 143, 144 and 157 come out as the same code point, and the others map to the characters in
// the table.
TEST(Unescape, Windows1252Numbers) {
  struct Row {
    int number;
    const char* expected;
  };
  const Row rows[] = {
      {128, "\u20AC"}, {129, "\u0081"}, {130, "\u201A"}, {131, "\u0192"},
      {132, "\u201E"}, {133, "\u2026"}, {134, "\u2020"}, {135, "\u2021"},
      {136, "\u02C6"}, {137, "\u2030"}, {138, "\u0160"}, {139, "\u2039"},
      {140, "\u0152"}, {141, "\u008D"}, {142, "\u017D"}, {143, "\u008F"},
      {144, "\u0090"}, {145, "\u2018"}, {146, "\u2019"}, {147, "\u201C"},
      {148, "\u201D"}, {149, "\u2022"}, {150, "\u2013"}, {151, "\u2014"},
      {152, "\u02DC"}, {153, "\u2122"}, {154, "\u0161"}, {155, "\u203A"},
      {156, "\u0153"}, {157, "\u009D"}, {158, "\u017E"}, {159, "\u0178"},
  };
  for (const Row& row : rows) {
    char decimal[16];
    char hex[16];
    std::snprintf(decimal, sizeof decimal, "&#%d;", row.number);
    std::snprintf(hex, sizeof hex, "&#x%x", row.number);
    SCOPED_TRACE(decimal);
    EXPECT_EQ(unescape(decimal), row.expected);
    EXPECT_EQ(unescape(hex), row.expected);
  }
}

// Wrapping each reference in "<" and ">" checks that decoding stops exactly at the end of the
// name. Rows without ";" ("AElig", "Atilde", "ordf") are legacy spellings that are followed
// directly by ">".
TEST(Unescape, AgreesWithTheReferenceTableOnASample) {
  struct Row {
    std::string_view name;
    std::string_view expected;
  };
  // Every 23rd name of Python's html.entities.html5, in sorted order.
  const Row rows[] = {
      {"AElig", "\u00C6"},
      {"Atilde", "\u00C3"},
      {"Ccaron;", "\u010C"},
      {"Coproduct;", "\u2210"},
      {"DiacriticalTilde;", "\u02DC"},
      {"DownArrowUpArrow;", "\u21F5"},
      {"Edot;", "\u0116"},
      {"FilledSmallSquare;", "\u25FC"},
      {"GreaterLess;", "\u2277"},
      {"Icirc;", "\u00CE"},
      {"Jcirc;", "\u0134"},
      {"Lcaron;", "\u013D"},
      {"LeftUpVector;", "\u21BF"},
      {"LowerLeftArrow;", "\u2199"},
      {"NegativeVeryThinSpace;", "\u200B"},
      {"NotHumpDownHump;", "\u224E\u0338"},
      {"NotSquareSupersetEqual;", "\u22E3"},
      {"Ocy;", "\u041E"},
      {"OverParenthesis;", "\u23DC"},
      {"Qopf;", "\u211A"},
      {"RightDoubleBracket;", "\u27E7"},
      {"RuleDelayed;", "\u29F4"},
      {"SquareSuperset;", "\u2290"},
      {"Tab;", "\t"},
      {"Ubreve;", "\u016C"},
      {"UpTeeArrow;", "\u21A5"},
      {"VerticalTilde;", "\u2240"},
      {"Yopf;", "\U0001D550"},
      {"acy;", "\u0430"},
      {"angmsdaa;", "\u29A8"},
      {"approxeq;", "\u224A"},
      {"bbrktbrk;", "\u23B6"},
      {"biguplus;", "\u2A04"},
      {"boxDR;", "\u2554"},
      {"boxdr;", "\u250C"},
      {"brvbar;", "\u00A6"},
      {"caron;", "\u02C7"},
      {"circeq;", "\u2257"},
      {"cong;", "\u2245"},
      {"cupbrcap;", "\u2A48"},
      {"dagger;", "\u2020"},
      {"diamondsuit;", "\u2666"},
      {"downdownarrows;", "\u21CA"},
      {"ecaron;", "\u011B"},
      {"emptyv;", "\u2205"},
      {"eqvparsl;", "\u29E5"},
      {"filig;", "\uFB01"},
      {"frac35;", "\u2157"},
      {"geqslant;", "\u2A7E"},
      {"gnsim;", "\u22E7"},
      {"hArr;", "\u21D4"},
      {"hscr;", "\U0001D4BD"},
      {"ijlig;", "\u0133"},
      {"iprod;", "\u2A3C"},
      {"kappa;", "\u03BA"},
      {"langle;", "\u27E8"},
      {"lbrkslu;", "\u298D"},
      {"leg;", "\u22DA"},
      {"lharu;", "\u21BC"},
      {"longleftrightarrow;", "\u27F7"},
      {"lscr;", "\U0001D4C1"},
      {"luruhar;", "\u2966"},
      {"mid;", "\u2223"},
      {"nLeftarrow;", "\u21CD"},
      {"ncap;", "\u2A43"},
      {"ngeqq;", "\u2267\u0338"},
      {"nleqslant;", "\u2A7D\u0338"},
      {"nparsl;", "\u2AFD\u20E5"},
      {"nsimeq;", "\u2244"},
      {"ntriangleleft;", "\u22EA"},
      {"nwarhk;", "\u2923"},
      {"ogt;", "\u29C1"},
      {"ordf", "\u00AA"},
      {"parsim;", "\u2AF3"},
      {"pluscir;", "\u2A22"},
      {"precneqq;", "\u2AB5"},
      {"qscr;", "\U0001D4C6"},
      {"rarrap;", "\u2975"},
      {"rceil;", "\u2309"},
      {"rightarrow;", "\u2192"},
      {"rotimes;", "\u2A35"},
      {"scap;", "\u2AB8"},
      {"setminus;", "\u2216"},
      {"simne;", "\u2246"},
      {"sqcups;", "\u2294\uFE00"},
      {"sub;", "\u2282"},
      {"succneqq;", "\u2AB6"},
      {"supplus;", "\u2AC0"},
      {"telrec;", "\u2315"},
      {"topbot;", "\u2336"},
      {"tshcy;", "\u045B"},
      {"uharr;", "\u21BE"},
      {"uring;", "\u016F"},
      {"varrho;", "\u03F1"},
      {"vrtri;", "\u22B3"},
      {"xhArr;", "\u27FA"},
      {"ycy;", "\u044B"},
  };
  for (const Row& row : rows) {
    const std::string input =
        "<" + std::string("&") + std::string(row.name) + ">";
    SCOPED_TRACE(input);
    EXPECT_EQ(unescape(input), "<" + std::string(row.expected) + ">");
  }
}

// Every name of the generated table is found again by the lookup, in each
// spelling that the table has; without ";" only legacy names decode whole
// (others may still have a legacy leading part: "&timesd" gives "×d").
TEST(Unescape, DecodesEveryNameOfTheTable) {
  // forms is a bitmask, so an entry can count once or twice. The total must equal
  // HTML_ENTITY_NAME_COUNT, which means that constant counts spellings, not table entries.
  std::size_t spellings = 0;
  for (const HtmlEntity& entity : HTML_ENTITIES) {
    const std::string name(entity.name);
    const std::string value(entity.value);
    SCOPED_TRACE(name);
    if (entity.forms & HtmlEntity::SEMICOLON) {
      ++spellings;
      EXPECT_EQ(unescape("&" + name + ";"), value);
    }
    if (entity.forms & HtmlEntity::LEGACY) {
      ++spellings;
      EXPECT_EQ(unescape("&" + name + " "), value + " ");
    } else {
      // A non-legacy name followed by a blank must not decode whole, although a legacy prefix of
      // it still may.
      EXPECT_NE(unescape("&" + name + " "), value + " ");
    }
  }
  EXPECT_EQ(spellings, HTML_ENTITY_NAME_COUNT);
  // Pins the table size, so any regeneration that adds or drops a spelling shows up here.
  EXPECT_EQ(HTML_ENTITY_NAME_COUNT, 2231u);
}

// Covers replacement characters, code points 129 and 157 passed through, a two-code-point name,
// and an astral reference without ";" at the end of the input.
TEST(Unescape, OutputIsValidUtf8) {
  for (const char* input :
       {"&#xD800;", "&#x110000;", "&#129;&#157;", "&nGt;&#x1F600", "&#0;"}) {
    SCOPED_TRACE(input);
    EXPECT_TRUE(textfs::is_valid_utf8(unescape(input)));
  }
}

}  // namespace
}  // namespace sublimo::detail
