// Tests of the one-pass filling of brace placeholders.
#include "text/template.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using sublimo::detail::fill;

// fill reads the template once. A value that holds braces, such as "{a}" for b, is copied out
// without being filled again. A name missing from the values, an empty name or an unclosed brace
// stays as written. In "{{a}" the inner "{a}" is filled and the first brace is kept, giving "{1".
TEST(Fill, ReplacesPlaceholdersInOnePass) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // Values: {a} -> "1", {b} -> "{a}", {empty} -> "".
  const Case cases[] = {
      {"no placeholder", "plain text", "plain text"},
      {"empty template", "", ""},
      {"one placeholder", "x{a}y", "x1y"},
      {"placeholder alone", "{a}", "1"},
      {"repeated placeholder", "{a}{a} {a}", "11 1"},
      {"inserted braces are not filled again", "<{b}>", "<{a}>"},
      {"two names", "{b}={a}", "{a}=1"},
      {"empty value", "[{empty}]", "[]"},
      {"unknown name stays", "{c} {a}", "{c} 1"},
      {"empty braces stay", "{} {a}", "{} 1"},
      {"brace without end stays", "{a} {a", "1 {a"},
      {"doubled opening brace keeps one", "{{a}", "{1"},
      {"lone closing brace stays", "} {a} }", "} 1 }"},
      {"name is case-sensitive", "{A}", "{A}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Values are passed as a list of name-value pairs, which lets a name appear twice, as in the
    // next test.
    EXPECT_EQ(fill(c.text, {{"a", "1"}, {"b", "{a}"}, {"empty", ""}}),
              c.expected);
  }
}

TEST(Fill, FirstValueOfARepeatedNameWins) {
  EXPECT_EQ(fill("{a}", {{"a", "first"}, {"a", "second"}}), "first");
}

// The inserted value is not scanned again, so a value naming its own placeholder cannot recurse.
TEST(Fill, ValueHoldingItsOwnPlaceholderIsInsertedOnce) {
  EXPECT_EQ(fill("{video_id}|{video_id}", {{"video_id", "{video_id}"}}),
            "{video_id}|{video_id}");
}

}  // namespace
