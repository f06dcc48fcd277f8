// The playlist reader against a local model of the service under its real
// host names: playlist pages of one or several pages of videos, the browse
// service's continuation answers, the consent interstitial, the failures of
// the road; and the reading of pages and answers on their own (titles,
// numbers, the forms of ytInitialData, the client version).
#include "youtube/playlist_page.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "http/session.hpp"
#include "sublimo/errors.hpp"
#include "sublimo/playlist.hpp"
#include "tests/sublimo/youtube_fixtures.hpp"
#include "tests/support/support.hpp"
#include "transcript_list_fetcher.hpp"

namespace {

using nlohmann::json;
using sublimo::CouldNotRetrieveTranscript;
using sublimo::Playlist;
using sublimo::PlaylistUnavailable;
using sublimo::PlaylistVideo;
using sublimo::detail::HttpSession;
using sublimo::detail::TranscriptListFetcher;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using youtube_fixtures::CAPTCHA;
using youtube_fixtures::consent_page;
using youtube_fixtures::CONSENT_VALUE;
using youtube_fixtures::continuation_answer;
using youtube_fixtures::continuation_item;
using youtube_fixtures::FakeYouTube;
using youtube_fixtures::InitialDataForm;
using youtube_fixtures::PAGE_CLIENT_VERSION;
using youtube_fixtures::page_without_captions;
using youtube_fixtures::playlist_data;
using youtube_fixtures::playlist_error_data;
using youtube_fixtures::PLAYLIST_ID;
using youtube_fixtures::playlist_page;
using youtube_fixtures::playlist_video;
using youtube_fixtures::playlist_videos;
using youtube_fixtures::type_name;
using youtube_fixtures::with_continuation;

using Answers = std::vector<FakeYouTube::Answer>;

// The title that the fixtures' playlist_data gives a page when it is given none. The cases below
// expect it by default, so it must match that fixture.
const std::string TITLE = "Přednášky";
// The client version the reader puts in browse requests when the page names none or an unreadable
// one. The fallback case and the client-version table below both compare against it, so it must
// equal the reader's own default.
const std::string FALLBACK_VERSION = "2.20260101.00.00";
// The address the reader fetches first. It also appears in the 404 message and in the NoConnection
// text, so it must match the reader's URL byte for byte.
const std::string PLAYLIST_URL =
    "https://www.youtube.com/playlist?list=" + PLAYLIST_ID;
// The address every continuation request is posted to; the 500 failure names it in full.
const std::string BROWSE_URL =
    "https://www.youtube.com/youtubei/v1/browse?prettyPrint=false";

// The entries that playlist_videos(first, last) writes, as read.
std::vector<PlaylistVideo> videos(std::size_t first, std::size_t last) {
  // Mirrors the ids playlist_videos builds: "vid" plus the number, padded with '_' to eleven
  // characters. For example, 7 gives "vid7_______" and 250 gives "vid250_____". Each entry is
  // titled "Díl i", sits at position i and is playable. The bounds are inclusive, so videos(1, 12)
  // holds twelve entries.
  std::vector<PlaylistVideo> read;
  for (std::size_t i = first; i <= last; ++i) {
    std::string id = "vid" + std::to_string(i);
    id.resize(11, '_');
    read.push_back({id, "Díl " + std::to_string(i), i, true});
  }
  return read;
}

// The whole message of a failure that concerns the playlist `id`.
std::string playlist_message(const std::string& id, const std::string& cause) {
  // Builds the text the playlist failures are expected to carry: the playlist URL, the cause, then
  // the shared issue referral appended last.
  return "\nCould not retrieve the playlist "
         "https://www.youtube.com/playlist?list=" +
         id + "! This is most likely caused by:\n\n" + cause +
         CouldNotRetrieveTranscript::ISSUE_REFERRAL;
}

// The type and text of the failure `action` throws; "no exception" and ""
// when it returns.
std::pair<std::string, std::string> failure_of(
    const std::function<void()>& action) {
  // typeid on the caught reference gives the dynamic type, so a PlaylistUnavailable caught as
  // std::exception is still named as PlaylistUnavailable after demangling.
  try {
    action();
  } catch (const std::exception& failure) {
    return {youtube_fixtures::demangle(typeid(failure).name()), failure.what()};
  }
  return {"no exception", ""};
}

// Each test starts from one fake service, one session and a reader bound to it. The reader is held
// in an optional so that new_session can rebuild it over a fresh session.
class PlaylistReader : public ::testing::Test {
 protected:
  // A fresh session and reader, as the facade makes one per listing.
  void new_session() {
    // A new session drops any cookie left by the previous case, such as CONSENT. emplace destroys
    // the old reader before building the new one. Clearing the fake's log makes the request checks
    // see only this case.
    session = std::make_shared<HttpSession>();
    fetcher.emplace(session);
    youtube.clear_requests();
  }

  // The continuation and client version of each browse request, after
  // checking what every playlist and browse request carries.
  std::vector<std::pair<std::string, std::string>> browse_asked(
      const std::string& playlist_id = PLAYLIST_ID) const {
    // Every playlist GET must name this playlist and ask for English. A case that sends no
    // playlist request passes this loop without any check.
    for (const auto& request : youtube.playlist_requests()) {
      EXPECT_EQ(request.method, "GET");
      EXPECT_EQ(request.query, "list=" + playlist_id);
      EXPECT_EQ(request.header("Host"), "www.youtube.com");
      EXPECT_EQ(request.header("Accept-Language"), "en-US");
    }
    std::vector<std::pair<std::string, std::string>> asked;
    // Browse requests are POSTs of JSON. The checks on the client block guard the fixed parts of
    // the body, and the returned pairs carry the two parts that change from case to case.
    for (const auto& request : youtube.browse_requests()) {
      EXPECT_EQ(request.method, "POST");
      EXPECT_EQ(request.query, "prettyPrint=false");
      EXPECT_EQ(request.header("Content-Type"), "application/json");
      EXPECT_EQ(request.header("Accept-Language"), "en-US");
      const json body = json::parse(request.body);
      const json& client = body.at("context").at("client");
      EXPECT_EQ(client.at("clientName"), "WEB");
      EXPECT_EQ(client.at("hl"), "en");
      EXPECT_EQ(client.at("gl"), "US");
      // Only "context" and "continuation" may appear, so an extra member in the body fails here.
      EXPECT_EQ(body.size(), 2U);
      // at() throws if the body lacks the token or the version, which fails the test instead of
      // returning a partial list.
      asked.emplace_back(body.at("continuation").get<std::string>(),
                         client.at("clientVersion").get<std::string>());
    }
    return asked;
  }

  FakeYouTube youtube;
  // The session is declared before the reader, so it is already built when fetcher{session} runs.
  std::shared_ptr<HttpSession> session = std::make_shared<HttpSession>();
  std::optional<TranscriptListFetcher> fetcher{session};
};

// ---- playlists read through the service ------------------------------------

TEST_F(PlaylistReader, EachFormOfPlaylistGivesItsVideos) {
  // Each case gives the playlist page, the answers to the browse requests keyed by continuation
  // token, the videos expected, and the tokens and client versions expected in order.
  struct Case {
    const char* name;
    std::string page;
    std::map<std::string, Answers> browse;  // by token
    std::vector<PlaylistVideo> expected;
    std::vector<std::pair<std::string, std::string>> asked;
    std::string title = TITLE;
  };
  const std::string V = PAGE_CLIENT_VERSION;
  // The deleted entry keeps its place and title but reads as not playable. The entries around it
  // are still read.
  const std::vector<PlaylistVideo> unplayable = {
      {"aaaaaaaaaa1", "První", 1, true},
      {"aaaaaaaaaa2", "[Deleted video]", 2, false},
      {"aaaaaaaaaa3", "Třetí díl", 3, true}};
  // In the repeat cases the reader stops once a token it has already asked for comes back. For
  // example, T2 answered with T2 yields 110 videos after one browse request. T2 then T3 then T2
  // yields 115 videos after two requests.
  const std::vector<Case> cases = {
      {"12 videos in one page",
       playlist_page(playlist_data(playlist_videos(1, 12))),
       {},
       videos(1, 12),
       {}},
      {"250 videos in three pages",
       playlist_page(
           playlist_data(with_continuation(playlist_videos(1, 100), "T2"))),
       {{"T2",
         {{continuation_answer(
             with_continuation(playlist_videos(101, 200), "T3"))}}},
        {"T3", {{continuation_answer(playlist_videos(201, 250))}}}},
       videos(1, 250),
       {{"T2", V}, {"T3", V}}},
      {"an answer that repeats its own token",
       playlist_page(
           playlist_data(with_continuation(playlist_videos(1, 100), "T2"))),
       {{"T2",
         {{continuation_answer(
             with_continuation(playlist_videos(101, 110), "T2"))}}}},
       videos(1, 110),
       {{"T2", V}}},
      {"an answer that repeats an earlier token",
       playlist_page(
           playlist_data(with_continuation(playlist_videos(1, 100), "T2"))),
       {{"T2",
         {{continuation_answer(
             with_continuation(playlist_videos(101, 110), "T3"))}}},
        {"T3",
         {{continuation_answer(
             with_continuation(playlist_videos(111, 115), "T2"))}}}},
       videos(1, 115),
       {{"T2", V}, {"T3", V}}},
      {"items of a reload command",
       playlist_page(
           playlist_data(with_continuation(playlist_videos(1, 100), "T2"))),
       {{"T2",
         {{continuation_answer(playlist_videos(101, 120),
                               "reloadContinuationItemsCommand")}}}},
       videos(1, 120),
       {{"T2", V}}},
      {"an unplayable entry",
       playlist_page(playlist_data(
           {playlist_video("aaaaaaaaaa1", "První", 1),
            playlist_video("aaaaaaaaaa2", "[Deleted video]", 2, false),
            playlist_video("aaaaaaaaaa3", "Třetí díl", 3)})),
       {},
       unplayable,
       {}},
      {"window[\"ytInitialData\"] form",
       playlist_page(
           playlist_data(with_continuation(playlist_videos(1, 100), "T2")),
           InitialDataForm::window),
       {{"T2", {{continuation_answer(playlist_videos(101, 101))}}}},
       videos(1, 101),
       {{"T2", V}}},
      {"version of INNERTUBE_CONTEXT_CLIENT_VERSION",
       playlist_page(
           playlist_data(with_continuation(playlist_videos(1, 100), "T2")),
           InitialDataForm::var, "2.20261111.00.00",
           "INNERTUBE_CONTEXT_CLIENT_VERSION"),
       {{"T2", {{continuation_answer(playlist_videos(101, 102))}}}},
       videos(1, 102),
       {{"T2", "2.20261111.00.00"}}},
      {"fallback version for a page without one",
       playlist_page(
           playlist_data(with_continuation(playlist_videos(1, 100), "T2")),
           InitialDataForm::var, ""),
       {{"T2", {{continuation_answer(playlist_videos(101, 102))}}}},
       videos(1, 102),
       {{"T2", FALLBACK_VERSION}}},
      {"a playlist without videos: header, no list",
       [] {
         // The header keeps the title "Prázdný" while "contents" is removed, so the page has no
         // list at all. The reader must give an empty playlist with that title and make no browse
         // request.
         json data = playlist_data(json::array(), "Prázdný");
         data.erase("contents");
         return playlist_page(data);
       }(),
       {},
       {},
       {},
       "Prázdný"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty cookie jar and an empty request log.
    new_session();
    youtube.playlist(PLAYLIST_ID, {{c.page}});
    for (const auto& [token, answers] : c.browse)
      youtube.browse(token, answers);

    EXPECT_EQ(fetcher->fetch_playlist(PLAYLIST_ID),
              (Playlist{PLAYLIST_ID, c.title, c.expected}));

    // Expected traffic: one GET of the page, then one browse request for each token the case
    // lists.
    std::vector<std::string> sequence = {"playlist"};
    sequence.insert(sequence.end(), c.asked.size(), "browse");
    EXPECT_EQ(youtube.request_sequence(), sequence);
    EXPECT_EQ(browse_asked(), c.asked);
  }
}

TEST_F(PlaylistReader, PageAndAnswersShareOneConnection) {
  // Page one holds 100 videos and the token T2. The answer to T2 holds 50 more, so 150 videos are
  // expected after one browse request.
  youtube.playlist(PLAYLIST_ID, {{playlist_page(playlist_data(with_continuation(
                                    playlist_videos(1, 100), "T2")))}});
  youtube.browse("T2", {{continuation_answer(playlist_videos(101, 150))}});
  // The count is taken before the fetch, so only handshakes made by this fetch are counted.
  const int before = youtube.server().tls_handshakes();

  EXPECT_EQ(fetcher->fetch_playlist(PLAYLIST_ID).videos.size(), 150U);
  // A single TLS handshake for both the GET and the POST means the session reused one connection.
  EXPECT_EQ(youtube.server().tls_handshakes() - before, 1);
}

TEST_F(PlaylistReader, ConsentCookieGoesWithTheSecondPageAndTheAnswers) {
  // The first answer is the consent page. The reader must set the CONSENT cookie, ask again, and
  // only then read the real page.
  youtube.playlist(PLAYLIST_ID, {{consent_page()},
                                 {playlist_page(playlist_data(with_continuation(
                                     playlist_videos(1, 100), "T2")))}});
  youtube.browse("T2", {{continuation_answer(playlist_videos(101, 101))}});

  EXPECT_EQ(fetcher->fetch_playlist(PLAYLIST_ID).videos, videos(1, 101));

  EXPECT_THAT(youtube.request_sequence(),
              ElementsAre("playlist", "playlist", "browse"));
  const auto requests = youtube.requests();
  // The first request goes out before consent is known, so it carries no cookie. The retried page
  // request and the browse request both carry it.
  EXPECT_FALSE(requests[0].has_header("Cookie"));
  for (const std::size_t i : {1, 2}) {
    EXPECT_THAT(requests[i].cookies(),
                ElementsAre(Pair("CONSENT", "YES+" + CONSENT_VALUE)));
  }
  // The client version comes from the page read after consent, not from the consent page.
  EXPECT_EQ(browse_asked(), (std::vector<std::pair<std::string, std::string>>{
                                {"T2", PAGE_CLIENT_VERSION}}));
}

TEST_F(PlaylistReader, AnswersThatNeverEndStopAtTheBoundOfPages) {
  // Every answer names a new token: T2 leads to T3, and so on.
  youtube.playlist(PLAYLIST_ID, {{playlist_page(playlist_data(with_continuation(
                                    playlist_videos(1, 1), "T2")))}});
  // The fake can answer T2 through T150, more than the bound allows, so only the reader's bound
  // ends the loop.
  for (std::size_t page = 2; page <= 150; ++page) {
    youtube.browse(
        "T" + std::to_string(page),
        {{continuation_answer(with_continuation(
            playlist_videos(page, page), "T" + std::to_string(page + 1)))}});
  }

  const Playlist playlist = fetcher->fetch_playlist(PLAYLIST_ID);

  // The expected numbers below follow from this bound. The playlist page plus 99 answers make 100
  // pages of one video each, and the last token asked is T100.
  ASSERT_EQ(sublimo::detail::MAX_PLAYLIST_PAGES, 100U);
  EXPECT_EQ(playlist.videos, videos(1, 100));
  const auto asked = browse_asked();
  ASSERT_EQ(asked.size(), 99U);
  EXPECT_EQ(asked.back().first, "T100");
}

// Each failure of the road: its type and whole message, and the requests
// made before it.
TEST_F(PlaylistReader, EachFailureOfTheRoad) {
  // Each case lists the page answers, the browse answers by token, the exception's demangled type,
  // its full what() text, and the kinds of request made before it.
  struct Case {
    const char* name;
    std::string playlist_id;
    Answers pages;
    std::map<std::string, Answers> browse;
    std::string type;
    std::string what;
    std::vector<std::string> sequence;
  };
  // This id begins with "RD", so the reader rejects it as a mix before any request is made; that
  // case expects an empty sequence.
  const std::string MIX_ID = "RDdQw4w9WgXcQ";
  // Reproduces nlohmann's text for a missing key, so a lookup failure inside the reader can be
  // matched exactly.
  const auto not_found = [](const std::string& key) {
    return "[json.exception.out_of_range.403] key '" + key + "' not found";
  };
  // A page with a continuation token, so the failures of an answer are reached only after one
  // browse request.
  const std::string long_page = playlist_page(
      playlist_data(with_continuation(playlist_videos(1, 100), "T2")));
  json entry_without_id = playlist_video("aaaaaaaaaa1", "První", 1);
  // The entry stays a playlistVideoRenderer but loses its id, which must fail rather than be
  // skipped.
  entry_without_id["playlistVideoRenderer"].erase("videoId");
  // Failures of the service come wrapped in sublimo types built from playlist_message. JSON
  // failures come through as nlohmann exceptions with nlohmann's own texts. A consent page with no
  // usable value fails after one request, while consent met again after the cookie has been set
  // fails after two.
  const std::vector<Case> cases = {
      {"error alert, text in runs",
       PLAYLIST_ID,
       {{playlist_page(playlist_error_data(
           {{"runs",
             {{{"text", "The playlist does not "}}, {{"text", "exist."}}}}}))}},
       {},
       type_name<PlaylistUnavailable>(),
       playlist_message(
           PLAYLIST_ID,
           "The playlist cannot be listed: The playlist does not exist."),
       {"playlist"}},
      {"error alert, simpleText",
       PLAYLIST_ID,
       {{playlist_page(playlist_error_data(
           {{"simpleText", "This playlist is private."}}))}},
       {},
       type_name<PlaylistUnavailable>(),
       playlist_message(PLAYLIST_ID,
                        "The playlist cannot be listed: This playlist is "
                        "private."),
       {"playlist"}},
      {"error alert without a text",
       PLAYLIST_ID,
       {{playlist_page(playlist_error_data(json::object()))}},
       {},
       type_name<PlaylistUnavailable>(),
       playlist_message(PLAYLIST_ID,
                        "The playlist cannot be listed: YouTube shows an error "
                        "without a text"),
       {"playlist"}},
      {"a mix",
       MIX_ID,
       {},
       {},
       type_name<PlaylistUnavailable>(),
       playlist_message(MIX_ID,
                        "The playlist cannot be listed: it is a mix (its id "
                        "begins with \"RD\"), which YouTube composes anew for "
                        "each viewer and does not list as a playlist"),
       {}},
      {"captcha",
       PLAYLIST_ID,
       {{page_without_captions(CAPTCHA)}},
       {},
       type_name<sublimo::TooManyRequests>(),
       playlist_message(PLAYLIST_ID, sublimo::TooManyRequests::CAUSE_MESSAGE),
       {"playlist"}},
      {"consent shown twice",
       PLAYLIST_ID,
       {{consent_page()}},
       {},
       type_name<sublimo::FailedToCreateConsentCookie>(),
       playlist_message(
           PLAYLIST_ID,
           "Failed to automatically give consent to saving cookies"),
       {"playlist", "playlist"}},
      {"consent without a value",
       PLAYLIST_ID,
       {{consent_page("<input name=\"w\" value=\"x\">")}},
       {},
       type_name<sublimo::FailedToCreateConsentCookie>(),
       playlist_message(
           PLAYLIST_ID,
           "Failed to automatically give consent to saving cookies"),
       {"playlist"}},
      {"error status of the page",
       PLAYLIST_ID,
       {{"gone", 404}},
       {},
       type_name<sublimo::YouTubeRequestFailed>(),
       playlist_message(PLAYLIST_ID,
                        "Request to YouTube failed: 404 Client Error: Not "
                        "Found for url: " +
                            PLAYLIST_URL),
       {"playlist"}},
      {"error status of an answer",
       PLAYLIST_ID,
       {{long_page}},
       {{"T2", {{"busy", 500}}}},
       type_name<sublimo::YouTubeRequestFailed>(),
       playlist_message(PLAYLIST_ID,
                        "Request to YouTube failed: 500 Server Error: "
                        "Internal Server Error for url: " +
                            BROWSE_URL),
       {"playlist", "browse"}},
      {"page without ytInitialData",
       PLAYLIST_ID,
       {{page_without_captions("<p>Something else</p>")}},
       {},
       type_name<json::parse_error>(),
       "[json.exception.parse_error.101] parse error: the page holds no "
       "ytInitialData",
       {"playlist"}},
      {"ytInitialData that does not read",
       PLAYLIST_ID,
       {{"<script>var ytInitialData = {\"contents\":{x};</script>"}},
       {},
       type_name<json::parse_error>(),
       "[json.exception.parse_error.101] parse error at line 1, column 14: "
       "syntax error while parsing object key - invalid literal; last read: "
       "'\"contents\":{x'; expected string literal",
       {"playlist"}},
      {"ytInitialData without a playlist",
       PLAYLIST_ID,
       {{playlist_page({{"responseContext", json::object()}})}},
       {},
       type_name<json::out_of_range>(),
       not_found("playlistVideoListRenderer"),
       {"playlist"}},
      {"an entry without an id",
       PLAYLIST_ID,
       {{playlist_page(playlist_data(json::array({entry_without_id})))}},
       {},
       type_name<json::out_of_range>(),
       not_found("videoId"),
       {"playlist"}},
      {"an answer that is no JSON",
       PLAYLIST_ID,
       {{long_page}},
       {{"T2", {{"<html>"}}}},
       type_name<json::parse_error>(),
       "[json.exception.parse_error.101] parse error at line 1, column 1: "
       "syntax error while parsing value - invalid literal; last read: '<'",
       {"playlist", "browse"}},
      {"an answer without actions",
       PLAYLIST_ID,
       {{long_page}},
       {{"T2", {{R"({"responseContext":{}})"}}}},
       type_name<json::out_of_range>(),
       not_found("onResponseReceivedActions"),
       {"playlist", "browse"}},
  };
  // Every case gets a fresh session, so a consent cookie or a reused connection from one case
  // cannot change the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    new_session();
    youtube.playlist(c.playlist_id, c.pages);
    for (const auto& [token, answers] : c.browse)
      youtube.browse(token, answers);

    // This sentinel stays "none" when the failure is not a CouldNotRetrieveTranscript, as with the
    // json exceptions.
    std::string failed_id = "none";
    // The inner handler records the id and checks the subject, then rethrows the same object with
    // "throw;". failure_of therefore still sees its dynamic type and text.
    const auto [type, what] = failure_of([&] {
      try {
        fetcher->fetch_playlist(c.playlist_id);
      } catch (const CouldNotRetrieveTranscript& failure) {
        failed_id = failure.video_id();
        EXPECT_EQ(failure.subject(),
                  CouldNotRetrieveTranscript::Subject::playlist);
        throw;
      }
    });
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(what, c.what);
    // Only the library's own failures carry the playlist id; the json exceptions are not checked
    // for it.
    if (c.type.starts_with("sublimo::")) {
      EXPECT_EQ(failed_id, c.playlist_id);
    }
    EXPECT_EQ(youtube.request_sequence(), c.sequence);
  }
}

TEST_F(PlaylistReader, TransportFailurePassesUpUnwrapped) {
  // HTTPS traffic is sent through a proxy on local port 1, where no connection is expected to
  // open. The failure must be NoConnection, unwrapped, and nothing may reach the fake.
  session->set_proxies({{"https", "http://127.0.0.1:1"}});
  const auto [type, what] =
      failure_of([&] { fetcher->fetch_playlist(PLAYLIST_ID); });
  EXPECT_EQ(type, type_name<sublimo::NoConnection>());
  EXPECT_TRUE(what.starts_with("cannot get " + PLAYLIST_URL + ": ")) << what;
  EXPECT_THAT(youtube.requests(), IsEmpty());
}

// ---- reading pages and answers ----------------------------------------------

sublimo::detail::PlaylistPage read_page(const std::string& page) {
  // Reads a page as if it belonged to PLAYLIST_ID, with no network involved.
  return sublimo::detail::read_playlist_page(page, PLAYLIST_ID);
}

TEST(PlaylistPageReading, TitleComesFromTheMetadataThenTheHeader) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;  // applied to the page's data
    std::string expected;
  };
  // Title order shown by these cases: the metadata title first, then the header's simpleText or
  // joined runs, then the page header's pageTitle, else an empty string.
  const Case cases[] = {
      {"metadata before the header",
       [](json& data) {
         data["header"]["playlistHeaderRenderer"]["title"]["simpleText"] =
             "Header";
       },
       TITLE},
      {"the header's simpleText without metadata",
       [](json& data) { data.erase("metadata"); }, TITLE},
      {"the header's runs",
       [](json& data) {
         data.erase("metadata");
         data["header"]["playlistHeaderRenderer"]["title"] = {
             {"runs", {{{"text", "Dva "}}, {{"text", "díly"}}}}};
       },
       "Dva díly"},
      {"the newer page header",
       [](json& data) {
         data.erase("metadata");
         data["header"] = {{"pageHeaderRenderer", {{"pageTitle", "Nový"}}}};
       },
       "Nový"},
      {"none",
       [](json& data) {
         data.erase("metadata");
         data.erase("header");
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is checked too, so changing the title sources must not disturb how the videos are
    // read.
    json data = playlist_data(playlist_videos(1, 2));
    c.change(data);
    const auto page = read_page(playlist_page(data));
    EXPECT_EQ(page.title, c.expected);
    EXPECT_EQ(page.videos, videos(1, 2));
  }
}

TEST(PlaylistPageReading, EntriesTakeYouTubesNumberOrTheirPlace) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;  // applied to the second entry
    PlaylistVideo expected;
  };
  // A readable index is used with its thousands separator dropped: "1,234" gives 1234. A missing,
  // unreadable, zero or overflowing index falls back to the entry's place in the list, here 2. A
  // missing isPlayable reads as playable.
  const Case cases[] = {
      {"number with a separator",
       [](json& r) { r["index"]["simpleText"] = "1,234"; },
       {"aaaaaaaaaa2", "Druhý díl", 1234, true}},
      {"no number",
       [](json& r) { r.erase("index"); },
       {"aaaaaaaaaa2", "Druhý díl", 2, true}},
      {"a number that does not read",
       [](json& r) { r["index"]["simpleText"] = "•"; },
       {"aaaaaaaaaa2", "Druhý díl", 2, true}},
      {"zero",
       [](json& r) { r["index"]["simpleText"] = "0"; },
       {"aaaaaaaaaa2", "Druhý díl", 2, true}},
      {"a number too large",
       [](json& r) { r["index"]["simpleText"] = "99999999999999999999999"; },
       {"aaaaaaaaaa2", "Druhý díl", 2, true}},
      {"playability not stated",
       [](json& r) { r.erase("isPlayable"); },
       {"aaaaaaaaaa2", "Druhý díl", 7, true}},
      {"title as simpleText",
       [](json& r) {
         r["title"] = {{"simpleText", "Jinak"}};
       },
       {"aaaaaaaaaa2", "Jinak", 7, true}},
      {"no title",
       [](json& r) { r.erase("title"); },
       {"aaaaaaaaaa2", "", 7, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The entry's own index is 7, so the cases that keep the index expect 7, not 2.
    json second = playlist_video("aaaaaaaaaa2", "Druhý díl", 7);
    c.change(second["playlistVideoRenderer"]);
    // The third item is a messageRenderer. It must be passed over, which leaves exactly two
    // videos.
    const auto page = read_page(playlist_page(
        playlist_data({playlist_video("aaaaaaaaaa1", "První", 1),
                       second,
                       {{"messageRenderer", {{"text", "passed over"}}}}})));
    ASSERT_EQ(page.videos.size(), 2U);
    EXPECT_EQ(page.videos[1], c.expected);
  }
}

TEST(PlaylistPageReading, InitialDataIsFoundInEachFormAndReadToItsEnd) {
  // The title holds '}', ']' and a quote. The reader must skip these inside strings to find where
  // ytInitialData ends.
  const std::string data = youtube_fixtures::page_json(playlist_data(
      json::array({playlist_video("aaaaaaaaaa1", "Díl } s ]závorkou\"", 1)})));
  struct Case {
    const char* name;
    std::string page;
  };
  // The last case names ytInitialData twice before the real assignment and follows it with invalid
  // JSON. The reader must pick the assignment and stop at the end of its value.
  const Case cases[] = {
      {"var, no blanks", "<script>var ytInitialData=" + data + ";</script>"},
      {"window with single quotes",
       "<script>window['ytInitialData'] = " + data + ";</script>"},
      {"line breaks around =",
       "<script>var ytInitialData\n=\n" + data + "\n;</script>"},
      {"mentions before it",
       "<script>if (window.ytInitialData) {} ytInitialData === x; "
       "var ytInitialData = " +
           data + ";var after = {\"x\":[}</script>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto page = read_page(c.page);
    ASSERT_EQ(page.videos.size(), 1U);
    EXPECT_EQ(page.videos[0].title, "Díl } s ]závorkou\"");
    EXPECT_EQ(page.title, TITLE);
  }
}

TEST(PlaylistPageReading, ContinuationTokenIsFoundInsideAWrapper) {
  json wrapped = continuation_item("W1");
  // endpoint refers into wrapped, so the assignment below replaces the endpoint in place.
  json& endpoint = wrapped["continuationItemRenderer"]["continuationEndpoint"];
  // The braced value is built, copying the original continuationCommand, before the assignment
  // replaces the endpoint. The token W1 ends up as the second of the wrapper's commands.
  endpoint = {
      {"commandExecutorCommand",
       {{"commands",
         {{{"clickTrackingParams", "x"}},
          {{"continuationCommand", endpoint["continuationCommand"]}}}}}}};
  json empty_token = continuation_item("");
  struct Case {
    const char* name;
    json items;
    std::optional<std::string> expected;
  };
  // An empty token counts as none. Of two continuation items, the last one's token is taken.
  const Case cases[] = {
      {"plain", with_continuation(playlist_videos(1, 1), "P1"), "P1"},
      {"wrapped", {playlist_video("aaaaaaaaaa1", "A", 1), wrapped}, "W1"},
      {"empty token",
       {playlist_video("aaaaaaaaaa1", "A", 1), empty_token},
       std::nullopt},
      {"the last of two",
       {continuation_item("A1"), continuation_item("A2")},
       "A2"},
      {"none", playlist_videos(1, 1), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_page(playlist_page(playlist_data(c.items))).continuation,
              c.expected);
    // The same items read as a browse answer must give the same token as the page.
    std::vector<PlaylistVideo> read;
    EXPECT_EQ(sublimo::detail::read_continuation_answer(
                  continuation_answer(c.items), read),
              c.expected);
  }
}

// Pages of many values the reader never looks at, near the nesting bound
// or not, wherever they stand (beside the list, among its entries, inside
// an entry or a continuation endpoint): the list reads as without them.
// (Their cost in memory is measured in bench_playlist_page.)
TEST(PlaylistPageReading, HostileFillingIsPassedOver) {
  // Each filling as a value ("FILLING") and as entries of a list
  // ("ENTRIES"): 100,000 empty objects; 2,000 arrays nested 200 deep.
  struct Filling {
    const char* name;
    std::string value;
    std::string entries;
  };
  // value is a complete JSON array put in place of a quoted marker. entries is the same list
  // without brackets, spliced among the elements of an existing array.
  Filling empty{"empty objects", "[", ""};
  Filling deep{"deep nesting", "[", ""};
  // One array nested 200 deep: 200 '[' followed by 200 ']'.
  const std::string chain = std::string(200, '[') + std::string(200, ']');
  for (int i = 0; i < 100'000; ++i) {
    empty.value += (i == 0 ? "{}" : ",{}");
    empty.entries += (i == 0 ? "{}" : ",{}");
  }
  for (int i = 0; i < 2'000; ++i) {
    deep.value += (i == 0 ? "" : ",") + chain;
    // As entries, each chain sits inside an object, so the list receives 2,000 objects that are
    // not videos.
    deep.entries += (i == 0 ? "" : ",") + ("{\"d\":" + chain + "}");
  }
  empty.value += "]";
  deep.value += "]";

  struct Place {
    const char* name;
    std::function<void(json&)> mark;  // the items
  };
  // The first place adds no marker of its own. Every case also carries the "hostile" member set
  // below, which is what lies beside the list.
  const Place places[] = {
      {"beside the list", [](json&) {}},
      {"among the entries",
       [](json& items) { items.insert(items.begin() + 1, "ENTRIES"); }},
      {"inside an entry",
       [](json& items) {
         items[0]["playlistVideoRenderer"]["thumbnail"] = "FILLING";
       }},
      {"inside the continuation endpoint",
       [](json& items) {
         items.back()["continuationItemRenderer"]["continuationEndpoint"]
                     ["filling"] = "FILLING";
       }},
  };
  // The filling goes in as text: the test's own JSON model would build it.
  const auto filled = [](std::string text, const Filling& filling) {
    // The marker includes its quotes, so the whole JSON string is replaced by the raw filling
    // text.
    for (const auto& [marker, with] :
         {std::pair{std::string("\"FILLING\""), &filling.value},
          std::pair{std::string("\"ENTRIES\""), &filling.entries}}) {
      // The search resumes past the inserted text, so the filling itself is never scanned again.
      for (std::size_t at = text.find(marker); at != std::string::npos;
           at = text.find(marker, at + with->size())) {
        text.replace(at, marker.size(), *with);
      }
    }
    return text;
  };
  // Both fillings in each of the four places make eight cases. Each must give the same three
  // videos, the title and the token NEXT.
  for (const Filling& filling : {empty, deep}) {
    for (const Place& place : places) {
      SCOPED_TRACE(std::string(place.name) + ", " + filling.name);
      json items = with_continuation(playlist_videos(1, 3), "NEXT");
      place.mark(items);
      json data = playlist_data(items);
      data["hostile"] = "FILLING";
      const auto page = read_page(
          "<script>var ytInitialData = " +
          filled(youtube_fixtures::page_json(data), filling) + ";</script>");
      EXPECT_EQ(page.videos, videos(1, 3));
      EXPECT_EQ(page.title, TITLE);
      EXPECT_EQ(page.continuation, "NEXT");
      std::vector<PlaylistVideo> read;
      // The answer carries the same items, so the browse reader faces the same filling inside the
      // list and the endpoint.
      EXPECT_EQ(sublimo::detail::read_continuation_answer(
                    filled(continuation_answer(items), filling), read),
                "NEXT");
      EXPECT_EQ(read, videos(1, 3));
    }
  }
}

// The reader keeps only what it looks at, and finds there what it finds in
// the whole value: a later member of the same name replaces an earlier
// one, a value of the wrong type fails with the same text, runs are
// joined, and the continuation token is the one a search of the whole
// endpoint finds (members in the model's order, the first element of an
// array that has one).
TEST(PlaylistPageReading, WhatIsKeptReadsAsTheWholeValue) {
  // The smallest entries the reader accepts: an id and an index, with no title.
  const std::string v1 =
      R"({"playlistVideoRenderer":{"videoId":"aaaaaaaaaa1","index":{"simpleText":"1"}}})";
  const std::string v2 =
      R"({"playlistVideoRenderer":{"videoId":"aaaaaaaaaa2","index":{"simpleText":"2"}}})";
  // The endpoint is passed as raw JSON text, so duplicate keys and arrays can be written that the
  // json model cannot hold.
  const auto more = [](const std::string& endpoint) {
    return R"({"continuationItemRenderer":{"continuationEndpoint":)" +
           endpoint + "}}";
  };
  // The token is raw JSON too. command("12") gives a number, and command("\"T1\"") gives a string.
  const auto command = [](const std::string& token) {
    return R"({"continuationCommand":{"token":)" + token + "}}";
  };
  struct Case {
    const char* name;
    std::string items;
    std::string rest;      // more members of ytInitialData
    std::string expected;  // title, videos and token; or the failure
  };
  const std::string type_error = "[json.exception.type_error.302] ";
  // Expected outcomes read as "title|ids|token", with "-" for no token. nlohmann's default object
  // orders keys alphabetically, so member "a" is searched before "b" whatever order the text gives
  // them.
  const Case cases[] = {
      {"entries of other kinds and empty ones",
       "[" + v1 + R"(,{},{"x":{}},)" + v2 + "]", "",
       "T|aaaaaaaaaa1 aaaaaaaaaa2|-"},
      {"a number among the entries", "[" + v1 + ",5," + v2 + "]", "",
       type_error + "type must be object, but is number"},
      {"an array among the entries", "[" + v1 + ",[[1]]," + v2 + "]", "",
       type_error + "type must be object, but is array"},
      {"entries that are not an array", R"({"a":[1]})", "",
       type_error + "type must be array, but is object"},
      {"entries that are null", "null", "",
       type_error + "type must be array, but is null"},
      {"a later list replaces an earlier one", "[" + v1 + "]",
       R"(,"contents":{"x":1},"metadata":null)",
       "[json.exception.out_of_range.403] key 'playlistVideoListRenderer' "
       "not found"},
      {"a later metadata replaces an earlier one", "[" + v1 + "]",
       R"(,"metadata":{"playlistMetadataRenderer":{"title":"T2"}},)"
       R"("metadata":7)",
       "|aaaaaaaaaa1|-"},
      {"a title that is not a string", "[" + v1 + "]",
       R"(,"metadata":{"playlistMetadataRenderer":{"title":{"a":"T"}}})",
       type_error + "type must be string, but is object"},
      {"the header's runs, joined", "[" + v1 + "]",
       R"(,"metadata":null,"header":{"playlistHeaderRenderer":{"title":)"
       R"({"runs":[{"text":"a"},{"text":"b","x":[{}]},{"text":"c"}]}}})",
       "abc|aaaaaaaaaa1|-"},
      {"a run without text", "[" + v1 + "]",
       R"(,"metadata":null,"header":{"playlistHeaderRenderer":{"title":)"
       R"({"runs":[{"text":"a"},{"x":1},{"text":"c"}]}}})",
       "[json.exception.out_of_range.403] key 'text' not found"},
      {"a run that is a number", "[" + v1 + "]",
       R"(,"metadata":null,"header":{"playlistHeaderRenderer":{"title":)"
       R"({"runs":[{"text":"a"},3]}}})",
       type_error + "type must be object, but is number"},
      {"tokens in the model's order of members",
       "[" +
           more(R"({"b":)" + command(R"("T2")") + R"(,"a":)" +
                command(R"("T1")") + "}") +
           "]",
       "", "T||T1"},
      {"the first token of an array",
       "[" +
           more("[{},1," + command(R"("T3")") + "," + command(R"("T4")") +
                "]") +
           "]",
       "", "T||T3"},
      {"an empty token of its own hides the ones inside",
       "[" +
           more(R"({"continuationCommand":{"token":""},"z":)" +
                command(R"("T5")") + "}") +
           "]",
       "", "T||-"},
      {"a null token of its own does not",
       "[" +
           more(R"({"continuationCommand":{"token":null},"z":)" +
                command(R"("T6")") + "}") +
           "]",
       "", "T||T6"},
      {"a command without a token searched inside",
       "[" +
           more(R"({"continuationCommand":{"inner":)" + command(R"("T7")") +
                "}}") +
           "]",
       "", "T||T7"},
      {"a later command replaces an earlier one",
       "[" +
           more(R"({"continuationCommand":{"token":"T8"},)"
                R"("continuationCommand":{"x":1}})") +
           "]",
       "", "T||-"},
      {"a token that is a number", "[" + more(command("12")) + "]", "",
       type_error + "type must be string, but is number"},
      {"a token that is an array holding a token",
       "[" + more(command("[" + command(R"("T9")") + "]")) + "]", "",
       type_error + "type must be string, but is array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // c.items becomes the list's contents. c.rest is appended after the metadata, so a member
    // named again in rest comes later and replaces the earlier one.
    const std::string data =
        R"({"contents":{"twoColumnBrowseResultsRenderer":{"tabs":[{"tabRenderer":)"
        R"({"content":{"sectionListRenderer":{"contents":[{"itemSectionRenderer":)"
        R"({"contents":[{"playlistVideoListRenderer":{"contents":)" +
        c.items +
        R"(}}]}}]}}}}]}},"metadata":{"playlistMetadataRenderer":{"title":"T"}})" +
        c.rest + "}";
    std::string outcome;
    try {
      const auto page =
          read_page("<script>var ytInitialData = " + data + ";</script>");
      outcome = page.title + "|";
      for (const PlaylistVideo& video : page.videos) {
        // A space goes before every id except the first, which directly follows the '|'.
        outcome += (outcome.back() == '|' ? "" : " ") + video.video_id;
      }
      outcome += "|" + page.continuation.value_or("-");
    } catch (const json::exception& e) {
      // A json failure becomes the outcome text, so failures and successes are compared in the
      // same column.
      outcome = e.what();
    }
    EXPECT_EQ(outcome, c.expected);
  }
}

TEST(PlaylistPageReading, AnswerEntriesWithoutANumberCountOnFromTheList) {
  // The list already holds 100 videos. The answer's entry has no index, so it takes position 101,
  // the next place after what was read.
  std::vector<PlaylistVideo> read = videos(1, 100);
  json entry = playlist_video("aaaaaaaaaa1", "A", 1);
  entry["playlistVideoRenderer"].erase("index");
  // The answer has no continuation item, so no token comes back.
  EXPECT_EQ(sublimo::detail::read_continuation_answer(
                continuation_answer(json::array({entry})), read),
            std::nullopt);
  ASSERT_EQ(read.size(), 101U);
  EXPECT_EQ(read.back().position, 101U);
}

TEST(PlaylistPageReading, ClientVersionComesFromTheConfiguration) {
  struct Case {
    const char* name;
    std::string page;
    std::string expected;
  };
  // INNERTUBE_CLIENT_VERSION is preferred and the context's key is tried next. A value that is
  // empty, unclosed, 65 characters long or contains a blank is rejected. When both keys fail, the
  // fallback is used.
  const Case cases[] = {
      {"client version", R"({"INNERTUBE_CLIENT_VERSION":"2.20261201.01.00"})",
       "2.20261201.01.00"},
      {"context client version",
       R"({"INNERTUBE_CONTEXT_CLIENT_VERSION":"2.20261111.00.00"})",
       "2.20261111.00.00"},
      {"client version first",
       R"({"INNERTUBE_CONTEXT_CLIENT_VERSION":"2.1","INNERTUBE_CLIENT_VERSION":"2.2"})",
       "2.2"},
      {"unreadable client version, then the context's",
       R"({"INNERTUBE_CLIENT_VERSION":"2.2 x","INNERTUBE_CONTEXT_CLIENT_VERSION":"2.1"})",
       "2.1"},
      {"empty", R"({"INNERTUBE_CLIENT_VERSION":""})", FALLBACK_VERSION},
      {"unclosed", R"({"INNERTUBE_CLIENT_VERSION":"2.2)", FALLBACK_VERSION},
      {"too long",
       R"({"INNERTUBE_CLIENT_VERSION":")" + std::string(65, '1') + "\"}",
       FALLBACK_VERSION},
      {"none", "<html></html>", FALLBACK_VERSION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sublimo::detail::innertube_client_version(c.page), c.expected);
  }
}

TEST(PlaylistPageReading, ContinuationRequestBody) {
  // The bodies are compared as parsed JSON, so member order does not count. The quote in the token
  // must arrive escaped and read back unchanged.
  EXPECT_EQ(json::parse(sublimo::detail::continuation_request_body(
                "2.20261201.01.00", "4qmFsgJh\"EiJW")),
            json::parse(R"({"context":{"client":{"clientName":"WEB",)"
                        R"("clientVersion":"2.20261201.01.00","hl":"en",)"
                        R"("gl":"US"}},"continuation":"4qmFsgJh\"EiJW"})"));
}

}  // namespace
