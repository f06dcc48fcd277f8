// The watch-page reader against a local HTTPS service under the service's
// real host names: the page request, the consent interstitial and its
// cookie, the failure each kind of page leads to, and the cut and parse of
// the caption-track description from the decoded page.
#include "youtube/watch_page.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "http/cookie_file.hpp"
#include "http/session.hpp"
#include "sublimo/errors.hpp"
#include "sublimo/transcripts.hpp"
#include "tests/sublimo/youtube_fixtures.hpp"
#include "tests/support/support.hpp"
#include "transcript_list_fetcher.hpp"

namespace {

using nlohmann::json;
using sublimo::CouldNotRetrieveTranscript;
using sublimo::FailedToCreateConsentCookie;
using sublimo::TranscriptEntry;
using sublimo::TranscriptList;
using sublimo::YouTubeRequestFailed;
using sublimo::detail::Cookie;
using sublimo::detail::HttpSession;
using sublimo::detail::TranscriptListFetcher;
using sublimo::detail::TransportError;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using youtube_fixtures::CAPTCHA;
using youtube_fixtures::consent_page;
using youtube_fixtures::CONSENT_VALUE;
using youtube_fixtures::FakeYouTube;
using youtube_fixtures::page_without_captions;
using youtube_fixtures::PLAYABILITY;
using youtube_fixtures::thrown_type;
using youtube_fixtures::timed_text;
using youtube_fixtures::timed_text_url;
using youtube_fixtures::track;
using youtube_fixtures::translation_language;
using youtube_fixtures::type_name;
using youtube_fixtures::VIDEO_ID;
using youtube_fixtures::watch_page;
using youtube_fixtures::watch_page_around;

// The cookie value the reader must send after a consent page: "YES+" followed by the text of the
// page's "v" field. Tests compare both the second page request and the timed-text request against
// it.
const std::string CONSENT_COOKIE = "YES+" + CONSENT_VALUE;

// Two tracks, a translatable manual "cs" one and a generated "en" one (kind "asr"), plus one
// translation language. This covers each list the catalogue keeps, and the same JSON serves as the
// page content and the expected listing.
json description() {
  return {{"captionTracks",
           {track("cs", "Čeština", "", true),
            track("en", "English (auto-generated)", "asr")}},
          {"translationLanguages", {translation_language("de", "Deutsch")}}};
}

// The description as a page holds it after "captions":.
std::string page_json_description() {
  return youtube_fixtures::page_json(
      {{"playerCaptionsTracklistRenderer", description()}});
}

// The listing `description` gives, for comparison with a fetched catalogue.
std::string listing(const json& captions_json) {
  // Builds the catalogue straight from the JSON without a session. Comparing str() against it then
  // checks that the fetch parsed the page into the same catalogue without the test spelling out
  // the listing format.
  return TranscriptList::build(nullptr, VIDEO_ID, captions_json).str();
}

// The fake service is declared first, so it routes the host names before any fetch and is
// destroyed last. The session is shared with the fetcher so tests can read the cookies a fetch
// left behind.
class WatchPageReader : public ::testing::Test {
 protected:
  // A fresh session and reader, as the facade makes one per listing.
  void new_session() {
    // Table-driven tests call this per case; without a new session the consent cookie from an
    // earlier case would already be sent and hide the case's own result.
    session = std::make_shared<HttpSession>();
    // emplace rebuilds the fetcher in place so it holds the new session rather than the old one.
    fetcher.emplace(session);
  }

  // Only the CONSENT cookies, because the session may also hold cookies loaded from a file.
  std::vector<Cookie> consent_cookies() const {
    std::vector<Cookie> found;
    for (const Cookie& cookie : session->cookies()) {
      if (cookie.name == "CONSENT") found.push_back(cookie);
    }
    return found;
  }

  FakeYouTube youtube;
  // Declared before the fetcher, which is initialized from it; swapping the two lines would hand
  // the fetcher an empty pointer.
  std::shared_ptr<HttpSession> session = std::make_shared<HttpSession>();
  std::optional<TranscriptListFetcher> fetcher{session};
};

// ---- page requests and the consent interstitial ----------------------------

TEST_F(WatchPageReader, PlainPageTakesOneRequest) {
  // One scripted answer; the fake repeats the last answer, so a second request would also get this
  // page.
  youtube.watch(VIDEO_ID, {{watch_page(description())}});

  const TranscriptList list = fetcher->fetch(VIDEO_ID);

  EXPECT_EQ(list.video_id(), VIDEO_ID);
  EXPECT_EQ(list.str(), listing(description()));
  const auto requests = youtube.requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].path, "/watch");
  EXPECT_EQ(requests[0].query, "v=" + VIDEO_ID);
  EXPECT_EQ(requests[0].header("Host"), "www.youtube.com");
  EXPECT_EQ(requests[0].header("Accept-Language"), "en-US");
  // With no consent page, no cookie is sent and none is created in the session.
  EXPECT_FALSE(requests[0].has_header("Cookie"));
  EXPECT_THAT(session->cookies(), IsEmpty());
}

// The second fetch gets the second scripted page, which has no tracks. If the reader cached the
// first page, both listings would match the full description.
TEST_F(WatchPageReader, ReaderKeepsNothingBetweenFetches) {
  youtube.watch(VIDEO_ID, {{watch_page(description())},
                           {watch_page({{"captionTracks", json::array()}})}});

  EXPECT_EQ(fetcher->fetch(VIDEO_ID).str(), listing(description()));
  EXPECT_EQ(fetcher->fetch(VIDEO_ID).str(),
            listing({{"captionTracks", json::array()}}));
  EXPECT_EQ(youtube.watch_requests().size(), 2U);
}

TEST_F(WatchPageReader, ConsentCookieGoesWithTheSecondPageAndTheTimedText) {
  // First request gets the consent interstitial, the second the real page; the reader must retry
  // exactly once with the cookie.
  youtube.watch(VIDEO_ID, {{consent_page()}, {watch_page(description())}});
  const std::vector<TranscriptEntry> entries = {{"Dobrý den", 0.5, 1.25}};
  youtube.timed_text(timed_text_url(VIDEO_ID, "cs"), {{timed_text(entries)}});

  const TranscriptList list = fetcher->fetch(VIDEO_ID);
  EXPECT_EQ(list.str(), listing(description()));
  // The transcript fetch uses the same session, which is why the timed-text request below carries
  // the consent cookie too.
  EXPECT_EQ(list.find_transcript({"cs"}).fetch(), entries);

  const auto pages = youtube.watch_requests();
  ASSERT_EQ(pages.size(), 2U);
  // The first page request goes out bare; only the retry carries the CONSENT cookie, and nothing
  // else.
  EXPECT_FALSE(pages[0].has_header("Cookie"));
  for (const auto& page : pages) {
    EXPECT_EQ(page.query, "v=" + VIDEO_ID);
    EXPECT_EQ(page.header("Accept-Language"), "en-US");
  }
  EXPECT_THAT(pages[1].cookies(), ElementsAre(Pair("CONSENT", CONSENT_COOKIE)));
  const auto documents = youtube.timed_text_requests();
  ASSERT_EQ(documents.size(), 1U);
  EXPECT_THAT(documents[0].cookies(),
              ElementsAre(Pair("CONSENT", CONSENT_COOKIE)));
  const auto cookies = consent_cookies();
  ASSERT_EQ(cookies.size(), 1U);
  // The cookie is set for the whole domain, not only the www host.
  EXPECT_EQ(cookies[0].domain, ".youtube.com");
  EXPECT_EQ(cookies[0].value, CONSENT_COOKIE);
}

// Worked cases: a closing quote that lies past a line feed does not count, so `value="open\n">` is
// passed over and the second field gives "YES+later". References are decoded first, so `&quot;`
// delimits and `&amp;` yields "YES+a&b". An empty value still gives the bare prefix "YES+".
TEST_F(WatchPageReader, ConsentValueIsTakenFromTheFirstClosedValueField) {
  struct Case {
    const char* name;
    std::string value_field;
    std::optional<std::string> expected;  // the cookie; none: no value
  };
  const std::vector<Case> cases = {
      {"value", R"(<input name="v" value=")" + CONSENT_VALUE + "\">",
       CONSENT_COOKIE},
      {"empty value", R"(<input name="v" value="">)", "YES+"},
      {"first field closed only beyond a line feed, second closed",
       "<input name=\"v\" value=\"open\n\"><input name=\"v\" value=\"later\">",
       "YES+later"},
      {"field spelled with references",
       "<input name=&quot;v&quot; value=&quot;a&amp;b&quot;>", "YES+a&b"},
      {"no quotation mark on the same line",
       "<input name=\"v\" value=\"open\n\">", std::nullopt},
      {"no value field", "<input name=\"w\" value=\"x\">", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    new_session();
    youtube.clear_requests();
    youtube.watch(VIDEO_ID,
                  {{consent_page(c.value_field)}, {watch_page(description())}});
    // A value was found: the fetch goes on to the second page, which carries the built cookie.
    if (c.expected) {
      fetcher->fetch(VIDEO_ID);
      const auto pages = youtube.watch_requests();
      ASSERT_EQ(pages.size(), 2U);
      EXPECT_THAT(pages[1].cookies(),
                  ElementsAre(Pair("CONSENT", *c.expected)));
    } else {
      // No usable value: the fetch fails with the same message a FailedToCreateConsentCookie for
      // this id carries. No second page is requested and no cookie is stored.
      try {
        fetcher->fetch(VIDEO_ID);
        ADD_FAILURE() << "no failure";
      } catch (const FailedToCreateConsentCookie& failure) {
        EXPECT_STREQ(failure.what(),
                     FailedToCreateConsentCookie(VIDEO_ID).what());
      }
      EXPECT_EQ(youtube.watch_requests().size(), 1U);
      EXPECT_THAT(consent_cookies(), IsEmpty());
    }
  }
}

TEST_F(WatchPageReader, ConsentShownTwiceFailsAfterTwoRequests) {
  // Only the consent page is scripted and it repeats. The reader must give up after its one retry
  // instead of looping.
  youtube.watch(VIDEO_ID, {{consent_page()}});

  EXPECT_EQ(thrown_type([&] { fetcher->fetch(VIDEO_ID); }),
            type_name<FailedToCreateConsentCookie>());

  const auto pages = youtube.watch_requests();
  ASSERT_EQ(pages.size(), 2U);
  EXPECT_THAT(pages[1].cookies(), ElementsAre(Pair("CONSENT", CONSENT_COOKIE)));
  // The cookie set before the failure stays in the session.
  ASSERT_EQ(consent_cookies().size(), 1U);
  EXPECT_EQ(consent_cookies()[0].value, CONSENT_COOKIE);
}

// Cookies loaded from a cookie file sit in the session beside the consent cookie; the file stays
// read-only.
TEST_F(WatchPageReader, ConsentCookieJoinsCookiesLoadedFromAFile) {
  const test_support::TempDir folder;
  const std::string file_text =
      youtube_fixtures::cookie_file({{"SID", "s1d"}, {"HSID", "hs1d"}});
  const auto path = folder.write_file("cookies.txt", file_text);
  // Seconds since the epoch, the time read_cookie_file compares expiries against; the fixture's
  // expiry lies well beyond it.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  session->set_cookies(sublimo::detail::read_cookie_file(path.string(), now));
  youtube.watch(VIDEO_ID, {{consent_page()}, {watch_page(description())}});

  fetcher->fetch(VIDEO_ID);

  const auto pages = youtube.watch_requests();
  ASSERT_EQ(pages.size(), 2U);
  EXPECT_THAT(pages[0].cookies(),
              UnorderedElementsAre(Pair("SID", "s1d"), Pair("HSID", "hs1d")));
  EXPECT_THAT(pages[1].cookies(),
              UnorderedElementsAre(Pair("SID", "s1d"), Pair("HSID", "hs1d"),
                                   Pair("CONSENT", CONSENT_COOKIE)));
  // Two file cookies plus the consent cookie, with no duplicates.
  EXPECT_EQ(session->cookies().size(), 3U);
  // The file itself is never written.
  EXPECT_EQ(sublimo::detail::read_cookie_file(path.string(), now).size(), 2U);
  std::ifstream file(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), file_text);
}

// Error statuses turn into YouTubeRequestFailed whichever page request gets them. The reason reads
// "<code> Client Error|Server Error: <phrase> for url: <address>", and the cause is that reason
// with a "Request to YouTube failed: " prefix.
TEST_F(WatchPageReader, ErrorStatusOnEitherPageRequestIsYouTubeRequestFailed) {
  struct Case {
    const char* name;
    std::vector<FakeYouTube::Answer> answers;
    std::string reason;
    std::size_t requests;
  };
  // The address in the message is the public one the reader asked for, not the local server's.
  const std::string url = "https://www.youtube.com/watch?v=" + VIDEO_ID;
  const std::vector<Case> cases = {
      {"first page",
       {{"gone", 404}},
       "404 Client Error: Not Found for url: " + url,
       1},
      {"second page",
       {{consent_page()}, {"gone", 404}},
       "404 Client Error: Not Found for url: " + url,
       2},
      {"server error",
       {{"busy", 503}},
       "503 Server Error: Service Unavailable for url: " + url,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    new_session();
    youtube.clear_requests();
    youtube.watch(VIDEO_ID, c.answers);
    try {
      fetcher->fetch(VIDEO_ID);
      ADD_FAILURE() << "no failure";
    } catch (const YouTubeRequestFailed& failure) {
      EXPECT_EQ(failure.video_id(), VIDEO_ID);
      EXPECT_EQ(failure.reason(), c.reason);
      EXPECT_EQ(failure.cause(), "Request to YouTube failed: " + c.reason);
    }
    EXPECT_EQ(youtube.watch_requests().size(), c.requests);
  }
}

// Each row of the outcome table, through the whole fetch: the failure's
// type, or "no exception" for a page that yields a catalogue.
TEST_F(WatchPageReader, EachKindOfPageLeadsToItsOutcome) {
  struct Case {
    const char* name;
    std::string video_id;
    std::string page;
    std::string expected;
  };
  // The local server refuses a second "?" in a target, so the addresses
  // given as ids here have none.
  const std::string address_id = "https://youtu.be/" + VIDEO_ID;
  const std::vector<Case> cases = {
      {"address as id, no captions", address_id, page_without_captions(CAPTCHA),
       type_name<sublimo::InvalidVideoId>()},
      {"http address as id, no captions", "http://youtu.be/" + VIDEO_ID,
       page_without_captions(PLAYABILITY),
       type_name<sublimo::InvalidVideoId>()},
      {"address as id, captions present", address_id, watch_page(description()),
       "no exception"},
      {"capital HTTP is no address", "HTTP://youtu.be/" + VIDEO_ID,
       page_without_captions(PLAYABILITY),
       type_name<sublimo::TranscriptsDisabled>()},
      {"captcha", VIDEO_ID, page_without_captions(CAPTCHA + PLAYABILITY),
       type_name<sublimo::TooManyRequests>()},
      {"captcha without playability marker", VIDEO_ID,
       page_without_captions(CAPTCHA), type_name<sublimo::TooManyRequests>()},
      {"no playability marker", VIDEO_ID, page_without_captions("<p>gone</p>"),
       type_name<sublimo::VideoUnavailable>()},
      {"playability marker, no captions", VIDEO_ID,
       page_without_captions(PLAYABILITY),
       type_name<sublimo::TranscriptsDisabled>()},
      {"description is no JSON", VIDEO_ID,
       watch_page_around("{\"playerCaptionsTracklistRenderer\":{captionTracks"),
       type_name<json::parse_error>()},
      {"renderer absent", VIDEO_ID,
       watch_page_around(R"({"playerCaptionsRenderer":{}})"),
       type_name<sublimo::TranscriptsDisabled>()},
      {"renderer null", VIDEO_ID,
       watch_page_around(R"({"playerCaptionsTracklistRenderer":null})"),
       type_name<sublimo::TranscriptsDisabled>()},
      {"no captionTracks", VIDEO_ID,
       watch_page_around(
           R"({"playerCaptionsTracklistRenderer":{"translationLanguages":[]}})"),
       type_name<sublimo::NoTranscriptAvailable>()},
      {"empty captionTracks", VIDEO_ID,
       watch_page({{"captionTracks", json::array()}}), "no exception"},
      {"renderer of another kind", VIDEO_ID,
       watch_page_around(R"({"playerCaptionsTracklistRenderer":"none"})"),
       type_name<json::type_error>()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    youtube.clear_requests();
    youtube.watch(c.video_id, {{c.page}});
    // Stays "none" unless a package failure passes through. The catch records its id and rethrows,
    // so thrown_type still sees the original type.
    std::string failed_id = "none";
    EXPECT_EQ(thrown_type([&] {
                try {
                  fetcher->fetch(c.video_id);
                } catch (const CouldNotRetrieveTranscript& failure) {
                  failed_id = failure.video_id();
                  throw;
                }
              }),
              c.expected);
    // Only the package's failures carry a video id; the JSON library's errors do not.
    if (c.expected.find("sublimo::") != std::string::npos) {
      EXPECT_EQ(failed_id, c.video_id);
    }
    // The id stands unchanged in the page address.
    const auto pages = youtube.watch_requests();
    ASSERT_EQ(pages.size(), 1U);
    EXPECT_EQ(pages[0].query, "v=" + c.video_id);
  }
}

// The title comes from "videoDetails" and is decoded twice: JSON escapes, including a surrogate
// pair, and one level of character references with the page, so "&amp;amp;" ends as "&amp;". A
// nested "title" is passed over. Text broken off after the title still yields it. No title, a
// non-string title, or broken text before the title yields an empty string instead of a failure.
TEST_F(WatchPageReader, CatalogueCarriesTheTitleOfTheVideoDetails) {
  struct Case {
    const char* name;
    std::string details;  // the text after "videoDetails":
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"plain", R"({"videoId":"x","title":"Dnešní díl"})", "Dnešní díl"},
      {"JSON escapes", R"({"title":"Tom \u0026 \"Jerry\" \ud83d\ude00"})",
       "Tom & \"Jerry\" 😀"},
      {"references decoded with the page",
       R"({"title":"Caf&eacute; &amp;amp; bar"})", "Café &amp; bar"},
      {"after a nested object", R"({"thumbnail":{"title":"no"},"title":"T"})",
       "T"},
      {"details break off after the title", R"({"title":"T","x":)", "T"},
      {"no title", R"({"videoId":"x"})", ""},
      {"title of another kind", R"({"title":{"runs":[{"text":"T"}]}})", ""},
      {"details break off before the title", R"({"x":nonsense,"title":"T"})",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    youtube.watch(VIDEO_ID,
                  {{watch_page_around(page_json_description(), c.details)}});
    const TranscriptList list = fetcher->fetch(VIDEO_ID);
    EXPECT_EQ(list.title(), c.expected);
    // The title costs no request.
    EXPECT_EQ(list.str(), listing(description()));
  }
  // No clear_requests between cases, so exactly one page request per case shows the title needs
  // nothing more.
  EXPECT_EQ(youtube.requests().size(), std::size(cases));
}

TEST_F(WatchPageReader, EmptyCaptionTracksGiveAnEmptyCatalogue) {
  youtube.watch(VIDEO_ID, {{watch_page({{"captionTracks", json::array()}})}});
  const TranscriptList list = fetcher->fetch(VIDEO_ID);
  // An empty track array is a valid catalogue with no transcripts, not a failure.
  EXPECT_EQ(list.begin(), list.end());
}

// ---- the decoded page ------------------------------------------------------

TEST_F(WatchPageReader, DescriptionIsReadFromTheDecodedPage) {
  // Written as a page would spell it: "&amp;" in the address, a "&#10;" reference and a raw line
  // feed in the name, and "&amp;amp;" that should lose one level.
  const std::string with_references =
      R"({"playerCaptionsTracklistRenderer":{"captionTracks":[{"baseUrl":)"
      R"("https://www.youtube.com/api/timedtext?v=)" +
      VIDEO_ID +
      R"(&amp;lang=cs","name":{"simpleText":"Češ&#10;ti)"
      "\n"
      R"(na &amp;amp; spol."},"languageCode":"cs"}]}})";
  youtube.watch(VIDEO_ID, {{watch_page_around(with_references)}});
  youtube.timed_text(timed_text_url(VIDEO_ID, "cs"),
                     {{timed_text({{"text", 1, 2}})}});

  const TranscriptList list = fetcher->fetch(VIDEO_ID);

  // "&#10;" and the raw line feed are gone; "&amp;amp;" lost one level.
  const sublimo::Transcript& cs = list.find_transcript({"cs"});
  EXPECT_EQ(cs.language(), "Čeština &amp; spol.");
  // The decoded "&" makes the stored address equal the plain timed-text address, so the document
  // request hits the scripted target.
  EXPECT_EQ(cs._url(), timed_text_url(VIDEO_ID, "cs"));
  cs.fetch();
  const auto documents = youtube.timed_text_requests();
  ASSERT_EQ(documents.size(), 1U);
  // The request query shows the decoded separator went out as a real "&".
  EXPECT_EQ(documents[0].query, "v=" + VIDEO_ID + "&lang=cs");
}

TEST_F(WatchPageReader, MarkersSpelledWithReferencesAreFound) {
  // Even the markers are spelled with "&quot;". Decoding happens before the markers are searched
  // for, so the description is still found.
  youtube.watch(VIDEO_ID,
                {{"<script>{&quot;playabilityStatus&quot;:{},&quot;captions"
                  "&quot;:{&quot;playerCaptionsTracklistRenderer&quot;:{"
                  "&quot;captionTracks&quot;:[]}},&quot;videoDetails&quot;:{}}"
                  "</script>"}});
  const TranscriptList list = fetcher->fetch(VIDEO_ID);
  EXPECT_EQ(list.str(), listing({{"captionTracks", json::array()}}));
}

// Decoding can put characters into JSON strings that JSON forbids there. "&quot;" ends the string
// early. "&#13;" and "&#9;" become raw control characters, which are not removed the way line
// feeds are, so the parse fails.
TEST_F(WatchPageReader, DecodedControlsAndQuotesInsideStringsFailTheParse) {
  struct Case {
    const char* name;
    std::string name_text;  // written into a track's display name
  };
  const Case cases[] = {
      {"&quot; ends the string early", "say &quot;hi&quot;"},
      {"&#13; is a raw carriage return", "a&#13;b"},
      {"&#9; is a raw tab", "a&#9;b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    youtube.watch(
        VIDEO_ID,
        {{watch_page_around(
            R"({"playerCaptionsTracklistRenderer":{"captionTracks":[{"name":)"
            R"({"simpleText":")" +
            c.name_text + R"("}}]}})")}});
    EXPECT_EQ(thrown_type([&] { fetcher->fetch(VIDEO_ID); }),
              type_name<json::parse_error>());
  }
}

TEST_F(WatchPageReader, TransportFailurePassesUpUnwrapped) {
  // A proxy on port 1 of the loopback address refuses connections, so the request never reaches
  // the fake service.
  session->set_proxies({{"https", "http://127.0.0.1:1"}});
  try {
    fetcher->fetch(VIDEO_ID);
    FAIL() << "no failure";
  } catch (const TransportError& failure) {
    // The transport error is neither wrapped nor renamed; its message names the public page
    // address.
    EXPECT_THAT(
        failure.what(),
        MatchesRegex("cannot get https://www\\.youtube\\.com/watch\\?v=" +
                     VIDEO_ID + ": .*"));
  }
  EXPECT_THAT(youtube.requests(), IsEmpty());
}

// ---- cutting the description out of a page ---------------------------------

class CaptionsExtraction : public ::testing::Test {
 protected:
  json extract(const std::string& page,
               const std::string& video_id = VIDEO_ID) const {
    // Calls the parsing step directly with the page text. The fetcher has a null session, so these
    // tests never touch the network.
    return fetcher._extract_captions_json(page, video_id);
  }
  const TranscriptListFetcher fetcher{nullptr};
};

TEST_F(CaptionsExtraction, DescriptionIsTheRendererObject) {
  EXPECT_EQ(extract(watch_page(description())), description());
}

TEST_F(CaptionsExtraction, AddressAsIdIsNotTestedWhenCaptionsArePresent) {
  // An address given as the id is only tested when captions are missing, so here the description
  // comes back as usual.
  EXPECT_EQ(extract(watch_page(description()),
                    "https://www.youtube.com/watch?v=" + VIDEO_ID),
            description());
}

TEST_F(CaptionsExtraction, OnlyTheTextBetweenTwoMarkersIsParsed) {
  // The kept text starts after the first `"captions":` and ends at the next one. The null renderer
  // after the second marker is never read, and the first object parses even though no comma
  // follows it.
  const std::string page =
      R"(<script>{"captions":{"playerCaptionsTracklistRenderer":)"
      R"({"captionTracks":[]}}"captions":{"playerCaptionsTracklistRenderer":)"
      R"(null},"videoDetails":{}}</script>)";
  EXPECT_EQ(extract(page), json({{"captionTracks", json::array()}}));
}

TEST_F(CaptionsExtraction, WithoutVideoDetailsTheRestOfThePageFailsTheParse) {
  // With no `,"videoDetails"` to stop the cut, the text runs to the end of the page and is parsed
  // whole.
  const std::string page =
      R"(<script>{"captions":{"playerCaptionsTracklistRenderer":)"
      R"({"captionTracks":[]}}};</script></html>)";
  try {
    extract(page);
    FAIL() << "no failure";
  } catch (const json::parse_error& failure) {
    // The trailing "};</script></html>" makes the text more than one value.
    EXPECT_STREQ(failure.what(),
                 "[json.exception.parse_error.101] parse error at line 1, "
                 "column 57: syntax error while parsing value - unexpected "
                 "'}'; expected end of input");
  }
}

TEST_F(CaptionsExtraction, LineFeedsAreRemovedCarriageReturnsRemain) {
  // Every line feed is removed before parsing, even inside a string, so "a\nb" becomes "ab".
  // Carriage returns stay, which JSON accepts between tokens.
  const std::string page = watch_page_around(
      "\n{\"playerCaptionsTracklistRenderer\":\r\n{\"captionTracks\":\n[],"
      "\"note\":\"a\nb\"}}\r\n");
  EXPECT_EQ(extract(page),
            json({{"captionTracks", json::array()}, {"note", "ab"}}));
}

// Where the JSON parses but the captions value or its renderer is not an object, the library's
// type_error 302 escapes. Only a null or absent renderer counts as captions turned off.
TEST_F(CaptionsExtraction, JsonOfAnotherKindWhereAnObjectIsNeeded) {
  struct Case {
    const char* name;
    std::string captions;
    std::string expected;
  };
  const Case cases[] = {
      {"captions is an array", "[1]",
       "[json.exception.type_error.302] type must be object, but is array"},
      {"captions is a number", "1",
       "[json.exception.type_error.302] type must be object, but is number"},
      {"renderer is a string", R"({"playerCaptionsTracklistRenderer":"x"})",
       "[json.exception.type_error.302] type must be object, but is string"},
      {"renderer is false", R"({"playerCaptionsTracklistRenderer":false})",
       "[json.exception.type_error.302] type must be object, but is boolean"},
      {"renderer is an array", R"({"playerCaptionsTracklistRenderer":[]})",
       "[json.exception.type_error.302] type must be object, but is array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      extract(watch_page_around(c.captions));
      ADD_FAILURE() << "no failure";
    } catch (const json::type_error& failure) {
      EXPECT_EQ(failure.what(), c.expected);
    }
  }
}

}  // namespace
