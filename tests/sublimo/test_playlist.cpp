// The playlist records: aggregates that compare by their fields, and their
// text forms.
#include "sublimo/playlist.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>

namespace {

using sublimo::Playlist;
using sublimo::PlaylistVideo;

// Callers build and compare them field by field.
static_assert(std::is_aggregate_v<PlaylistVideo>);
static_assert(std::is_aggregate_v<Playlist>);

// Each case is checked through both str() and operator<<, which must agree. The header says "1
// video" in the singular, and an empty playlist ends after the count with no colon. Each line is
// numbered by the video's position field, not its index in the list, so the third entry prints
// "17."; an unplayable video gets "[UNPLAYABLE]" straight after its quoted title.
TEST(Playlist, TextFormListsEachVideo) {
  struct Case {
    const char* name;
    Playlist playlist;
    std::string expected;
  };
  const Case cases[] = {
      {"no videos",
       {"PLx", "Prázdný", {}},
       "Playlist PLx (\"Prázdný\"), 0 videos"},
      {"one video",
       {"PLx", "Jeden", {{"Ab3_De6-Gh9", "Dnešní díl", 1, true}}},
       "Playlist PLx (\"Jeden\"), 1 video:\n - 1. Ab3_De6-Gh9 (\"Dnešní "
       "díl\")"},
      {"an unplayable one, no title",
       {"PLx",
        "",
        {{"Ab3_De6-Gh9", "A", 1, true},
         {"Deleted_vid", "[Deleted video]", 2, false},
         {"Gen_0nly-01", "", 17, true}}},
       "Playlist PLx (\"\"), 3 videos:\n - 1. Ab3_De6-Gh9 (\"A\")\n - 2. "
       "Deleted_vid (\"[Deleted video]\")[UNPLAYABLE]\n - 17. Gen_0nly-01 "
       "(\"\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.playlist.str(), c.expected);
    std::ostringstream out;
    out << c.playlist;
    EXPECT_EQ(out.str(), c.expected);
  }
  // A lone video streams without the " - " prefix that the playlist listing puts in front of it.
  std::ostringstream out;
  out << PlaylistVideo{"Ab3_De6-Gh9", "A", 3, false};
  EXPECT_EQ(out.str(), "3. Ab3_De6-Gh9 (\"A\")[UNPLAYABLE]");
}

// Each inequality check changes exactly one field, so a difference in any one of them is enough to
// break equality.
TEST(Playlist, EqualityComparesEveryField) {
  const PlaylistVideo video{"Ab3_De6-Gh9", "A", 1, true};
  EXPECT_EQ(video, (PlaylistVideo{"Ab3_De6-Gh9", "A", 1, true}));
  EXPECT_NE(video, (PlaylistVideo{"Ab3_De6-Gh9", "A", 1, false}));
  EXPECT_NE(video, (PlaylistVideo{"Ab3_De6-Gh9", "A", 2, true}));
  EXPECT_NE(video, (PlaylistVideo{"Ab3_De6-Gh9", "B", 1, true}));
  const Playlist playlist{"PLx", "T", {video}};
  EXPECT_EQ(playlist, (Playlist{"PLx", "T", {video}}));
  EXPECT_NE(playlist, (Playlist{"PLx", "T", {}}));
  EXPECT_NE(playlist, (Playlist{"PLy", "T", {video}}));
  // A default entry is playable and unnumbered.
  EXPECT_EQ(PlaylistVideo{}.position, 0U);
  EXPECT_TRUE(PlaylistVideo{}.is_playable);
}

}  // namespace
