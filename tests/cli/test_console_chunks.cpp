// The Windows console writer's chunks: never between the halves of a
// surrogate pair, never longer than the limit, and all of the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front_end/cli/console_chunks.hpp"

namespace {

using front_end::cli::chunk_length;

// U+1F393 (🎓) in UTF-16.
const std::wstring PAIR = {wchar_t(0xD83C), wchar_t(0xDF93)};

TEST(ConsoleChunks, NeverSplitASurrogatePair) {
  struct Case {
    const char* name;
    std::wstring text;
    std::size_t limit;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {"shorter than the limit: whole", L"abc", 8, 3},
      {"plain text: the limit", L"abcdef", 4, 4},
      {"the cut inside a pair: before it", L"abc" + PAIR + L"d", 4, 3},
      {"the cut just after a pair", L"ab" + PAIR + L"d", 4, 4},
      {"the cut just before a pair", L"abcd" + PAIR, 4, 4},
      {"a lone high surrogate is cut as any unit",
       L"abc" + std::wstring(1, wchar_t(0xD83C)) + L"d", 4, 4},
      {"the text a pair, a limit of one: the pair", PAIR + L"x", 1, 2},
      {"the writer's own limit", std::wstring(8191, L'a') + PAIR, 8192, 8191},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chunk_length(c.text, c.limit), c.length);
  }
}

// A long title of emoji cut as the writer cuts it: every pair whole.
TEST(ConsoleChunks, ALongTextOfPairsComesOutWhole) {
  std::wstring text = L"x";
  for (int i = 0; i < 10000; ++i) text += PAIR;
  std::wstring joined;
  for (std::wstring_view rest = text; !rest.empty();) {
    const std::size_t length = chunk_length(rest);
    ASSERT_GT(length, 0u);
    ASSERT_LE(length, front_end::cli::CONSOLE_CHUNK);
    const wchar_t last = rest[length - 1];
    EXPECT_FALSE(last >= 0xD800 && last <= 0xDBFF) << "cut at " << length;
    joined += rest.substr(0, length);
    rest.remove_prefix(length);
  }
  EXPECT_EQ(joined, text);
}

}  // namespace
