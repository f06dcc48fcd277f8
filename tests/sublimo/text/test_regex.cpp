/*
 * Checks Regex, a compiled pattern taking NONE or CASELESS flags. search gives the leftmost match
 * from a start offset as byte offsets, plus one optional string per capturing group. replace_all
 * puts a literal text in place of every non-overlapping match, left to right. Matching works on
 * UTF-8 code points, so dot, \w, \b and caseless comparison handle non-ASCII letters, while bytes
 * that are not UTF-8 are left unmatched without an error. A pattern that does not compile throws
 * std::invalid_argument; a Regex can be moved, and one const instance serves several threads at
 * once.
 */
#include "text/regex.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace sublimo::detail {
namespace {

struct SearchCase {
  const char* name;
  const char* pattern;
  unsigned flags;
  const char* subject;
  std::optional<std::string> expected;  // the matched text, or no match
};

TEST(RegexTest, SearchFindsTheLeftmostMatch) {
  // Dot takes one whole code point, including a four-byte one. It stops at a line feed but takes a
  // carriage return, while a negated class takes a line feed too.
  const std::vector<SearchCase> cases = {
      {"literal", "b", Regex::NONE, "abcb", "b"},
      {"no match", "x", Regex::NONE, "abc", std::nullopt},
      {"case matters by default", "abc", Regex::NONE, "ABC", std::nullopt},
      {"caseless", "abc", Regex::CASELESS, "xABCx", "ABC"},
      {"caseless beyond ASCII", "čáp", Regex::CASELESS, "ČÁP", "ČÁP"},
      {"dot is one code point", "^.$", Regex::NONE, "ř", "ř"},
      {"dot is a four-byte code point", "^.$", Regex::NONE, "😀", "😀"},
      {"dot stops at a line feed", "a.b", Regex::NONE, "a\nb", std::nullopt},
      {"dot takes a carriage return", "a.b", Regex::NONE, "a\rb", "a\rb"},
      {"class takes a line feed", "a[^x]b", Regex::NONE, "a\nb", "a\nb"},
      {"greedy", "<.*>", Regex::NONE, "<a><b>", "<a><b>"},
      {"lazy", "<.*?>", Regex::NONE, "<a><b>", "<a>"},
      {"counted", "a{2,3}", Regex::NONE, "aaaa", "aaa"},
      {"negative look-ahead", "x(?!y)", Regex::NONE, "xyxz", "x"},
      {"alternation", "cat|dog", Regex::NONE, "hotdog", "dog"},
      {"word boundary over a non-ASCII letter", "\\bb\\b", Regex::NONE, "čb b",
       "b"},
      {"non-ASCII letters are word characters", "\\w+", Regex::NONE,
       "--žluťoučký--", "žluťoučký"},
      {"no boundary between two letters", "b\\b", Regex::NONE, "bž",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Regex regex(c.pattern, c.flags);
    const auto match = regex.search(c.subject);
    // On a mismatch, ASSERT returns from the whole test, so a missing match never reaches the
    // dereference of c.expected below and the later cases are not run.
    ASSERT_EQ(match.has_value(), c.expected.has_value());
    if (match) {
      // begin and end are byte offsets into the subject, so the matched text is the end - begin
      // bytes starting at begin.
      EXPECT_EQ(std::string_view(c.subject).substr(match->begin,
                                                   match->end - match->begin),
                *c.expected);
    }
  }
}

TEST(RegexTest, SearchReportsOffsetsAndGroups) {
  // In "xxb" only the second alternative matches, at bytes 2 to 3. groups lists the three
  // capturing groups but not the whole match. A group that took no part, such as the unused (a) or
  // the skipped (c)?, is an empty optional rather than an empty string.
  const Regex regex("(a)|(b)(c)?");
  const std::string subject = "xxb";
  const auto match = regex.search(subject);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->begin, 2u);
  EXPECT_EQ(match->end, 3u);
  ASSERT_EQ(match->groups.size(), 3u);
  EXPECT_FALSE(match->groups[0]);
  EXPECT_EQ(match->groups[1], "b");
  EXPECT_FALSE(match->groups[2]);
  // A non-capturing group adds no entry.
  EXPECT_TRUE(Regex("(?:a)").search("a")->groups.empty());
}

TEST(RegexTest, SearchStartsAtTheGivenOffset) {
  const Regex regex("a");
  // The start offset limits where a match may begin, yet begin is still counted from the start of
  // the whole subject. An offset equal to or past the length gives no match instead of failing.
  EXPECT_EQ(regex.search("aba", 1)->begin, 2u);
  EXPECT_FALSE(regex.search("aba", 3));
  EXPECT_FALSE(regex.search("aba", 4));
}

TEST(RegexTest, InvalidUtf8NeverMatchesAndNeverFails) {
  const Regex dot(".+");
  const std::string subject = "ab\xFF\xC3";
  // ".+" stops before 0xFF, giving bytes 0 to 2, and replace_all changes "a" and "b" but leaves
  // the two invalid bytes as they are.
  const auto match = dot.search(subject);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->begin, 0u);
  EXPECT_EQ(match->end, 2u);
  EXPECT_EQ(Regex("[^x]").replace_all(subject, "-"), "--\xFF\xC3");
}

struct ReplaceCase {
  const char* name;
  const char* pattern;
  const char* subject;
  const char* replacement;
  const char* expected;
};

TEST(RegexTest, ReplaceAllReplacesEveryMatchLeftToRight) {
  // Worked empty-match case: "x*" on "abxd" yields an empty match at 0, another at 1, the "x" at
  // 2, an empty match at 3 right after it, and one at the end, so the result is "-a-b--d-". In
  // "ač" the empty matches fall on code point boundaries, never inside the two bytes of "č".
  // "$0\\1" shows that the replacement is not expanded.
  const std::vector<ReplaceCase> cases = {
      {"no match", "x", "abc", "-", "abc"},
      {"every match", "a", "banana", "o", "bonono"},
      {"removal", "<[^>]*>", "<b>bold</b> text", "", "bold text"},
      {"matches do not overlap", "aa", "aaaaa", "b", "bba"},
      {"replacement taken literally", "a", "a", "$0\\1", "$0\\1"},
      {"empty subject", "x", "", "-", ""},
      {"empty matches between code points", "x*", "ač", "-", "-a-č-"},
      {"empty match after a non-empty one", "x*", "abxd", "-", "-a-b--d-"},
      {"empty match in an empty subject", "x*", "", "-", "-"},
      {"only empty matches at ends", "^|$", "ab", "|", "|ab|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Regex(c.pattern).replace_all(c.subject, c.replacement),
              c.expected);
  }
}

TEST(RegexTest, CompileFailureNamesPatternMessageAndOffset) {
  try {
    Regex("a(b");
    // FAIL returns at once, so the catch sees only what the constructor threw; offset 3 is the end
    // of the three-byte pattern.
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(),
                 "cannot compile regular expression 'a(b': missing closing "
                 "parenthesis at offset 3");
  }
}

TEST(RegexTest, IsMovable) {
  Regex a("a");
  // a is not used after the move; the move assignment below replaces c's pattern, as the
  // replacement result shows.
  Regex b(std::move(a));
  EXPECT_EQ(b.pattern(), "a");
  Regex c("c");
  c = std::move(b);
  EXPECT_EQ(c.replace_all("aca", "-"), "-c-");
}

TEST(RegexTest, OneRegexServesSeveralThreads) {
  const Regex regex("<[^>]*>", Regex::CASELESS);
  std::vector<std::thread> threads;
  std::vector<std::string> results(4);
  for (std::size_t t = 0; t < results.size(); ++t) {
    // t is captured by value because the loop changes it. Each thread writes only its own results
    // slot, so the vector needs no lock, while all the threads share the one const regex.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 1000; ++i) {
        results[t] = regex.replace_all("<b>x</b><i>y</i>", "");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, "xy");
}

}  // namespace
}  // namespace sublimo::detail
