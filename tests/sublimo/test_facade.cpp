// The facade against a local HTTPS service under the service's real host
// names: single and batch fetches, the consent interstitial, cookie files,
// proxy maps, the timed-text request on the session that the listing has
// closed, and a playlist's videos listed and fetched one by one.
#include "sublimo/facade.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "sublimo/errors.hpp"
#include "sublimo/sublimo.hpp"
#include "tests/sublimo/youtube_fixtures.hpp"
#include "tests/support/support.hpp"

namespace {

using nlohmann::json;
using sublimo::CouldNotRetrieveTranscript;
using sublimo::LanguageCodes;
using sublimo::Proxies;
using sublimo::Sublimo;
using sublimo::TranscriptEntry;
using test_support::LocalProxy;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using youtube_fixtures::consent_page;
using youtube_fixtures::CONSENT_VALUE;
using youtube_fixtures::cookie_file;
using youtube_fixtures::FakeYouTube;
using youtube_fixtures::thrown_type;
using youtube_fixtures::timed_text;
using youtube_fixtures::timed_text_url;
using youtube_fixtures::track;
using youtube_fixtures::translation_language;
using youtube_fixtures::type_name;
using youtube_fixtures::watch_page;

using Entries = std::vector<TranscriptEntry>;

// A video with a manual and a generated Czech track, and one with only a
// generated Czech track.
const std::string CZECH_ID = "Ab3_De6-Gh9";
const std::string GENERATED_ID = "Gen_0nly-01";
// CS_MANUAL has two entries and CS_GENERATED one, so comparing a result against either shows which
// of the two tracks was fetched.
const Entries CS_MANUAL = {{"Dobrý den", 0.5, 1.5}, {"vítejte", 2, 1.25}};
const Entries CS_GENERATED = {{"dobrý den vítejte", 0.4, 3}};

// The exact text expected from TranscriptList::str() and inside the NoTranscriptFound message. It
// lists the manual group before the generated one, although czech_description puts the generated
// track first, so the listing groups tracks by kind rather than by page order.
const std::string CZECH_LISTING =
    "For this video (" + CZECH_ID +
    ") transcripts are available in the following languages:\n\n"
    "(MANUALLY CREATED)\n"
    " - cs (\"Čeština\")[TRANSLATABLE]\n\n"
    "(GENERATED)\n"
    " - cs (\"Čeština (automaticky vytvořené)\")\n\n"
    "(TRANSLATION LANGUAGES)\n"
    " - de (\"Deutsch\")";

// The generated track comes first in captionTracks. The test that picks the manual track therefore
// shows the choice is made by kind, not by position on the page.
json czech_description() {
  return {
      {"captionTracks",
       {track("cs", "Čeština (automaticky vytvořené)", "asr", false, CZECH_ID),
        track("cs", "Čeština", "", true, CZECH_ID)}},
      {"translationLanguages", {translation_language("de", "Deutsch")}}};
}

// Copies the ids in the map's iteration order. tsl::ordered_map iterates in insertion order, so
// the batch tests can check which id took which place.
std::vector<std::string> keys(
    const tsl::ordered_map<std::string, Entries>& transcripts) {
  std::vector<std::string> found;
  for (const auto& [video_id, entries] : transcripts) found.push_back(video_id);
  return found;
}

// Each test gets a new FakeYouTube with both videos already published, and a temporary folder for
// cookie files.
class SublimoApi : public ::testing::Test {
 protected:
  SublimoApi() {
    publish_czech_video();
    // GENERATED_ID's page offers only an asr track, so a "cs" request can only be met by the
    // generated track.
    youtube.watch(GENERATED_ID,
                  {{watch_page({{"captionTracks",
                                 {track("cs", "Čeština (automaticky)", "asr",
                                        false, GENERATED_ID)}}})}});
    youtube.timed_text(timed_text_url(GENERATED_ID, "cs", "asr"),
                       {{timed_text(CS_GENERATED)}});
  }

  // The Czech video's page, after the pages in `before`.
  void publish_czech_video(std::vector<FakeYouTube::Answer> before = {}) {
    // The real page goes last, so answers placed in `before`, such as a consent page, are served
    // first. Tests call this again inside loops to register a new answer queue for each case.
    before.push_back({watch_page(czech_description())});
    youtube.watch(CZECH_ID, before);
    // The manual document's address has no kind. The generated one carries "asr", which reaches
    // the query as kind=asr.
    youtube.timed_text(timed_text_url(CZECH_ID, "cs"),
                       {{timed_text(CS_MANUAL)}});
    youtube.timed_text(timed_text_url(CZECH_ID, "cs", "asr"),
                       {{timed_text(CS_GENERATED)}});
  }

  std::string write_cookie_file(
      const std::vector<youtube_fixtures::CookieLine>& cookies) const {
    // Returns the path as a string so it can be passed straight in as the cookie-path argument.
    return folder.write_file("cookies.txt", cookie_file(cookies)).string();
  }

  FakeYouTube youtube;
  test_support::TempDir folder;
};

// ---- get_transcript --------------------------------------------------------

TEST_F(SublimoApi, CzechManualTrackComesBeforeTheGeneratedOne) {
  EXPECT_EQ(Sublimo::get_transcript(CZECH_ID, {"cs"}), CS_MANUAL);

  // Exactly two requests are made, the page and then the manual document. Each carries
  // Accept-Language en-US, and none carries a Cookie header when no cookie file is given.
  const auto requests = youtube.requests();
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].target, "/watch?v=" + CZECH_ID);
  EXPECT_EQ(requests[1].target, "/api/timedtext?v=" + CZECH_ID + "&lang=cs");
  for (const auto& request : requests) {
    EXPECT_EQ(request.header("Accept-Language"), "en-US");
    EXPECT_FALSE(request.has_header("Cookie"));
  }
}

TEST_F(SublimoApi, VideoWithOnlyAGeneratedTrackGivesThatTrack) {
  EXPECT_EQ(Sublimo::get_transcript(GENERATED_ID, {"cs"}), CS_GENERATED);
  // The query keeps the order v, kind, lang for a generated track.
  EXPECT_EQ(youtube.timed_text_requests().at(0).query,
            "v=" + GENERATED_ID + "&kind=asr&lang=cs");
}

TEST_F(SublimoApi, PreserveFormattingReachesTheParser) {
  // Re-registering the manual document's address replaces the CS_MANUAL answer for this test only.
  youtube.timed_text(timed_text_url(CZECH_ID, "cs"),
                     {{timed_text({{"<i>Ahoj</i><br>", 0, 1}})}});
  // By default the markup is stripped, so "<i>Ahoj</i><br>" becomes "Ahoj". With the fifth
  // argument true, the result is "<i>Ahoj</i>": the italics are kept and the <br> is still
  // dropped.
  EXPECT_EQ(Sublimo::get_transcript(CZECH_ID, {"cs"}).at(0).text, "Ahoj");
  EXPECT_EQ(Sublimo::get_transcript(CZECH_ID, {"cs"}, std::nullopt,
                                    std::nullopt, true)
                .at(0)
                .text,
            "<i>Ahoj</i>");
}

TEST_F(SublimoApi, MissingCodeGivesNoTranscriptFoundWithTheListing) {
  struct Case {
    const char* name;
    std::optional<LanguageCodes> languages;
    std::string printed;
  };
  // A missing list is printed as the default tuple "('en',)", and a caller's list in list form. An
  // empty list prints "[]" and still fails after only the page is read.
  const Case cases[] = {
      {"built-in default", std::nullopt, "('en',)"},
      {"caller's list", LanguageCodes{"en"}, "['en']"},
      {"caller's list of two", LanguageCodes{"en", "sk"}, "['en', 'sk']"},
      {"empty list", LanguageCodes{}, "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the requests per case makes the count checks below apply to this case alone.
    youtube.clear_requests();
    try {
      Sublimo::get_transcript(CZECH_ID, c.languages);
      // ADD_FAILURE rather than FAIL, because FAIL would return from the test and skip the
      // remaining cases.
      ADD_FAILURE() << "no failure";
    } catch (const sublimo::NoTranscriptFound& failure) {
      EXPECT_EQ(std::string(failure.what()),
                "\nCould not retrieve a transcript for the video "
                "https://www.youtube.com/watch?v=" +
                    CZECH_ID +
                    "! This is most likely caused by:\n\n"
                    "No transcripts were found for any of the requested "
                    "language codes: " +
                    c.printed + "\n\n" + CZECH_LISTING +
                    CouldNotRetrieveTranscript::ISSUE_REFERRAL);
    }
    // The page was read; no document was asked for.
    EXPECT_EQ(youtube.watch_requests().size(), 1U);
    EXPECT_THAT(youtube.timed_text_requests(), IsEmpty());
  }
}

TEST_F(SublimoApi, ConsentInterstitialIsPassed) {
  // The consent page is answered first, then the real page.
  publish_czech_video({{consent_page()}});

  EXPECT_EQ(Sublimo::get_transcript(CZECH_ID, {"cs"}), CS_MANUAL);

  const auto requests = youtube.requests();
  // Three requests: the consent page, the page again, and the document. Only the first goes
  // without the consent cookie.
  ASSERT_EQ(requests.size(), 3U);
  EXPECT_FALSE(requests[0].has_header("Cookie"));
  for (const std::size_t i : {1, 2}) {
    // After the interstitial, CONSENT is the only cookie sent, with the value "YES+" followed by
    // CONSENT_VALUE.
    EXPECT_THAT(requests[i].cookies(),
                ElementsAre(Pair("CONSENT", "YES+" + CONSENT_VALUE)));
  }
}

// The listing closes its session before the timed-text request, which then
// runs on a new connection (a new tunnel through the proxy) with the same
// cookies and proxy map.
TEST_F(SublimoApi, TimedTextRunsOnTheClosedSessionWithCookiesAndProxies) {
  struct Case {
    const char* name;
    std::vector<FakeYouTube::Answer> before;
    std::size_t requests;
  };
  const Case cases[] = {
      {"without interstitial", {}, 2},
      {"with interstitial", {{consent_page()}}, 3},
  };
  // The cookie file is written once and shared by both cases.
  const std::string cookies = write_cookie_file({{"SID", "s1d"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Republishing gives each case its own answer queue, with or without the interstitial.
    publish_czech_video(c.before);
    youtube.clear_requests();
    // Baseline of handshakes so far, so the later difference counts only this case.
    const int handshakes = youtube.server().tls_handshakes();
    // A new proxy per case, so its request lines belong to this case only.
    const LocalProxy proxy;

    EXPECT_EQ(
        Sublimo::get_transcript(CZECH_ID, {"cs"},
                                Proxies{{"https", proxy.address()}}, cookies),
        CS_MANUAL);

    const auto requests = youtube.requests();
    ASSERT_EQ(requests.size(), c.requests);
    EXPECT_EQ(requests.back().path, "/api/timedtext");
    // Without the interstitial only the file's SID is sent. With it, SID and CONSENT are both
    // sent, in no fixed order.
    if (c.before.empty()) {
      EXPECT_THAT(requests.back().cookies(), ElementsAre(Pair("SID", "s1d")));
    } else {
      EXPECT_THAT(
          requests.back().cookies(),
          UnorderedElementsAre(Pair("SID", "s1d"),
                               Pair("CONSENT", "YES+" + CONSENT_VALUE)));
    }
    // The proxy is asked to tunnel to the local service's port. Two tunnels are expected: one for
    // the listing's session, which also carries the consent retry, and one opened for the document
    // after that session closed.
    const std::string tunnel =
        "CONNECT 127.0.0.1:" + std::to_string(youtube.server().port()) +
        " HTTP/1.1";
    EXPECT_THAT(proxy.request_lines(), ElementsAre(tunnel, tunnel));
    // Two handshakes, matching the two tunnels, so no extra connection is opened for the consent
    // retry.
    EXPECT_EQ(youtube.server().tls_handshakes() - handshakes, 2);
  }
}

TEST_F(SublimoApi, RequestsTakeTheProxyNamedForTheirScheme) {
  // Not const, because it is cleared between cases. http_proxy is never expected to see a request,
  // since every request is https.
  LocalProxy https_proxy;
  const LocalProxy http_proxy;
  struct Case {
    const char* name;
    std::optional<Proxies> proxies;
    std::size_t tunnels;
  };
  // Only an "https" entry routes traffic through a proxy; an absent map, an empty map or an
  // http-only map give no tunnel.
  const Case cases[] = {
      {"absent", std::nullopt, 0},
      {"empty map", Proxies{}, 0},
      {"http only", Proxies{{"http", http_proxy.address()}}, 0},
      {"https",
       Proxies{{"http", http_proxy.address()},
               {"https", https_proxy.address()}},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // https_proxy is shared across cases, so its lines are reset before each one.
    https_proxy.clear();
    youtube.clear_requests();
    EXPECT_EQ(Sublimo::get_transcript(CZECH_ID, {"cs"}, c.proxies), CS_MANUAL);
    EXPECT_EQ(youtube.requests().size(), 2U);
    EXPECT_EQ(https_proxy.request_lines().size(), c.tunnels);
    EXPECT_THAT(http_proxy.request_lines(), IsEmpty());
  }
}

// A page whose track addresses are withheld: the player service's address
// gives the document, on the same session as the page (its cookies and
// proxy), the document after the listing has closed it.
TEST_F(SublimoApi, WithheldDocumentComesThroughThePlayerOnTheSameSession) {
  json withheld = czech_description();
  for (json& t : withheld["captionTracks"]) {
    // Appending "&exp=xpe" to every baseUrl makes the page's track addresses the withheld kind,
    // which sends the library to the player service.
    t["baseUrl"] = t["baseUrl"].get<std::string>() + "&exp=xpe";
  }
  // The consent page is served first, then the page with the withheld tracks.
  youtube.watch(CZECH_ID, {{consent_page()}, {watch_page(withheld)}});
  youtube.player({{youtube_fixtures::player_answer(
      {{"captionTracks",
        {youtube_fixtures::player_track("cs", "Čeština", "", true,
                                        CZECH_ID)}}})}});
  youtube.timed_text(youtube_fixtures::player_document_url(CZECH_ID, "cs"),
                     {{timed_text(CS_MANUAL)}});
  const std::string cookies = write_cookie_file({{"SID", "s1d"}});
  const LocalProxy proxy;

  EXPECT_EQ(Sublimo::get_transcript(
                CZECH_ID, {"cs"}, Proxies{{"https", proxy.address()}}, cookies),
            CS_MANUAL);

  // The player is asked before the listing ends, on the page's session, and the document is
  // requested afterwards.
  EXPECT_THAT(youtube.request_sequence(),
              ElementsAre("page", "page", "player", "document"));
  const auto requests = youtube.requests();
  // Indexes 2 and 3 are the player and document requests. Both carry the file's SID together with
  // the consent cookie gained on the page.
  for (const std::size_t i : {2, 3}) {
    EXPECT_THAT(requests[i].cookies(),
                UnorderedElementsAre(Pair("SID", "s1d"),
                                     Pair("CONSENT", "YES+" + CONSENT_VALUE)));
  }
  // One tunnel for the listing, a new one after it closed the session.
  EXPECT_EQ(proxy.request_lines().size(), 2U);
}

// ---- cookie files ----------------------------------------------------------

TEST_F(SublimoApi, EmptyCookiePathReadsNoFile) {
  // An empty path is taken as no cookie file at all, not as a file to open.
  EXPECT_EQ(
      Sublimo::get_transcript(CZECH_ID, {"cs"}, std::nullopt, std::string()),
      CS_MANUAL);
  for (const auto& request : youtube.requests()) {
    EXPECT_FALSE(request.has_header("Cookie"));
  }
}

TEST_F(SublimoApi, CookieFileFailuresComeBeforeAnyRequest) {
  struct Case {
    const char* name;
    std::string path;
    std::string type;
    std::string what;
  };
  const std::string directory = folder.path().string();
  // A missing file and an unparsable file both give CookiePathInvalid with the same message. A
  // file holding only cookies with the given expiries gives CookiesInvalid. A directory gives
  // std::system_error carrying the system's error text.
  const Case cases[] = {
      {"missing file", directory + "/missing.txt",
       type_name<sublimo::CookiePathInvalid>(),
       sublimo::CookiePathInvalid(CZECH_ID).what()},
      {"broken format",
       folder.write_file("broken.txt", "not a cookie file\n").string(),
       type_name<sublimo::CookiePathInvalid>(),
       sublimo::CookiePathInvalid(CZECH_ID).what()},
      {"only expired cookies",
       folder
           .write_file("expired.txt",
                       cookie_file({{"SID", "a", "1000"}, {"HSID", "b", "0"}}))
           .string(),
       type_name<sublimo::CookiesInvalid>(),
       sublimo::CookiesInvalid(CZECH_ID).what()},
      {"directory", directory, type_name<std::system_error>(),
       "cannot read cookie file " + directory + ": Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string what;
    // The inner catch records what() and rethrows, so thrown_type still sees the exception and
    // both its type and its message are checked.
    EXPECT_EQ(thrown_type([&] {
                try {
                  Sublimo::get_transcript(CZECH_ID, {"cs"}, std::nullopt,
                                          c.path);
                } catch (const std::exception& failure) {
                  what = failure.what();
                  throw;
                }
              }),
              c.type);
    EXPECT_EQ(what, c.what);
  }
  // Across all four cases, not one request reached the service.
  EXPECT_THAT(youtube.requests(), IsEmpty());
}

// ---- list_transcripts ------------------------------------------------------

TEST_F(SublimoApi, ListedTranscriptsFetchLaterWithTheListingsCookies) {
  const std::string cookies = write_cookie_file({{"SID", "s1d"}});
  // The translated document's address is the manual cs address with "&tlang=de" appended.
  youtube.timed_text(timed_text_url(CZECH_ID, "cs") + "&tlang=de",
                     {{timed_text({{"Guten Tag", 0, 1}})}});

  const sublimo::TranscriptList list =
      Sublimo::list_transcripts(CZECH_ID, std::nullopt, cookies);
  EXPECT_EQ(list.str(), CZECH_LISTING);
  // The fetch runs after list_transcripts has returned, yet it still sends the listing's cookies.
  EXPECT_EQ(list.find_transcript({"cs"}).translate("de").fetch(),
            (Entries{{"Guten Tag", 0, 1}}));

  const auto documents = youtube.timed_text_requests();
  ASSERT_EQ(documents.size(), 1U);
  // Only the translated document was requested; the query order is v, lang, tlang.
  EXPECT_EQ(documents[0].query, "v=" + CZECH_ID + "&lang=cs&tlang=de");
  EXPECT_THAT(documents[0].cookies(), ElementsAre(Pair("SID", "s1d")));
}

// ---- list_playlist ---------------------------------------------------------

using youtube_fixtures::PLAYLIST_ID;

// A playlist of the two videos and a deleted one between them, over two
// pages: the page, and one answer of the browse service.
void publish_playlist(FakeYouTube& youtube,
                      std::vector<FakeYouTube::Answer> before = {}) {
  using youtube_fixtures::playlist_video;
  // The first page holds the Czech video, a deleted entry marked false, and a continuation item
  // "NEXT". The browse answer for "NEXT" supplies GENERATED_ID as the third video.
  before.push_back(
      {youtube_fixtures::playlist_page(youtube_fixtures::playlist_data(
          {playlist_video(CZECH_ID, "Český díl", 1),
           playlist_video("Deleted_vid", "[Deleted video]", 2, false),
           youtube_fixtures::continuation_item("NEXT")}))});
  youtube.playlist(PLAYLIST_ID, before);
  youtube.browse("NEXT",
                 {{youtube_fixtures::continuation_answer(json::array(
                     {playlist_video(GENERATED_ID, "Generovaný díl", 3)}))}});
}

TEST_F(SublimoApi, PlaylistsPlayableVideosAreFetchedOneByOne) {
  publish_playlist(youtube);

  // The playlist is fully listed, including its browse continuation, before any video is fetched.
  const sublimo::Playlist playlist = Sublimo::list_playlist(PLAYLIST_ID);
  EXPECT_EQ(playlist.playlist_id, PLAYLIST_ID);
  EXPECT_EQ(playlist.title, "Přednášky");
  std::vector<Entries> fetched;
  for (const sublimo::PlaylistVideo& video : playlist.videos) {
    // The deleted entry is skipped, so only two transcripts are fetched.
    if (!video.is_playable) continue;
    fetched.push_back(Sublimo::get_transcript(video.video_id, {"cs"}));
  }

  EXPECT_THAT(fetched, ElementsAre(CS_MANUAL, CS_GENERATED));
  // After the playlist and browse requests, each video costs one page and one document request, in
  // list order.
  EXPECT_THAT(youtube.request_sequence(),
              ElementsAre("playlist", "browse", "page", "document", "page",
                          "document"));
}

TEST_F(SublimoApi, PlaylistIsListedWithTheCookiesAndProxies) {
  struct Case {
    const char* name;
    std::vector<FakeYouTube::Answer> before;
  };
  const Case cases[] = {
      {"without interstitial", {}},
      {"with interstitial", {{consent_page()}}},
  };
  const std::string cookies = write_cookie_file({{"SID", "s1d"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Republished per case so the optional consent page is queued anew.
    publish_playlist(youtube, c.before);
    youtube.clear_requests();
    const LocalProxy proxy;

    EXPECT_EQ(Sublimo::list_playlist(
                  PLAYLIST_ID, Proxies{{"https", proxy.address()}}, cookies)
                  .videos.size(),
              3U);

    const auto requests = youtube.requests();
    // The optional consent page, the playlist page and one browse answer.
    ASSERT_EQ(requests.size(), c.before.size() + 2);
    EXPECT_EQ(requests.back().path, "/youtubei/v1/browse");
    // Every request, the consent page included, carries the SID from the cookie file.
    for (const auto& request : requests) {
      const auto sent = request.cookies();
      EXPECT_NE(std::find(sent.begin(), sent.end(),
                          std::pair<std::string, std::string>("SID", "s1d")),
                sent.end());
    }
    if (!c.before.empty()) {
      EXPECT_THAT(
          requests.back().cookies(),
          UnorderedElementsAre(Pair("SID", "s1d"),
                               Pair("CONSENT", "YES+" + CONSENT_VALUE)));
    }
    // One tunnel: the page and the answers share the connection.
    EXPECT_EQ(proxy.request_lines().size(), 1U);
  }
}

// For a playlist, the cookie failure holds the playlist id in video_id() and names the playlist's
// address in its message.
TEST_F(SublimoApi, PlaylistsCookieFileFailuresNameThePlaylist) {
  const std::string missing = folder.path().string() + "/missing.txt";
  try {
    Sublimo::list_playlist(PLAYLIST_ID, std::nullopt, missing);
    FAIL() << "no failure";
  } catch (const sublimo::CookiePathInvalid& failure) {
    EXPECT_EQ(failure.video_id(), PLAYLIST_ID);
    EXPECT_EQ(std::string(failure.what()),
              "\nCould not retrieve the playlist "
              "https://www.youtube.com/playlist?list=" +
                  PLAYLIST_ID +
                  "! This is most likely caused by:\n\nThe provided cookie "
                  "file was unable to be loaded" +
                  CouldNotRetrieveTranscript::ISSUE_REFERRAL);
  }
  EXPECT_THAT(youtube.requests(), IsEmpty());
}

TEST_F(SublimoApi, MixIsRefusedBeforeAnyRequest) {
  // The RD-prefixed id is rejected with PlaylistUnavailable before anything is sent.
  EXPECT_EQ(thrown_type([] { Sublimo::list_playlist("RDAb3_De6-Gh9"); }),
            type_name<sublimo::PlaylistUnavailable>());
  EXPECT_THAT(youtube.requests(), IsEmpty());
}

// ---- get_transcripts -------------------------------------------------------

TEST_F(SublimoApi, EmptyBatchMakesNoRequest) {
  // An empty batch gives an empty map and an empty failure list without contacting the service.
  const auto [transcripts, failed] = Sublimo::get_transcripts({});
  EXPECT_TRUE(transcripts.empty());
  EXPECT_THAT(failed, IsEmpty());
  EXPECT_THAT(youtube.requests(), IsEmpty());
}

TEST_F(SublimoApi, BatchStopsAtTheFirstFailure) {
  const std::string gone = "G0ne_video1";
  youtube.watch(gone, {{youtube_fixtures::page_without_captions("<p/>")}});
  try {
    // Without the third argument a failure stops the batch: the page without captions raises
    // VideoUnavailable, and GENERATED_ID is never requested.
    Sublimo::get_transcripts({CZECH_ID, gone, GENERATED_ID}, {"cs"});
    FAIL() << "no failure";
  } catch (const sublimo::VideoUnavailable& failure) {
    EXPECT_EQ(failure.video_id(), gone);
  }
  const auto pages = youtube.watch_requests();
  ASSERT_EQ(pages.size(), 2U);
  EXPECT_EQ(pages[1].query, "v=" + gone);
}

TEST_F(SublimoApi, BatchRecordsAnIdThatFailsTwiceTwice) {
  const std::string broken = "Br0ken_json";
  // The page holds "{captionTracks" that cannot be parsed, so each request for this id fails.
  youtube.watch(broken,
                {{youtube_fixtures::watch_page_around("{captionTracks")}});

  // With the third argument true the batch continues past failures, and each failing occurrence is
  // recorded, giving the id twice in `failed`.
  const auto [transcripts, failed] =
      Sublimo::get_transcripts({broken, CZECH_ID, broken}, {"cs"}, true);

  EXPECT_THAT(keys(transcripts), ElementsAre(CZECH_ID));
  EXPECT_EQ(transcripts.at(CZECH_ID), CS_MANUAL);
  EXPECT_THAT(failed, ElementsAre(broken, broken));
}

TEST_F(SublimoApi, BatchKeepsTheTranscriptOfAnIdThatLaterFails) {
  // The second request for the page of GENERATED_ID fails.
  youtube.watch(
      GENERATED_ID,
      {{watch_page({{"captionTracks",
                     {track("cs", "Čeština", "asr", false, GENERATED_ID)}}})},
       {"gone", 404}});

  const auto [transcripts, failed] = Sublimo::get_transcripts(
      {GENERATED_ID, CZECH_ID, GENERATED_ID}, {"cs"}, true);

  // The transcript from the first occurrence is kept in first place, and the failed repeat is
  // recorded once.
  EXPECT_THAT(keys(transcripts), ElementsAre(GENERATED_ID, CZECH_ID));
  EXPECT_EQ(transcripts.at(GENERATED_ID), CS_GENERATED);
  EXPECT_THAT(failed, ElementsAre(GENERATED_ID));
}

TEST_F(SublimoApi, BatchFetchesARepeatedIdAgainAndKeepsItsFirstPlace) {
  const Entries revised = {{"Dobrý večer", 0.5, 1.5}};
  // The manual document answers CS_MANUAL first and then `revised`.
  youtube.timed_text(timed_text_url(CZECH_ID, "cs"),
                     {{timed_text(CS_MANUAL)}, {timed_text(revised)}});

  const auto [transcripts, failed] = Sublimo::get_transcripts(
      {CZECH_ID, GENERATED_ID, CZECH_ID}, {"cs"}, true);

  // The repeated id is fetched again: its entry now holds `revised` but keeps its first position.
  // Three pages and three documents are requested.
  EXPECT_THAT(keys(transcripts), ElementsAre(CZECH_ID, GENERATED_ID));
  EXPECT_EQ(transcripts.at(CZECH_ID), revised);
  EXPECT_EQ(transcripts.at(GENERATED_ID), CS_GENERATED);
  EXPECT_THAT(failed, IsEmpty());
  EXPECT_EQ(youtube.watch_requests().size(), 3U);
  EXPECT_EQ(youtube.timed_text_requests().size(), 3U);
}

}  // namespace
