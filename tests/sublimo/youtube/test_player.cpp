// The player service as the second road to captions, against a local model
// of the service under its real host names: documents that the watch
// page's addresses withhold, pages without a caption description, the
// failures of that road, and the reading of the player's answers.
#include "youtube/player.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "http/session.hpp"
#include "sublimo/errors.hpp"
#include "sublimo/transcripts.hpp"
#include "tests/sublimo/youtube_fixtures.hpp"
#include "tests/support/support.hpp"
#include "transcript_list_fetcher.hpp"

namespace {

using nlohmann::json;
using sublimo::TranscriptEntry;
using sublimo::TranscriptList;
using sublimo::TranscriptsDisabled;
using sublimo::TranscriptWithheld;
using sublimo::detail::HttpSession;
using sublimo::detail::TranscriptListFetcher;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using youtube_fixtures::API_KEY;
using youtube_fixtures::FakeYouTube;
using youtube_fixtures::page_without_captions;
using youtube_fixtures::PLAYABILITY;
using youtube_fixtures::player_answer;
using youtube_fixtures::player_document_url;
using youtube_fixtures::player_track;
using youtube_fixtures::player_translation_language;
using youtube_fixtures::thrown_type;
using youtube_fixtures::timed_text;
using youtube_fixtures::timed_text_url;
using youtube_fixtures::track;
using youtube_fixtures::translation_language;
using youtube_fixtures::type_name;
using youtube_fixtures::VIDEO_ID;
using youtube_fixtures::watch_page;
using youtube_fixtures::watch_page_around;

using Entries = std::vector<TranscriptEntry>;

// Each entry list is distinct, so an assertion shows which document answered: CS for the manual
// Czech track, CS_GENERATED for the generated one, DE for the German translation.
const Entries CS = {{"Dobrý den", 0.5, 1.5}};
const Entries CS_GENERATED = {{"dobrý den", 0.4, 2}};
const Entries DE = {{"Guten Tag", 0.5, 1.5}};
// A refusal reason with a typographic apostrophe, which has to come through byte for byte.
const std::string NOT_A_BOT = "Sign in to confirm you’re not a bot";

// A page as the service sends it, with the API key in its configuration.
std::string with_api_key(const std::string& page) {
  // Prepends a script that sets INNERTUBE_API_KEY; the player request carries key= only when the
  // page had it, as the translation test shows.
  return "<script>ytcfg.set({\"INNERTUBE_API_KEY\":\"" + API_KEY +
         "\"});</script>" + page;
}

// A track of the page whose address carries the marker of a withheld one.
json marked(json page_track) {
  // Appends "&exp=xpe", which is_withheld_address reports as withheld, so the page's address for
  // that track is not fetched.
  page_track["baseUrl"] = page_track["baseUrl"].get<std::string>() + "&exp=xpe";
  return page_track;
}

// A manual Czech track and a generated English one, with German as a translation language; mark
// withholds both addresses.
json page_description(bool mark) {
  json cs = track("cs", "Čeština", "", true);
  json en = track("en", "English (auto-generated)", "asr", true);
  return {{"captionTracks", {mark ? marked(cs) : cs, mark ? marked(en) : en}},
          {"translationLanguages", {translation_language("de", "Deutsch")}}};
}

// The same tracks as the player service lists them.
json player_description() {
  // Unlike the page, the player also lists a generated Czech track, so a listing shows which
  // description it came from.
  return {
      {"captionTracks",
       {player_track("cs", "Čeština", "", true),
        player_track("cs", "Čeština (automaticky vytvořené)", "asr", true),
        player_track("en", "English (auto-generated)", "asr", true)}},
      {"translationLanguages", {player_translation_language("de", "Deutsch")}}};
}

std::string query_of(const std::string& url) {
  // Returns everything after the first '?'. For a url without one, npos + 1 wraps to 0 and the
  // whole url is returned.
  return url.substr(url.find('?') + 1);
}

// Each test gets a fresh fake service with the player's three documents registered; pages and
// player answers are set per test. session must be declared before fetcher, because members
// initialize in declaration order and fetcher takes session.
class PlayerRoad : public ::testing::Test {
 protected:
  PlayerRoad() {
    youtube.timed_text(player_document_url(VIDEO_ID, "cs"), {{timed_text(CS)}});
    youtube.timed_text(player_document_url(VIDEO_ID, "cs", "asr"),
                       {{timed_text(CS_GENERATED)}});
    youtube.timed_text(player_document_url(VIDEO_ID, "cs") + "&tlang=de",
                       {{timed_text(DE)}});
  }

  // Each call lists the video anew, which makes a new catalogue with its own player answer.
  TranscriptList fetch() { return fetcher.fetch(VIDEO_ID); }

  FakeYouTube youtube;
  std::shared_ptr<HttpSession> session = std::make_shared<HttpSession>();
  TranscriptListFetcher fetcher{session};
};

// ---- documents withheld by the page's addresses -----------------------------

TEST_F(PlayerRoad, MarkedTracksComeThroughThePlayerService) {
  // Both page tracks are marked, so the Czech document can only come through the player's address.
  youtube.watch(VIDEO_ID, {{with_api_key(watch_page(page_description(true)))}});
  youtube.player({{player_answer(player_description())}});

  const TranscriptList list = fetch();
  EXPECT_EQ(list.find_transcript({"cs"}).fetch(), CS);
  EXPECT_THAT(youtube.request_sequence(),
              ElementsAre("page", "player", "document"));

  const auto player = youtube.player_requests();
  ASSERT_EQ(player.size(), 1U);
  // The player is asked with a POST whose JSON body names a client and the video; the query puts
  // prettyPrint=false ahead of the page's key.
  EXPECT_EQ(player[0].method, "POST");
  EXPECT_EQ(player[0].query, "prettyPrint=false&key=" + API_KEY);
  EXPECT_EQ(player[0].header("Content-Type"), "application/json");
  EXPECT_EQ(player[0].header("Accept-Language"), "en-US");
  EXPECT_EQ(json::parse(player[0].body),
            json::parse(R"({"context":{"client":{"clientName":"ANDROID",)"
                        R"("clientVersion":"19.29.37"}},"videoId":")" +
                        VIDEO_ID + "\"}"));
  // The player's address without fmt=srv3; the marked one is never asked.
  const auto documents = youtube.timed_text_requests();
  ASSERT_EQ(documents.size(), 1U);
  EXPECT_EQ(documents[0].query, query_of(player_document_url(VIDEO_ID, "cs")));
  EXPECT_EQ(documents[0].header("Accept-Language"), "en-US");
  // One connection for the page, the player and the document.
  EXPECT_EQ(youtube.server().tls_handshakes(), 1);
}

// The translation's query is the player's document address with tlang=de appended, not the
// withheld page address.
TEST_F(PlayerRoad, TranslationKeepsTlangOnThePlayersAddress) {
  youtube.watch(VIDEO_ID, {{watch_page(page_description(true))}});
  youtube.player({{player_answer(player_description())}});

  EXPECT_EQ(fetch().find_transcript({"cs"}).translate("de").fetch(), DE);

  EXPECT_THAT(youtube.request_sequence(),
              ElementsAre("page", "player", "document"));
  EXPECT_EQ(youtube.timed_text_requests().at(0).query,
            query_of(player_document_url(VIDEO_ID, "cs")) + "&tlang=de");
  // Without the page's key, none is sent.
  EXPECT_EQ(youtube.player_requests().at(0).query, "prettyPrint=false");
}

TEST_F(PlayerRoad, EmptyDocumentOfAnUnmarkedTrackFallsBackAfterIt) {
  struct Case {
    const char* name;
    bool generated;
    std::string document;
    Entries expected;
  };
  // An unmarked track whose page document is empty or holds only white space. The fetch falls back
  // to the player and takes its document for the same kind of track, manual or generated.
  const Case cases[] = {
      {"empty, manual track", false, "", CS},
      {"white space only, generated track", true, " \r\n\t ", CS_GENERATED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without clearing, the sequence and counts would include the previous case's requests.
    youtube.clear_requests();
    const json page_track = c.generated
                                ? track("cs", "Čeština (automaticky)", "asr")
                                : track("cs", "Čeština");
    youtube.watch(VIDEO_ID, {{watch_page({{"captionTracks", {page_track}}})}});
    youtube.timed_text(page_track["baseUrl"].get<std::string>(),
                       {{c.document}});
    youtube.player({{player_answer(player_description())}});

    const TranscriptList list = fetch();
    const auto& transcript =
        c.generated ? list.find_generated_transcript({"cs"})
                    : list.find_manually_created_transcript({"cs"});
    EXPECT_EQ(transcript.fetch(), c.expected);

    // The page's own document is asked first, then the player, then the player's document.
    EXPECT_THAT(youtube.request_sequence(),
                ElementsAre("page", "document", "player", "document"));
    const auto documents = youtube.timed_text_requests();
    ASSERT_EQ(documents.size(), 2U);
    EXPECT_EQ(documents[1].query,
              query_of(player_document_url(VIDEO_ID, "cs",
                                           c.generated ? "asr" : "")));
  }
}

// The player answer is kept per catalogue: four document reads make one player request. Documents
// are asked every time, since the repeated Czech read raises the count to 4. The generated English
// document is registered with DE entries only to tell it apart.
TEST_F(PlayerRoad, TracksOfOneCatalogueShareOnePlayerRequest) {
  youtube.watch(VIDEO_ID, {{watch_page(page_description(true))}});
  youtube.player({{player_answer(player_description())}});
  youtube.timed_text(player_document_url(VIDEO_ID, "en", "asr"),
                     {{timed_text(DE)}});

  const TranscriptList list = fetch();
  EXPECT_EQ(list.find_transcript({"cs"}).fetch(), CS);
  EXPECT_EQ(list.find_transcript({"en"}).fetch(), DE);
  EXPECT_EQ(list.find_transcript({"cs"}).translate("de").fetch(), DE);
  EXPECT_EQ(list.find_transcript({"cs"}).fetch(), CS);

  EXPECT_EQ(youtube.player_requests().size(), 1U);
  EXPECT_EQ(youtube.timed_text_requests().size(), 4U);
  // A new listing is a new catalogue, which asks again.
  EXPECT_EQ(fetch().find_transcript({"cs"}).fetch(), CS);
  EXPECT_EQ(youtube.player_requests().size(), 2U);
}

// Unmarked tracks with a non-empty document do not reach the player.
TEST_F(PlayerRoad, WatchPageRoadCostsNothingExtraWhereItWorks) {
  youtube.watch(VIDEO_ID,
                {{with_api_key(watch_page(page_description(false)))}});
  youtube.timed_text(timed_text_url(VIDEO_ID, "cs"), {{timed_text(CS)}});

  EXPECT_EQ(fetch().find_transcript({"cs"}).fetch(), CS);
  EXPECT_THAT(youtube.request_sequence(), ElementsAre("page", "document"));
}

TEST_F(PlayerRoad, UnusablePlayerAnswersAreTranscriptWithheld) {
  struct Case {
    const char* name;
    FakeYouTube::Answer answer;
    std::string reason;
  };
  // The failed request's url, as quoted in the 503 reason.
  const std::string player_url =
      "https://www.youtube.com/youtubei/v1/player?prettyPrint=false&key=" +
      API_KEY;
  // Each unusable answer becomes TranscriptWithheld with the reason shown: a refused status, an
  // error status, no captions, no track of the wanted kind and language, or an empty player
  // document. LOGIN_REQUIRED is refused even though tracks are listed.
  const std::vector<Case> cases = {
      {"login required",
       {player_answer(player_description(), "LOGIN_REQUIRED", NOT_A_BOT)},
       "player status LOGIN_REQUIRED: " + NOT_A_BOT},
      {"not playable, no reason",
       {player_answer(nullptr, "UNPLAYABLE")},
       "player status UNPLAYABLE"},
      {"error status",
       {"busy", 503},
       "player request failed: 503 Server Error: Service Unavailable for "
       "url: " +
           player_url},
      {"no captions",
       {player_answer(nullptr)},
       "no captions in the player's answer"},
      {"no matching track",
       {player_answer(
           {{"captionTracks", {player_track("cs", "Čeština", "asr")}}})},
       "no manually created track 'cs' in the player's answer"},
      {"empty document again",
       {player_answer({{"captionTracks",
                        {player_track("cs", "Čeština", "", false, "empty")}}})},
       "empty document"},
  };
  // Registered once for all cases; the last case, whose track is built with "empty", expects the
  // "empty document" reason from it.
  youtube.timed_text(player_document_url("empty", "cs"), {{""}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    youtube.clear_requests();
    youtube.watch(VIDEO_ID,
                  {{with_api_key(watch_page(page_description(true)))}});
    youtube.player({c.answer});
    const TranscriptList list = fetch();
    // The second fetch gets the same answer without asking again.
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        list.find_transcript({"cs"}).fetch();
        ADD_FAILURE() << "no failure";
      } catch (const TranscriptWithheld& failure) {
        EXPECT_EQ(failure.video_id(), VIDEO_ID);
        EXPECT_EQ(failure.reason(), c.reason);
        // what() must equal the message of a freshly built TranscriptWithheld, so the message
        // format is set by that class alone.
        EXPECT_STREQ(failure.what(),
                     TranscriptWithheld(VIDEO_ID, c.reason).what());
      }
    }
    // There is one player request per case although the fetch ran twice: the failure is kept with
    // the catalogue and thrown again.
    EXPECT_EQ(youtube.player_requests().size(), 1U);
  }
}

TEST_F(PlayerRoad, MalformedPlayerAnswerIsTheJsonFailure) {
  youtube.watch(VIDEO_ID, {{watch_page(page_description(true))}});
  // A truncated answer: json::parse_error escapes the transcript fetch unchanged on both attempts,
  // with one request.
  youtube.player({{"{\"playabilityStatus\":"}});
  const TranscriptList list = fetch();
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(thrown_type([&] { list.find_transcript({"cs"}).fetch(); }),
              type_name<json::parse_error>());
  }
  EXPECT_EQ(youtube.player_requests().size(), 1U);
}

TEST_F(PlayerRoad, ErrorStatusOfThePlayersDocumentIsYouTubeRequestFailed) {
  youtube.watch(VIDEO_ID, {{watch_page(page_description(true))}});
  youtube.player({{player_answer(player_description())}});
  // A 404 for the player's document is YouTubeRequestFailed, not TranscriptWithheld as for
  // failures of the player answer itself.
  youtube.timed_text(player_document_url(VIDEO_ID, "cs"), {{"gone", 404}});
  EXPECT_EQ(thrown_type([&] { fetch().find_transcript({"cs"}).fetch(); }),
            type_name<sublimo::YouTubeRequestFailed>());
}

// ---- pages without a caption description ------------------------------------

TEST_F(PlayerRoad, PageWithoutCaptionsTakesThePlayersTracks) {
  struct Case {
    const char* name;
    std::string page;
  };
  // A page with no captions at all and one whose renderer is null both take the player's tracks
  // when the video is listed.
  const Case cases[] = {
      {"no captions marker", page_without_captions(PLAYABILITY)},
      {"renderer null",
       watch_page_around(R"({"playerCaptionsTracklistRenderer":null})")},
  };
  // The listing of the same tracks read from a page.
  const std::string listing =
      TranscriptList::build(
          nullptr, VIDEO_ID,
          {{"captionTracks",
            {track("cs", "Čeština", "", true),
             track("cs", "Čeština (automaticky vytvořené)", "asr", true),
             track("en", "English (auto-generated)", "asr", true)}},
           {"translationLanguages", {translation_language("de", "Deutsch")}}})
          .str();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    youtube.clear_requests();
    youtube.watch(VIDEO_ID, {{with_api_key(c.page)}});
    youtube.player({{player_answer(player_description())}});

    const TranscriptList list = fetch();
    // str() matches the listing built from page tracks, so the player's tracks are listed as if
    // the page had held them.
    EXPECT_EQ(list.str(), listing);
    EXPECT_EQ(list.find_transcript({"cs"}).fetch(), CS);
    EXPECT_EQ(list.find_transcript({"cs"}).translate("de").fetch(), DE);

    // One player request serves the listing, the Czech document and its translation, and the key
    // found on the page is sent.
    EXPECT_THAT(youtube.request_sequence(),
                ElementsAre("page", "player", "document", "document"));
    EXPECT_EQ(youtube.player_requests().at(0).query,
              "prettyPrint=false&key=" + API_KEY);
    EXPECT_EQ(youtube.timed_text_requests().at(0).query,
              query_of(player_document_url(VIDEO_ID, "cs")));
  }
}

TEST_F(PlayerRoad, CatalogueOfThePlayersTracksTakesTheAnswersTitle) {
  struct Case {
    const char* name;
    std::string page_details;  // "videoDetails" of the page; none when empty
    std::string answer_title;
    std::string expected;
  };
  // The title comes from the answer's videoDetails, then from the page's, and is otherwise empty.
  // Listing asks only the page and the player, with no document.
  const Case cases[] = {
      {"answer's title", "", "Dnešní díl", "Dnešní díl"},
      {"answer's title before the page's", R"({"title":"Page"})", "Answer",
       "Answer"},
      {"page's title when the answer has none", R"({"title":"Page"})", "",
       "Page"},
      {"neither", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    youtube.clear_requests();
    youtube.watch(
        VIDEO_ID,
        {{page_without_captions(
            PLAYABILITY + (c.page_details.empty()
                               ? ""
                               : ",\"videoDetails\":" + c.page_details))}});
    youtube.player(
        {{player_answer(player_description(), "OK", "", c.answer_title)}});
    EXPECT_EQ(fetch().title(), c.expected);
    EXPECT_THAT(youtube.request_sequence(), ElementsAre("page", "player"));
  }
}

TEST_F(PlayerRoad, RunsAndSimpleTextNamesGiveTheSameCatalogue) {
  // The same answer with every name written as simpleText.
  json simple_text = player_description();
  // Joins the texts of all runs into one simpleText, the same result the reader makes of runs, as
  // the equal listings show.
  const auto to_simple_text = [](json& name) {
    std::string text;
    for (const json& run : name["runs"]) text += run["text"].get<std::string>();
    name = {{"simpleText", text}};
  };
  for (json& t : simple_text["captionTracks"]) to_simple_text(t["name"]);
  for (json& language : simple_text["translationLanguages"]) {
    to_simple_text(language["languageName"]);
  }
  std::vector<std::string> listings;
  for (const json& description : {player_description(), simple_text}) {
    youtube.watch(VIDEO_ID, {{page_without_captions(PLAYABILITY)}});
    youtube.player({{player_answer(description)}});
    listings.push_back(fetch().str());
  }
  EXPECT_EQ(listings[0], listings[1]);
  // The generated Czech name appears in the listing built from either form.
  EXPECT_NE(listings[0].find(" - cs (\"Čeština (automaticky vytvořené)\")"),
            std::string::npos);
}

TEST_F(PlayerRoad, EmptyDocumentOfAPlayerTrackAsksThePlayerNoMore) {
  // A page without captions, whose player Czech document is empty.
  youtube.watch(VIDEO_ID, {{page_without_captions(PLAYABILITY)}});
  youtube.player({{player_answer(player_description())}});
  youtube.timed_text(player_document_url(VIDEO_ID, "cs"), {{""}});

  try {
    fetch().find_transcript({"cs"}).fetch();
    FAIL() << "no failure";
  } catch (const TranscriptWithheld& failure) {
    EXPECT_EQ(failure.reason(), "empty document");
  }
  // The player appears once in the sequence: an empty player document ends in TranscriptWithheld
  // with no further player request.
  EXPECT_THAT(youtube.request_sequence(),
              ElementsAre("page", "player", "document", "document"));
}

TEST_F(PlayerRoad, NothingUsableFromThePlayerLeavesTranscriptsDisabled) {
  // A track with no languageCode, which makes the answer unusable.
  json no_code = player_track("cs", "Čeština");
  no_code.erase("languageCode");
  struct Case {
    const char* name;
    FakeYouTube::Answer answer;
  };
  // Every way the player fails while a page without captions is listed ends as
  // TranscriptsDisabled. This covers an error status, a transport failure, a refused status, a
  // malformed answer and an answer with no usable track.
  const std::vector<Case> cases = {
      {"error status", {"busy", 500}},
      {"transport failure", {"http://127.0.0.1:1/", 303}},
      {"login required, tracks listed",
       {player_answer(player_description(), "LOGIN_REQUIRED", NOT_A_BOT)}},
      {"no captions", {player_answer(nullptr)}},
      {"no captionTracks",
       {player_answer({{"translationLanguages", json::array()}})}},
      {"empty captionTracks",
       {player_answer({{"captionTracks", json::array()}})}},
      {"malformed JSON", {"<html>"}},
      {"captions of another kind",
       {R"({"playabilityStatus":{"status":"OK"},)"
        R"("captions":[]})"}},
      {"track without languageCode",
       {player_answer({{"captionTracks", {no_code}}})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    youtube.clear_requests();
    youtube.watch(VIDEO_ID, {{page_without_captions(PLAYABILITY)}});
    youtube.player({c.answer});
    try {
      fetch();
      ADD_FAILURE() << "no failure";
    } catch (const TranscriptsDisabled& failure) {
      // catch also accepts subclasses; comparing typeid demands TranscriptsDisabled itself.
      EXPECT_EQ(typeid(failure), typeid(TranscriptsDisabled));
      EXPECT_STREQ(failure.what(), TranscriptsDisabled(VIDEO_ID).what());
    }
    // The player is asked once per case, with no retry.
    EXPECT_EQ(youtube.player_requests().size(), 1U);
  }
}

// Failures the page itself shows throw their own types before the player is asked: an unavailable
// video, a captcha, or a renderer without captionTracks. Requests are not cleared between cases,
// so IsEmpty covers all three.
TEST_F(PlayerRoad, FailuresThePageExplainsNeverAskThePlayer) {
  struct Case {
    const char* name;
    std::string page;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"unavailable", page_without_captions("<p>gone</p>"),
       type_name<sublimo::VideoUnavailable>()},
      {"captcha",
       page_without_captions(youtube_fixtures::CAPTCHA + PLAYABILITY),
       type_name<sublimo::TooManyRequests>()},
      {"no captionTracks",
       watch_page_around(
           R"({"playerCaptionsTracklistRenderer":{"translationLanguages":[]}})"),
       type_name<sublimo::NoTranscriptAvailable>()},
  };
  youtube.player({{player_answer(player_description())}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    youtube.watch(VIDEO_ID, {{c.page}});
    EXPECT_EQ(thrown_type([&] { fetch(); }), c.expected);
  }
  EXPECT_THAT(youtube.player_requests(), IsEmpty());
}

// ---- reading addresses, pages and answers -----------------------------------

TEST(PlayerAddresses, MarkedAddressesAreWithheld) {
  struct Case {
    const char* name;
    std::string url;
    bool expected;
  };
  const std::string base = "https://www.youtube.com/api/timedtext?v=x";
  // exp=xpe and exp=xpv count only as a whole query item, in exact letter case, and only in the
  // query before any fragment; a '?' inside a fragment starts no query.
  const Case cases[] = {
      {"exp=xpe", base + "&exp=xpe&lang=cs", true},
      {"exp=xpv last", base + "&lang=cs&exp=xpv", true},
      {"exp=xpe first", "https://www.youtube.com/api/timedtext?exp=xpe", true},
      {"before a fragment", base + "&exp=xpe#t=1", true},
      {"no marker", base + "&lang=cs", false},
      {"other value", base + "&exp=xpev", false},
      {"other letter case", base + "&exp=XPE", false},
      {"other name", base + "&xexp=xpe", false},
      {"in the fragment only", base + "#exp=xpe", false},
      {"after a fragment's '?'", "https://www.youtube.com/#a?exp=xpe", false},
      {"in the path only", "https://www.youtube.com/exp=xpe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sublimo::detail::is_withheld_address(c.url), c.expected);
  }
}

TEST(PlayerAddresses, Srv3FormatIsDropped) {
  struct Case {
    const char* name;
    std::string url;
    std::string expected;
  };
  const std::string base = "https://www.youtube.com/api/timedtext";
  // Every fmt=srv3 item is dropped with one separator each, and the '?' goes too when nothing is
  // left. Empty items, other formats, similar names and the fragment stay. Worked:
  // "?&fmt=srv3&&v=x" becomes "?&&v=x".
  const Case cases[] = {
      {"inside", base + "?v=x&fmt=srv3&lang=cs", base + "?v=x&lang=cs"},
      {"first", base + "?fmt=srv3&lang=cs", base + "?lang=cs"},
      {"last", base + "?v=x&fmt=srv3", base + "?v=x"},
      {"alone", base + "?fmt=srv3", base},
      {"twice", base + "?fmt=srv3&v=x&fmt=srv3", base + "?v=x"},
      {"other format stays", base + "?v=x&fmt=srv1", base + "?v=x&fmt=srv1"},
      {"other name stays", base + "?xfmt=srv3", base + "?xfmt=srv3"},
      {"fragment stays", base + "?v=x&fmt=srv3#t", base + "?v=x#t"},
      {"in the fragment only", base + "?v=x#fmt=srv3", base + "?v=x#fmt=srv3"},
      {"after a fragment's '?'", base + "#a?fmt=srv3", base + "#a?fmt=srv3"},
      {"empty parameters stay", base + "?&fmt=srv3&&v=x", base + "?&&v=x"},
      {"no query", base, base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sublimo::detail::without_srv3(c.url), c.expected);
  }
}

TEST(PlayerPage, ApiKeyIsTakenOnlyWhenItCanStandInAnAddress) {
  struct Case {
    const char* name;
    std::string page;
    std::optional<std::string> expected;
  };
  const std::string start = R"(x{"INNERTUBE_API_KEY":")";
  // The first key on the page is taken. An empty or unclosed key, or one holding characters such
  // as '&', '=' or a blank, yields nullopt, because the key is put into the player's query.
  const Case cases[] = {
      {"key", start + API_KEY + R"(","B":"c"})", API_KEY},
      {"first of two", start + "A1\"," + start + "B2\"", "A1"},
      {"none", "<html></html>", std::nullopt},
      {"empty", start + "\"", std::nullopt},
      {"unclosed", start + "abc", std::nullopt},
      {"query characters", start + "a&b=c\"", std::nullopt},
      {"blank", start + "a b\"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sublimo::detail::innertube_api_key(c.page), c.expected);
  }
}

TEST(PlayerAnswer, RefusalSaysTheStatusAndReason) {
  struct Case {
    const char* name;
    std::string answer;
    std::string refusal;
  };
  // refusal is empty for an OK status, whatever the reason. Otherwise it is "player status S",
  // with ": reason" when one is given; it says "none" for a missing status and "no player status"
  // when playabilityStatus itself is absent.
  const Case cases[] = {
      {"playable", R"({"playabilityStatus":{"status":"OK"}})", ""},
      {"playable, with a reason",
       R"({"playabilityStatus":{"status":"OK","reason":"fine"}})", ""},
      {"status and reason",
       R"({"playabilityStatus":{"status":"ERROR","reason":"Video unavailable"}})",
       "player status ERROR: Video unavailable"},
      {"status only", R"({"playabilityStatus":{"status":"UNPLAYABLE"}})",
       "player status UNPLAYABLE"},
      {"no status", R"({"playabilityStatus":{}})", "player status none"},
      {"no playability status", R"({"captions":null})", "no player status"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sublimo::detail::read_player_answer(c.answer).refusal, c.refusal);
  }
}

TEST(PlayerAnswer, TitleIsTheVideoDetailsTitleString) {
  struct Case {
    const char* name;
    std::string details;
    std::string expected;
  };
  const Case cases[] = {
      {"title", R"({"videoId":"x","title":"A \u0026 B"})", "A & B"},
      {"no title", R"({"videoId":"x"})", ""},
      {"title of another kind", R"({"title":["T"]})", ""},
      {"details of another kind", R"("T")", ""},
      {"details null", "null", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer =
        R"({"playabilityStatus":{"status":"OK"},"videoDetails":)" + c.details +
        "}";
    EXPECT_EQ(sublimo::detail::read_player_answer(answer).title, c.expected);
  }
}

TEST(PlayerAnswer, CaptionsAreReadIntoThePagesForm) {
  json description = player_description();
  // This name has both forms, and the simpleText already there wins over its runs.
  description["captionTracks"][0]["name"] = {{"simpleText", "kept"},
                                             {"runs", {{{"text", "ignored"}}}}};
  const sublimo::detail::PlayerAnswer answer =
      sublimo::detail::read_player_answer(player_answer(description));
  ASSERT_TRUE(answer.captions);
  const json& tracks = (*answer.captions)["captionTracks"];
  // Names given as runs gain a simpleText joined from their texts, baseUrl keeps the player's
  // address, and translation language names are converted the same way.
  EXPECT_EQ(tracks[0]["name"]["simpleText"], "kept");
  EXPECT_EQ(tracks[1]["name"]["simpleText"], "Čeština (automaticky vytvořené)");
  EXPECT_EQ(tracks[1]["baseUrl"], player_document_url(VIDEO_ID, "cs", "asr"));
  EXPECT_EQ((*answer.captions)["translationLanguages"][0]["languageName"]
                              ["simpleText"],
            "Deutsch");
  // Everything else stays as the service wrote it.
  EXPECT_EQ(tracks[2]["vssId"], "a.en");
  EXPECT_EQ(tracks[2]["name"]["runs"],
            player_description()["captionTracks"][2]["name"]["runs"]);
}

TEST(PlayerAnswer, MalformedAnswersAreJsonFailures) {
  struct Case {
    const char* name;
    std::string answer;
    std::string expected;
  };
  // Malformed answers surface as the json library's own exception types: parse_error for text that
  // is not JSON, type_error for a value of the wrong kind, and out_of_range for a run with no
  // text.
  const Case cases[] = {
      {"not JSON", "<html>", type_name<json::parse_error>()},
      {"an array", "[]", type_name<json::type_error>()},
      {"status a number", R"({"playabilityStatus":{"status":1}})",
       type_name<json::type_error>()},
      {"runs not an array",
       R"({"playabilityStatus":{"status":"OK"},"captions":{)"
       R"("playerCaptionsTracklistRenderer":{"captionTracks":[)"
       R"({"name":{"runs":{}}}]}}})",
       type_name<json::type_error>()},
      {"run without text",
       R"({"playabilityStatus":{"status":"OK"},"captions":{)"
       R"("playerCaptionsTracklistRenderer":{"captionTracks":[)"
       R"({"name":{"runs":[{}]}}]}}})",
       type_name<json::out_of_range>()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        thrown_type([&] { sublimo::detail::read_player_answer(c.answer); }),
        c.expected);
  }
}

}  // namespace
