// Query parameters added to and removed from the service's addresses: the
// player's document addresses (fmt=srv3 dropped, tlang added for a
// translation) and a translated transcript's address.
#include "youtube/address.hpp"

#include <gtest/gtest.h>

#include <string>

#include "sublimo/transcripts.hpp"
#include "youtube/player.hpp"

namespace {

// BASE has neither a query nor a fragment, so each case adds its own.
const std::string BASE = "https://www.youtube.com/api/timedtext";

TEST(Addresses, PlayerDocumentAddressWithAndWithoutTranslation) {
  struct Case {
    const char* name;
    std::string url;
    std::string plain;       // fmt=srv3 dropped
    std::string translated;  // and tlang=cs added
  };
  const Case cases[] = {
      {"only fmt=srv3", BASE + "?fmt=srv3", BASE, BASE + "?tlang=cs"},
      {"fmt=srv3 in the middle", BASE + "?v=x&fmt=srv3&lang=en",
       BASE + "?v=x&lang=en", BASE + "?v=x&lang=en&tlang=cs"},
      {"fmt=srv3 at the end", BASE + "?v=x&lang=en&fmt=srv3",
       BASE + "?v=x&lang=en", BASE + "?v=x&lang=en&tlang=cs"},
      {"a fragment", BASE + "?v=x&fmt=srv3#t=1", BASE + "?v=x#t=1",
       BASE + "?v=x&tlang=cs#t=1"},
      {"only fmt=srv3, then a fragment", BASE + "?fmt=srv3#a?b", BASE + "#a?b",
       BASE + "?tlang=cs#a?b"},
      {"no query", BASE, BASE, BASE + "?tlang=cs"},
      {"an empty query", BASE + "?", BASE + "?", BASE + "?tlang=cs"},
      {"a query ending in '&'", BASE + "?v=x&", BASE + "?v=x&",
       BASE + "?v=x&tlang=cs"},
  };
  // without_srv3 removes the fmt=srv3 item and keeps everything else. with_query_parameter then
  // adds tlang before any fragment: it uses '?' when there is no query, and '&' unless the query
  // is empty or already ends in '&'. Worked: "?v=x&fmt=srv3#t=1" becomes "?v=x#t=1", then
  // "?v=x&tlang=cs#t=1". In "?fmt=srv3#a?b" the '?' inside the fragment starts no query.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string plain = sublimo::detail::without_srv3(c.url);
    EXPECT_EQ(plain, c.plain);
    // tlang is added to plain rather than to c.url, so the two steps are checked as they chain.
    EXPECT_EQ(sublimo::detail::with_query_parameter(plain, "tlang", "cs"),
              c.translated);
  }
}

TEST(Addresses, TranslatedTranscriptAddsTlangAsAQueryParameter) {
  struct Case {
    const char* name;
    std::string url;
    std::string translated;
  };
  const Case cases[] = {
      {"a query", BASE + "?v=x&lang=en", BASE + "?v=x&lang=en&tlang=de"},
      {"no query", BASE, BASE + "?tlang=de"},
      {"a fragment", BASE + "?v=x#t", BASE + "?v=x&tlang=de#t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // translate("de") gives a new Transcript whose _url is this address with tlang=de added before
    // any fragment.
    const sublimo::Transcript english(nullptr, "x", c.url, "English", "en",
                                      false, {{"Deutsch", "de"}});
    EXPECT_EQ(english.translate("de")._url(), c.translated);
  }
}

TEST(Addresses, ParametersAreFoundOnlyInTheQuery) {
  struct Case {
    const char* name;
    std::string url;
    bool found;
  };
  const Case cases[] = {
      {"in the query", BASE + "?a=1&exp=xpe", true},
      {"in the fragment", BASE + "?a=1#exp=xpe", false},
      {"as part of another", BASE + "?exp=xpev", false},
      {"no query", BASE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // has_query_parameter matches a whole "name=value" item and looks only in the query, so
    // "exp=xpev" and "#exp=xpe" do not count.
    EXPECT_EQ(sublimo::detail::has_query_parameter(c.url, "exp=xpe"), c.found);
  }
}

}  // namespace
