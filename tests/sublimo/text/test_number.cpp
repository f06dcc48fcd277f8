/*
 * Checks read_double, which reads a whole string as a double. It accepts an optional sign, decimal
 * digits with an optional point and exponent, or infinity and nan in any letter case, and allows
 * surrounding white space that includes no-break and ideographic spaces. Results are correctly
 * rounded, overflow to a signed infinity and underflow to a signed zero, and the C locale does not
 * change them. Any other text throws NumberFormatError, whose message quotes the input and writes
 * control characters and non-UTF-8 bytes as escapes.
 */
#include "text/number.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace sublimo::detail {
namespace {

// One accepted input. expected is compared with ==, so this table can hold neither NaN nor a zero
// whose sign matters; those get tests of their own below.
struct ReadCase {
  const char* name;
  std::string text;
  double expected;
};

TEST(ReadDoubleTest, ReadsTheAcceptedForms) {
  const double inf = std::numeric_limits<double>::infinity();
  // Worked rounding case: 9007199254740993 is 2^53 + 1, exactly halfway between the doubles 2^53
  // and 2^53 + 2. Ties go to the even mantissa, giving 2^53 = 9007199254740992. Likewise
  // 0.00000000001e-320 is 1e-331, far below the smallest subnormal near 4.94e-324, so it reads as
  // zero, while a twenty-digit exponent must still end at infinity rather than wrap around.
  const std::vector<ReadCase> cases = {
      {"integer", "12", 12.0},
      {"decimal", "12.5", 12.5},
      {"blanks around", " 12.5 ", 12.5},
      {"tab and line feed around", "\t1\n", 1.0},
      {"no-break and ideographic space around", "\u00A02\u3000", 2.0},
      {"exponent", "1e3", 1000.0},
      {"capital exponent with sign", "25E-1", 2.5},
      {"exponent with plus", "1.5e+2", 150.0},
      {"plus sign, no integer digits", "+.5", 0.5},
      {"no fraction digits", "5.", 5.0},
      {"leading zeros", "007", 7.0},
      {"negative", "-3.25", -3.25},
      {"infinity, any case", "Infinity", inf},
      {"inf with minus", "-INF", -inf},
      {"inf with plus", "+inf", inf},
      {"beyond the range", "1e400", inf},
      {"below the range, negative", "-1e400", -inf},
      {"huge exponent", "1e99999999999999999999", inf},
      {"too small", "1e-400", 0.0},
      {"many zeros then too small", "0.00000000001e-320", 0.0},
      {"zero with a huge exponent", "0e999999", 0.0},
      {"smallest subnormal", "4.9406564584124654e-324",
       4.9406564584124654e-324},
      {"correctly rounded", "0.1", 0.1},
      {"halfway case rounds to even", "9007199254740993", 9007199254740992.0},
      {"long mantissa", "3.14159265358979323846264338327950288", M_PI},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SCOPED_TRACE labels any failure with the case name, and an EXPECT failure lets the loop go
    // on to the remaining cases.
    EXPECT_EQ(read_double(c.text), c.expected);
  }
}

TEST(ReadDoubleTest, KeepsTheSignOfZero) {
  // This test is needed because -0.0 == 0.0 is true; signbit shows that "-1e-400" underflows to
  // negative zero, not positive.
  EXPECT_TRUE(std::signbit(read_double("-0")));
  EXPECT_TRUE(std::signbit(read_double("-1e-400")));
  EXPECT_FALSE(std::signbit(read_double("0.0")));
}

TEST(ReadDoubleTest, ReadsNotANumber) {
  // NaN never equals itself, so these inputs are checked with isnan instead of the table; the
  // payload form "nan(1)" is among the rejections below.
  for (const char* text : {"nan", "NaN", "-nan", "+NAN", " nan "}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(std::isnan(read_double(text)));
  }
}

struct FailCase {
  const char* name;
  std::string text;
  const char* message;
};

TEST(ReadDoubleTest, RejectsEverythingElseQuotingTheValue) {
  // Each message is the exact what() text. The input sits in single quotes unless it holds one, as
  // in "1'", and then in double quotes. A backslash is doubled and a line feed shows as \n; the
  // byte 0x01 and the C1 control U+0085 show as \x01 and \x85, and the stray bytes 0xFF 0xC3 as
  // lowercase \xff\xc3. Printable characters such as U+200B and U+FFFD stay as they are.
  const std::vector<FailCase> cases = {
      {"empty", "", "could not convert string to float: ''"},
      {"blanks only", "  ", "could not convert string to float: '  '"},
      {"point alone", ".", "could not convert string to float: '.'"},
      {"sign alone", "-", "could not convert string to float: '-'"},
      {"decimal comma", "1,5", "could not convert string to float: '1,5'"},
      {"hexadecimal", "0x10", "could not convert string to float: '0x10'"},
      {"blank inside", "1 2", "could not convert string to float: '1 2'"},
      {"two points", "1.2.3", "could not convert string to float: '1.2.3'"},
      {"two signs", "+-1", "could not convert string to float: '+-1'"},
      {"exponent without digits", "1e",
       "could not convert string to float: '1e'"},
      {"exponent sign without digits", "1e+",
       "could not convert string to float: '1e+'"},
      {"exponent alone", "e5", "could not convert string to float: 'e5'"},
      {"point before exponent only", ".e1",
       "could not convert string to float: '.e1'"},
      {"underscore", "1_000", "could not convert string to float: '1_000'"},
      {"non-ASCII digits", "١٢", "could not convert string to float: '١٢'"},
      {"part of a word", "infin", "could not convert string to float: 'infin'"},
      {"nan with payload", "nan(1)",
       "could not convert string to float: 'nan(1)'"},
      {"trailing text", "12s", "could not convert string to float: '12s'"},
      {"quote is kept with double quotes", "1'",
       "could not convert string to float: \"1'\""},
      {"control characters escaped", "1\x01\\",
       "could not convert string to float: '1\\x01\\\\'"},
      {"line feed inside escaped", "1\n2",
       "could not convert string to float: '1\\n2'"},
      {"zero-width space is no white space", "\u200B1",
       "could not convert string to float: '\u200B1'"},
      {"C1 control character escaped", "1\u00852",
       "could not convert string to float: '1\\x852'"},
      {"invalid UTF-8 escaped", "1\xFF\xC3",
       "could not convert string to float: '1\\xff\\xc3'"},
      {"replacement character kept", "\uFFFD",
       "could not convert string to float: '\uFFFD'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      read_double(c.text);
      // Reached only when nothing was thrown; an exception of another type is not caught here and
      // fails the whole test.
      ADD_FAILURE() << "no exception";
    } catch (const NumberFormatError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// The locale is process-wide. Its current name is copied first, because the string setlocale
// returns can be overwritten by the next call, and it is restored at the end so later tests run
// under it.
TEST(ReadDoubleTest, IgnoresTheLocale) {
  // A locale with a decimal comma, where one is installed.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  bool found = false;
  for (const char* name : {"cs_CZ.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
    if (std::setlocale(LC_ALL, name)) {
      found = true;
      break;
    }
  }
  // When none of the three locales exists, the test is skipped and the locale was never changed.
  if (!found) GTEST_SKIP() << "no locale with a decimal comma is installed";
  EXPECT_EQ(read_double("1.5"), 1.5);
  EXPECT_THROW(read_double("1,5"), NumberFormatError);
  std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace
}  // namespace sublimo::detail
