/*
 * Tests TranscriptParser: remove_markup in both settings, parse from timed-text XML into
 * TranscriptEntry values (text, start, duration), the exception type and exact message for each
 * failure, and refusal of entity expansion and of anything outside the document. Most tests are
 * tables of named cases run in a loop under SCOPED_TRACE, so a failing row reports its name.
 * expect_failures runs a default-constructed parser over failure cases and compares what()
 * exactly. TempDir writes real files, so the external-reference tests point at content that exists
 * and would show up in the text if it were fetched.
 */
#include "youtube/timed_text.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "text/number.hpp"

namespace sublimo {

// Readable entries in failure output.
void PrintTo(const TranscriptEntry& entry, std::ostream* out) {
  *out << "{\"" << entry.text << "\", " << entry.start << ", " << entry.duration
       << "}";
}

namespace detail {
namespace {

using ::testing::HasSubstr;

// A timed-text document as the service serves it, around `children`.
std::string document(const std::string& children) {
  // Every case built with this gets the same UTF-8 declaration and transcript root; cases about
  // the declaration, byte-order mark or DOCTYPE write the whole string themselves.
  return "<?xml version=\"1.0\" encoding=\"utf-8\" ?><transcript>" + children +
         "</transcript>";
}

// One input with an expected output per setting, so each row checks both parsers against the same
// text.
struct MarkupCase {
  const char* name;
  const char* text;
  const char* removed;    // without preserve_formatting
  const char* preserved;  // with preserve_formatting
};

// Notable rows: in keep mode a tag with a quoted attribute is dropped together with everything up
// to the end of the next tag, so "x" vanishes, while with no later tag the text is left whole; in
// remove mode "a < b and c > d" loses everything from "<" to ">", leaving "a  d" with two spaces,
// but "2 < 3" has no closing ">" and stays.
TEST(RemoveMarkupTest, RemovesTagsOrKeepsTheFormattingOnes) {
  const std::vector<MarkupCase> cases = {
      {"bold", "<b>bold</b>", "bold", "<b>bold</b>"},
      {"capital bold", "<B>bold</B>", "bold", "<B>bold</B>"},
      {"bold with attribute", "<b class=x>y</b>", "y", "<b class=x>y</b>"},
      {"italic kept, underline removed", "<i>a</i> <u>b</u>", "a b",
       "<i>a</i> b"},
      {"font", "<font>x</font>", "x", "x"},
      {"quoted attribute runs on to the next tag",
       "<font color=\"#E5E5E5\">x</font>", "x", ""},
      {"run-on swallows listed tags too",
       "<font color=\"#E5E5E5\">x</font> y <i>z</i>", "x y z", " y <i>z</i>"},
      {"quoted attribute without a later tag remains",
       "<font color=\"#E5E5E5\">x", "x", "<font color=\"#E5E5E5\">x"},
      {"br", "<br>", "", ""},
      {"self-closing br", "<br/>", "", "<br/>"},
      {"self-closing br runs on", "<br/>a</u>", "a", ""},
      {"name that begins like a listed one", "<subway>s</subway>", "s", "s"},
      {"bold-like name", "<bold>x</bold>", "x", "x"},
      {"listed name followed by a non-ASCII letter", "<bá>x</bá>", "x", "x"},
      {"less-than and greater-than in prose", "a < b and c > d", "a  d",
       "a < b and c > d"},
      {"less-than alone", "2 < 3", "2 < 3", "2 < 3"},
      {"tag broken by a line feed", "a<u\n>b", "ab", "a<u\n>b"},
      {"no markup", "plain words", "plain words", "plain words"},
      {"empty", "", "", ""},
  };
  // The constructor argument is the preserve_formatting setting named in MarkupCase's field
  // comments.
  const TranscriptParser remover(false);
  const TranscriptParser keeper(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(remover.remove_markup(c.text), c.removed);
    EXPECT_EQ(keeper.remove_markup(c.text), c.preserved);
  }
}

// Each formatting tag is opened in lower case and closed in upper case, so a match that depends on
// case fails here.
TEST(RemoveMarkupTest, KeepsEveryFormattingTagInAnyCase) {
  const TranscriptParser remover(false);
  const TranscriptParser keeper(true);
  for (const std::string_view tag : TranscriptParser::FORMATTING_TAGS) {
    SCOPED_TRACE(tag);
    std::string upper(tag);
    // Shifting by the lower-to-upper distance gives the capital only for lowercase ASCII letters,
    // which the tag names must be for this loop to work.
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    const std::string text = "<" + std::string(tag) + ">x</" + upper + ">";
    EXPECT_EQ(keeper.remove_markup(text), text);
    EXPECT_EQ(remover.remove_markup(text), "x");
  }
}

// Compared as a whole vector, so entry count, order and every field must match.
struct ParseCase {
  const char* name;
  std::string document;
  std::vector<TranscriptEntry> expected;
};

// Rows show that a child counts only for the text before its first child element, that children
// with no text are skipped before their attributes are read (start="x" raises nothing), that a
// missing dur reads as 0.0, and that entries keep document order even when starts decrease.
TEST(TranscriptParserTest, ReadsTheChildrenOfTheRoot) {
  // Used signed in one row for both +inf and -inf; NaN gets its own test because it never compares
  // equal.
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<ParseCase> cases = {
      {"root without children", document(""), {}},
      {"self-closing root", "<transcript/>", {}},
      {"children without text are skipped, attributes unread",
       document("<text/><text></text><text start=\"x\"></text>"
                "<text><!-- c --><?pi x?><![CDATA[]]></text>"
                "<text start=\"1\">a</text>"),
       {{"a", 1.0, 0.0}}},
      {"white space alone is text",
       document("<text start=\"1\" dur=\"2\"> \n </text>"),
       {{" \n ", 1.0, 2.0}}},
      {"escaped br becomes an empty text",
       document("<text start=\"1\" dur=\"2\">&lt;br&gt;</text>"),
       {{"", 1.0, 2.0}}},
      {"child element first: skipped even with text after it",
       document("<text><br/>after</text><text start=\"2\">b</text>"),
       {{"b", 2.0, 0.0}}},
      {"only the text before a child element counts",
       document("<text start=\"1\">lead <b>in</b> tail</text>"),
       {{"lead ", 1.0, 0.0}}},
      {"missing dur is zero",
       document("<text start=\"3.5\">a</text>"),
       {{"a", 3.5, 0.0}}},
      {"numbers with blanks around",
       document("<text start=\" 12.5 \" dur=\"\t1\n\">a</text>"),
       {{"a", 12.5, 1.0}}},
      {"infinite numbers",
       document("<text start=\"inf\" dur=\"-INF\">a</text>"),
       {{"a", inf, -inf}}},
      {"other attributes, root text and grandchildren ignored",
       "<transcript lang=\"cs\">root text<text id=\"7\" start=\"1\" dur=\"2\" "
       "x=\"y\">a<i>b</i>c</text>tail</transcript>",
       {{"a", 1.0, 2.0}}},
      {"document order kept, starts equal or decreasing",
       document("<text start=\"5\">c</text><text start=\"5\">d</text>"
                "<text start=\"1\">e</text>"),
       {{"c", 5.0, 0.0}, {"d", 5.0, 0.0}, {"e", 1.0, 0.0}}},
      {"comments, processing instructions and CDATA inside text",
       document("<text start=\"1\">a<!-- note -->b<?pi data?>c"
                "<![CDATA[<i>d</i> & e]]>f</text>"),
       {{"abcd & ef", 1.0, 0.0}}},
      {"line ends normalized",
       document("<text start=\"1\">a\r\nb\rc</text>"),
       {{"a\nb\nc", 1.0, 0.0}}},
      {"character references decoded by the XML reader",
       document("<text start=\"1\">&#x10D;&#237; &lt;3 &quot;q&quot;</text>"),
       {{"čí <3 \"q\"", 1.0, 0.0}}},
      {"double-escaped references decoded twice",
       document("<text start=\"1\">don&amp;#39;t &amp;amp; AT&amp;T</text>"),
       {{"don't & AT&T", 1.0, 0.0}}},
      {"double-escaped tag removed",
       document("<text start=\"1\">&amp;lt;b&amp;gt;x</text>"),
       {{"x", 1.0, 0.0}}},
      {"declared encoding plays no part",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
       "<transcript><text start=\"1\">čeština</text></transcript>",
       {{"čeština", 1.0, 0.0}}},
      {"byte-order mark",
       "\xEF\xBB\xBF" + document("<text start=\"1\">a</text>"),
       {{"a", 1.0, 0.0}}},
      {"entity declared in the document",
       "<!DOCTYPE transcript [<!ENTITY who \"world\">]>"
       "<transcript><text start=\"1\">hello &who;</text></transcript>",
       {{"hello world", 1.0, 0.0}}},
  };
  // One parser serves every row, which also checks that a parse leaves nothing behind for the
  // next.
  const TranscriptParser parser;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parser.parse(c.document), c.expected);
  }
}

// These need the full HTML character-reference decoder behind unescape.
TEST(TranscriptParserTest, DecodesHtmlReferencesAfterTheXmlReader) {
  // After the XML reader, "Q&amp;notes" becomes "Q&notes", and the HTML decoder reads "&not"
  // without a semicolon as U+00AC, leaving "es".
  const TranscriptParser parser;
  const std::vector<ParseCase> cases = {
      {"legacy name without semicolon",
       document("<text start=\"1\">Q&amp;notes</text>"),
       {{"Q\u00ACes", 1.0, 0.0}}},
      {"no-break space",
       document("<text start=\"1\">a&amp;nbsp;b</text>"),
       {{"a\u00A0b", 1.0, 0.0}}},
      {"numeric without semicolon",
       document("<text start=\"1\">&amp;#x41x</text>"),
       {{"Ax", 1.0, 0.0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parser.parse(c.document), c.expected);
  }
}

// Checked field by field with isnan, since an equality test on NaN always fails; the sign and case
// of "-NaN" are accepted.
TEST(TranscriptParserTest, ReadsNotANumber) {
  const auto entries = TranscriptParser().parse(
      document("<text start=\"nan\" dur=\"-NaN\">a</text>"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(std::isnan(entries[0].start));
  EXPECT_TRUE(std::isnan(entries[0].duration));
}

// The same document through both settings: starts and durations agree, only texts differ, and
// repeat calls on each const parser return equal results.
TEST(TranscriptParserTest, SettingsDifferOnlyInTextsAndCallsRepeat) {
  const std::string doc = document(
      "<text start=\"0.5\" dur=\"1.25\">&lt;i&gt;a&lt;/i&gt; "
      "&lt;u&gt;b&lt;/u&gt;</text>"
      "<text start=\"2\">&lt;br/&gt;plain</text>");
  const TranscriptParser remover(false);
  const TranscriptParser keeper(true);
  const auto removed = remover.parse(doc);
  const auto kept = keeper.parse(doc);
  EXPECT_EQ(removed, (std::vector<TranscriptEntry>{{"a b", 0.5, 1.25},
                                                   {"plain", 2.0, 0.0}}));
  EXPECT_EQ(kept, (std::vector<TranscriptEntry>{{"<i>a</i> b", 0.5, 1.25},
                                                {"<br/>plain", 2.0, 0.0}}));
  EXPECT_EQ(remover.parse(doc), removed);
  EXPECT_EQ(keeper.parse(doc), kept);
}

// message is the full expected what() text, not a substring.
struct FailureCase {
  const char* name;
  std::string document;
  const char* message;
};

// Only Error is caught; an exception of any other type escapes the loop and gtest fails the test
// as an uncaught exception.
template <typename Error>
void expect_failures(const std::vector<FailureCase>& cases) {
  const TranscriptParser parser;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      parser.parse(c.document);
      ADD_FAILURE() << "no exception";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// Positions are 1-based: "<transcript/>" is 13 characters, so the junk starts at column 14. In the
// last row the first child's missing start is not reported, so the whole document is read before
// any child is checked.
TEST(TranscriptParserTest, MalformedDocumentsFailWithTheReadersText) {
  expect_failures<XmlError>({
      {"empty text", "",
       "malformed timed-text document: no element found (line 1, column 1)"},
      {"no root element", "<?xml version=\"1.0\"?>\n<!-- nothing -->",
       "malformed timed-text document: no element found (line 2, column 17)"},
      {"mismatched tags", "<transcript><text start=\"1\">a</txt></transcript>",
       "malformed timed-text document: mismatched tag (line 1, column 32)"},
      {"text after the root", "<transcript/>junk",
       "malformed timed-text document: junk after document element (line 1, "
       "column 14)"},
      {"HTML entity unescaped in the document",
       "<transcript><text start=\"1\">a&nbsp;b</text></transcript>",
       "malformed timed-text document: undefined entity (line 1, column 30)"},
      {"invalid UTF-8",
       "<transcript><text start=\"1\">\xFF</text></transcript>",
       "malformed timed-text document: not well-formed (invalid token) (line "
       "1, "
       "column 29)"},
      {"XML failure wins over an earlier child's failure",
       "<transcript><text>no start</text><text start=\"1\">&nbsp;</text>"
       "</transcript>",
       "malformed timed-text document: undefined entity (line 1, column 50)"},
  });
}

// Element numbers are 1-based and count every child, including those skipped for having no text:
// "<text/>" is element 2, so the child with dur but no start is element 3.
TEST(TranscriptParserTest, ChildWithTextNeedsStart) {
  expect_failures<MissingAttributeError>({
      {"third child lacks start, others sound",
       document("<text start=\"1\">a</text><text/><text dur=\"2\">b</text>"
                "<text start=\"3\">c</text>"),
       "timed-text element 3 has no attribute 'start'"},
      {"white-space text counts as text", document("<text> </text>"),
       "timed-text element 1 has no attribute 'start'"},
      {"first failure in document order",
       document("<text>a</text><text start=\"1,5\">b</text>"),
       "timed-text element 1 has no attribute 'start'"},
  });
}

// An empty dur fails even though an absent dur reads as zero; the first row's bad start is
// reported before the second row's missing start.
TEST(TranscriptParserTest, NumbersThatDoNotReadFailTheParse) {
  expect_failures<NumberFormatError>({
      {"decimal comma in start", document("<text start=\"1,5\">a</text>"),
       "could not convert string to float: '1,5'"},
      {"empty dur", document("<text start=\"1\" dur=\"\">a</text>"),
       "could not convert string to float: ''"},
      {"first failure in document order",
       document("<text start=\"x\">a</text><text>b</text>"),
       "could not convert string to float: 'x'"},
  });
}

// Both placements must fail inside the XML reader, so the attribute case never reaches number
// conversion.
TEST(TranscriptParserTest, RefusesAnEntityExpansionBomb) {
  // Ten levels of ten references each: 10^10 copies of "lol".
  std::string dtd = "<!ENTITY e0 \"lol\">";
  // e1 expands to 30 bytes and each further level multiplies the size by ten.
  for (int level = 1; level <= 10; ++level) {
    dtd += "<!ENTITY e" + std::to_string(level) + " \"";
    for (int i = 0; i < 10; ++i) dtd += "&e" + std::to_string(level - 1) + ";";
    dtd += "\">";
  }
  const std::string in_text = "<!DOCTYPE transcript [" + dtd +
                              "]><transcript><text start=\"1\">&e10;</text>"
                              "</transcript>";
  const std::string in_attribute = "<!DOCTYPE transcript [" + dtd +
                                   "]><transcript><text start=\"&e10;\">a"
                                   "</text></transcript>";
  // Only a substring is checked, since the reader's message goes on to further text.
  for (const std::string& doc : {in_text, in_attribute}) {
    try {
      TranscriptParser().parse(doc);
      ADD_FAILURE() << "no exception";
    } catch (const XmlError& e) {
      EXPECT_THAT(e.what(),
                  HasSubstr("limit on input amplification factor (from DTD "
                            "and entities) breached"));
    }
  }
}

// A folder of its own under the system's temporary folder.
class TempDir {
 public:
  // A random suffix keeps concurrent runs from sharing a folder.
  TempDir() {
    std::random_device random;
    _path = std::filesystem::temp_directory_path() /
            ("test_transcript_parser_" + std::to_string(random()));
    std::filesystem::create_directories(_path);
  }
  ~TempDir() {
    // The error_code overload reports a failed removal in the code instead of throwing from the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  std::filesystem::path write(const std::string& name,
                              const std::string& content) const {
    const auto path = _path / name;
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before its path is returned; binary mode writes the bytes unchanged.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

 private:
  std::filesystem::path _path;
};

// Each file holds "SECRET", so any fetch would put it into an entry's text instead of raising
// XmlError.
TEST(TranscriptParserTest, FetchesNothingFromOutsideTheDocument) {
  const TempDir dir;
  const auto secret = dir.write("secret.txt", "SECRET");
  const auto dtd = dir.write("defs.dtd", "<!ENTITY defined \"SECRET\">");
  const std::string secret_url = "file://" + secret.string();
  const std::string dtd_url = "file://" + dtd.string();

  // "<transcript><text start=\"1\">" is 28 characters, so the reference after "a" sits at column
  // 30 and, in the third row without the "a", at column 29; the external subset and parameter
  // entity are never loaded, which leaves "defined" undefined.
  expect_failures<XmlError>({
      {"external entity in text",
       "<!DOCTYPE transcript [<!ENTITY x SYSTEM \"" + secret_url +
           "\">]>\n<transcript><text start=\"1\">a&x;b</text></transcript>",
       "malformed timed-text document: error in processing external entity "
       "reference (line 2, column 30)"},
      {"entity from an external subset",
       "<!DOCTYPE transcript SYSTEM \"" + dtd_url +
           "\">\n<transcript><text start=\"1\">a&defined;</text></transcript>",
       "malformed timed-text document: undefined entity (line 2, column 30)"},
      {"external parameter entity",
       "<!DOCTYPE transcript [<!ENTITY % p SYSTEM \"" + dtd_url +
           "\"> %p;]>\n<transcript><text start=\"1\">&defined;</text>"
           "</transcript>",
       "malformed timed-text document: undefined entity (line 2, column 29)"},
  });
}

}  // namespace
}  // namespace detail
}  // namespace sublimo
