// The transcript catalogue: building from the caption-track description,
// searching by priority, the printed listing, translation, and fetching
// timed-text documents from a local HTTPS service.
#include "sublimo/transcripts.hpp"

#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "http/session.hpp"
#include "sublimo/errors.hpp"
#include "tests/sublimo/youtube_fixtures.hpp"
#include "tests/support/support.hpp"
#include "youtube/request.hpp"
#include "youtube/timed_text.hpp"

namespace {

using nlohmann::json;
using sublimo::LanguageCodes;
using sublimo::NoTranscriptFound;
using sublimo::Transcript;
using sublimo::TranscriptEntry;
using sublimo::TranscriptList;
using youtube_fixtures::timed_text;
using youtube_fixtures::timed_text_url;
using youtube_fixtures::track;
using youtube_fixtures::translation_language;
using youtube_fixtures::VIDEO_ID;

// The session is null, which is enough for catalogue tests that never fetch; VIDEO_ID shows up as
// "abcdefghijk" in every listing header below.
TranscriptList build(const json& description) {
  return TranscriptList::build(nullptr, VIDEO_ID, description);
}

// Collects the text form of each transcript in iteration order, so a test can check both which
// tracks are held and their order with one comparison.
std::vector<std::string> listed(const TranscriptList& list) {
  std::vector<std::string> items;
  for (const Transcript& transcript : list) items.push_back(transcript.str());
  return items;
}

// A catalogue with all three sections filled.
json full_description() {
  // Holds a translatable manual "cs", a manual "en" without the flag, and a translatable generated
  // "cs" (kind "asr"), plus two translation languages.
  return {{"captionTracks",
           {track("cs", "Čeština", "", true), track("en", "English"),
            track("cs", "Čeština (automaticky vytvořené)", "asr", true)}},
          {"translationLanguages",
           {translation_language("de", "Deutsch"),
            translation_language("fr", "Français")}}};
}

// Manual tracks come first, then generated ones, then translation languages, each under its own
// heading with a blank line between sections. Only tracks whose flag is set get the
// "[TRANSLATABLE]" suffix.
TEST(TranscriptList, TextFormListsAllThreeSections) {
  EXPECT_EQ(build(full_description()).str(),
            "For this video (abcdefghijk) transcripts are available in the "
            "following languages:\n"
            "\n"
            "(MANUALLY CREATED)\n"
            " - cs (\"Čeština\")[TRANSLATABLE]\n"
            " - en (\"English\")\n"
            "\n"
            "(GENERATED)\n"
            " - cs (\"Čeština (automaticky vytvořené)\")[TRANSLATABLE]\n"
            "\n"
            "(TRANSLATION LANGUAGES)\n"
            " - de (\"Deutsch\")\n"
            " - fr (\"Français\")");
}

// An empty section prints "None" under its heading, and every kind of search throws because
// nothing can match.
TEST(TranscriptList, EmptyCaptionTracksGiveAnEmptyCatalogue) {
  const TranscriptList list = build({{"captionTracks", json::array()}});
  EXPECT_TRUE(listed(list).empty());
  EXPECT_EQ(list.str(),
            "For this video (abcdefghijk) transcripts are available in the "
            "following languages:\n\n(MANUALLY CREATED)\nNone\n\n(GENERATED)\n"
            "None\n\n(TRANSLATION LANGUAGES)\nNone");
  EXPECT_THROW(list.find_transcript({"en"}), NoTranscriptFound);
  EXPECT_THROW(list.find_generated_transcript({"en"}), NoTranscriptFound);
  EXPECT_THROW(list.find_manually_created_transcript({"en"}),
               NoTranscriptFound);
}

// The track is flagged translatable, yet it reports false because there are no languages to
// translate into. The listing's last section then reads "None".
TEST(TranscriptList, WithoutTranslationLanguagesNothingIsTranslatable) {
  const TranscriptList list =
      build({{"captionTracks", {track("cs", "Čeština", "", true)}}});
  const Transcript& cs = list.find_transcript({"cs"});
  EXPECT_FALSE(cs.is_translatable());
  EXPECT_TRUE(cs.translation_languages().empty());
  EXPECT_NE(list.str().find("(TRANSLATION LANGUAGES)\nNone"),
            std::string::npos);
}

// "en" has no flag and so gets no languages. "cs" gets both languages in description order, each
// built as {name, code}.
TEST(TranscriptList, OnlyTracksMarkedTranslatableGetTheLanguages) {
  const TranscriptList list = build(full_description());
  EXPECT_TRUE(list.find_transcript({"cs"}).is_translatable());
  EXPECT_FALSE(list.find_transcript({"en"}).is_translatable());
  EXPECT_EQ(list.find_transcript({"cs"}).translation_languages(),
            (std::vector<sublimo::TranslationLanguage>{{"Deutsch", "de"},
                                                       {"Français", "fr"}}));
}

// isTranslatable is read by JSON truthiness rather than as a strict boolean. Null, zero, 0.0 and
// an empty string, array or object are false, and anything else is true, including the string
// "no".
TEST(TranscriptList, IsTranslatableFollowsTheJsonTruthValue) {
  struct Case {
    const char* name;
    json value;
    bool expected;
  };
  const Case cases[] = {
      {"true", true, true},
      {"false", false, false},
      {"null", nullptr, false},
      {"zero", 0, false},
      {"one", 1, true},
      {"zero float", 0.0, false},
      {"empty string", "", false},
      {"string", "no", true},
      {"empty array", json::array(), false},
      {"array", json::array({0}), true},
      {"empty object", json::object(), false},
      {"object", json{{"a", 1}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json t = track("cs", "Čeština");
    t["isTranslatable"] = c.value;
    const TranscriptList list =
        build({{"captionTracks", {t}},
               {"translationLanguages", {translation_language("de", "D")}}});
    EXPECT_EQ(list.find_transcript({"cs"}).is_translatable(), c.expected);
  }
}

// A later track with a code already seen replaces the earlier one but keeps its place. Here "cs"
// stays first with the name "second", and "en" stays second.
TEST(TranscriptList, RepeatedCodeKeepsTheLaterTrackAtTheFirstPosition) {
  const TranscriptList list =
      build({{"captionTracks",
              {track("cs", "first"), track("en", "English"),
               track("cs", "second")}}});
  EXPECT_EQ(listed(list),
            (std::vector<std::string>{"cs (\"second\")", "en (\"English\")"}));
  EXPECT_EQ(list.find_transcript({"cs"}).language(), "second");
}

// Manual and generated tracks are kept apart, so one code can be held twice. For a given code,
// find_transcript returns the manual track first, and the listing also puts the manual one first.
TEST(TranscriptList, ManualAndGeneratedWithTheSameCodeAreBothHeld) {
  const TranscriptList list =
      build({{"captionTracks",
              {track("cs", "generated", "asr"), track("cs", "manual")}}});
  EXPECT_EQ(list.find_transcript({"cs"}).language(), "manual");
  EXPECT_FALSE(list.find_transcript({"cs"}).is_generated());
  EXPECT_EQ(list.find_generated_transcript({"cs"}).language(), "generated");
  EXPECT_TRUE(list.find_generated_transcript({"cs"}).is_generated());
  EXPECT_EQ(listed(list), (std::vector<std::string>{"cs (\"manual\")",
                                                    "cs (\"generated\")"}));
}

// Requested codes are tried in order, and the first code found in either kind wins. So "de", a
// generated track, beats the manual "en" because "de" is asked for first.
TEST(TranscriptList, LanguagePriorityOutranksTheKindOfTrack) {
  const TranscriptList list =
      build({{"captionTracks",
              {track("en", "English"), track("de", "Deutsch", "asr")}}});
  const Transcript& found = list.find_transcript(LanguageCodes{"de", "en"});
  EXPECT_EQ(found.language_code(), "de");
  EXPECT_TRUE(found.is_generated());
  // The very object the catalogue holds, on every call.
  EXPECT_EQ(&found, &list.find_transcript(LanguageCodes{"de", "en"}));
}

// Each kind-specific search looks only at its own kind of track, so a code held only as the other
// kind still throws.
TEST(TranscriptList, SearchesNeverFallBackToTheOtherKind) {
  const TranscriptList list =
      build({{"captionTracks",
              {track("en", "English"), track("de", "Deutsch", "asr")}}});
  EXPECT_THROW(list.find_manually_created_transcript({"de"}),
               NoTranscriptFound);
  EXPECT_THROW(list.find_generated_transcript({"en"}), NoTranscriptFound);
}

// Matching is exact and case-sensitive, with no fallback from "en-US" to "en" or the other way
// round.
TEST(TranscriptList, CodesMatchExactly) {
  const TranscriptList list =
      build({{"captionTracks", {track("en-US", "English (US)")}}});
  for (const char* code : {"EN-us", "en", "en-us"}) {
    SCOPED_TRACE(code);
    EXPECT_THROW(list.find_transcript({code}), NoTranscriptFound);
  }
  EXPECT_EQ(list.find_transcript({"en-US"}).language_code(), "en-US");
}

// Only the exact string "asr" marks a track as generated; "ASR" and a null kind both count as
// manually created.
TEST(TranscriptList, KindMarksGeneratedOnlyWhenExactlyAsr) {
  json null_kind = track("fr", "Français");
  null_kind["kind"] = nullptr;
  const TranscriptList list = build({{"captionTracks",
                                      {track("de", "Deutsch", "ASR"), null_kind,
                                       track("cs", "Čeština", "asr")}}});
  EXPECT_FALSE(list.find_transcript({"de"}).is_generated());
  EXPECT_FALSE(list.find_transcript({"fr"}).is_generated());
  EXPECT_TRUE(list.find_transcript({"cs"}).is_generated());
}

// The failure carries the video id. Its cause lists the requested codes in request order as ['sk',
// 'pl'], then a blank line, then the whole listing.
TEST(TranscriptList, NoTranscriptFoundCarriesTheRequestAndTheListing) {
  const TranscriptList list = build(full_description());
  try {
    list.find_transcript(LanguageCodes{"sk", "pl"});
    FAIL() << "no failure";
  } catch (const NoTranscriptFound& failure) {
    EXPECT_EQ(failure.video_id(), "abcdefghijk");
    EXPECT_EQ(failure.cause(),
              "No transcripts were found for any of the requested language "
              "codes: ['sk', 'pl']\n\n" +
                  list.str());
  }
  try {
    // An empty request still throws, and its codes appear as "[]".
    list.find_transcript(LanguageCodes{});
    FAIL() << "no failure";
  } catch (const NoTranscriptFound& failure) {
    EXPECT_NE(failure.cause().find("codes: []\n\n"), std::string::npos);
  }
}

// Iteration walks all manual tracks and then all generated ones: here manual "cs", manual "en",
// generated "cs", then end.
TEST(TranscriptList, IterationTakesASnapshotOfBothMaps) {
  const TranscriptList list = build(full_description());
  auto it = list.begin();
  ASSERT_NE(it, list.end());
  EXPECT_EQ(it->language_code(), "cs");
  EXPECT_FALSE(it->is_generated());
  ++it;
  EXPECT_EQ(it->language_code(), "en");
  ++it;
  EXPECT_TRUE(it->is_generated());
  ++it;
  EXPECT_EQ(it, list.end());
}

// build does not catch the JSON library's exceptions, so their messages reach the caller
// unchanged. A missing key gives out_of_range 403 and a null or mistyped value gives type_error
// 302. The fourth case shows that translation languages are read even when no track is
// translatable.
TEST(TranscriptList, MissingOrMistypedMembersFailTheBuild) {
  struct Case {
    const char* name;
    json description;
    const char* expected;
  };
  json no_base_url = track("cs", "Čeština");
  no_base_url.erase("baseUrl");
  json numeric_code = track("cs", "Čeština");
  numeric_code["languageCode"] = 5;
  const Case cases[] = {
      {"no captionTracks", json::object(),
       "[json.exception.out_of_range.403] key 'captionTracks' not found"},
      {"captionTracks null",
       {{"captionTracks", nullptr}},
       "[json.exception.type_error.302] type must be array, but is null"},
      {"translationLanguages null",
       {{"captionTracks", json::array()}, {"translationLanguages", nullptr}},
       "[json.exception.type_error.302] type must be array, but is null"},
      {"translation language without code, no translatable track",
       {{"captionTracks", {track("cs", "Čeština")}},
        {"translationLanguages",
         {{{"languageName", {{"simpleText", "Deutsch"}}}}}}},
       "[json.exception.out_of_range.403] key 'languageCode' not found"},
      {"track without baseUrl",
       {{"captionTracks", {no_base_url}}},
       "[json.exception.out_of_range.403] key 'baseUrl' not found"},
      {"numeric languageCode",
       {{"captionTracks", {numeric_code}}},
       "[json.exception.type_error.302] type must be string, but is number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      build(c.description);
      ADD_FAILURE() << "built";
    } catch (const nlohmann::json::exception& failure) {
      EXPECT_STREQ(failure.what(), c.expected);
    }
  }
}

// The translation is a new Transcript returned by value. It takes the offered language's code and
// name, counts as generated and not translatable, keeps the video id, and adds "&tlang=de" to the
// source URL.
TEST(Transcript, TranslateToAnOfferedCode) {
  const TranscriptList list = build(full_description());
  const Transcript& cs = list.find_transcript({"cs"});
  const Transcript german = cs.translate("de");
  EXPECT_EQ(german.language_code(), "de");
  EXPECT_EQ(german.language(), "Deutsch");
  EXPECT_TRUE(german.is_generated());
  EXPECT_FALSE(german.is_translatable());
  EXPECT_EQ(german.video_id(), "abcdefghijk");
  EXPECT_EQ(german._url(), cs._url() + "&tlang=de");
  EXPECT_EQ(german.str(), "de (\"Deutsch\")");
  // The source is unchanged, and a translation cannot be translated again.
  EXPECT_EQ(cs.language_code(), "cs");
  EXPECT_THROW(german.translate("fr"), sublimo::NotTranslatable);
}

// The untranslatable "en" fails with NotTranslatable. For "cs", an unknown code and a code in the
// wrong case both fail with TranslationLanguageNotAvailable.
TEST(Transcript, TranslateFailures) {
  const TranscriptList list = build(full_description());
  EXPECT_THROW(list.find_transcript({"en"}).translate("de"),
               sublimo::NotTranslatable);
  EXPECT_THROW(list.find_transcript({"cs"}).translate("xx"),
               sublimo::TranslationLanguageNotAvailable);
  EXPECT_THROW(list.find_transcript({"cs"}).translate("DE"),
               sublimo::TranslationLanguageNotAvailable);
}

// The listing keeps both entries for "de", but translating by that code takes the later name,
// "Německy".
TEST(Transcript, ACodeOfferedTwiceTakesTheLaterName) {
  const TranscriptList list =
      build({{"captionTracks", {track("cs", "Čeština", "", true)}},
             {"translationLanguages",
              {translation_language("de", "Deutsch"),
               translation_language("de", "Německy")}}});
  EXPECT_NE(list.str().find(" - de (\"Deutsch\")\n - de (\"Německy\")"),
            std::string::npos);
  EXPECT_EQ(list.find_transcript({"cs"}).translate("de").language(), "Německy");
}

// ---- fetching over the network ---------------------------------------------

// A catalogue built on a real session; the service answers its timed-text
// requests.
class TranscriptFetch : public ::testing::Test {
 protected:
  // Declaration order is initialisation order: the service is set up first, and the session must
  // be declared before the list, because building the list uses it.
  youtube_fixtures::FakeYouTube youtube;
  std::shared_ptr<sublimo::detail::HttpSession> session =
      std::make_shared<sublimo::detail::HttpSession>();
  TranscriptList list =
      TranscriptList::build(session, VIDEO_ID, full_description());
};

// The two fetches make two requests, so nothing is cached between calls; the single registered
// response answers both. Text with "&", a blank text and a zero duration all come back equal to
// what was served.
TEST_F(TranscriptFetch, FetchGivesTheParsedEntriesAndAsksAnewEachTime) {
  const std::vector<TranscriptEntry> entries = {
      {"Dobrý den", 0.08, 2.73}, {"Tom & Jerry", 2.81, 1.5}, {" ", 4.5, 0}};
  youtube.timed_text(timed_text_url(VIDEO_ID, "cs"), {{timed_text(entries)}});
  const Transcript& cs = list.find_transcript({"cs"});

  EXPECT_EQ(cs.fetch(), entries);
  EXPECT_EQ(cs.fetch(), entries);

  const auto requests = youtube.requests();
  ASSERT_EQ(requests.size(), 2U);
  for (const auto& request : requests) {
    EXPECT_EQ(request.path, "/api/timedtext");
    EXPECT_EQ(request.query, "v=" + VIDEO_ID + "&lang=cs");
    EXPECT_EQ(request.header("Host"), "www.youtube.com");
    EXPECT_EQ(request.header("Accept-Language"), "en-US");
  }
}

// A 404 becomes YouTubeRequestFailed. Its reason names the status and the timed-text URL, and
// what() wraps that in the watch-page address followed by ISSUE_REFERRAL.
TEST_F(TranscriptFetch, ErrorStatusNamesTheWatchAddress) {
  youtube.timed_text(timed_text_url(VIDEO_ID, "cs"), {{"gone", 404}});
  const std::string reason =
      "404 Client Error: Not Found for url: " + timed_text_url(VIDEO_ID, "cs");
  try {
    list.find_transcript({"cs"}).fetch();
    FAIL() << "no failure";
  } catch (const sublimo::YouTubeRequestFailed& failure) {
    EXPECT_EQ(failure.video_id(), VIDEO_ID);
    EXPECT_EQ(failure.reason(), reason);
    EXPECT_EQ(std::string(failure.what()),
              "\nCould not retrieve a transcript for the video "
              "https://www.youtube.com/watch?v=" +
                  VIDEO_ID +
                  "! This is most likely caused by:\n\nRequest to YouTube "
                  "failed: " +
                  reason + sublimo::CouldNotRetrieveTranscript::ISSUE_REFERRAL);
  }
}

// Only the timed-text requests are counted: one request, with tlang=de added to the source query.
TEST_F(TranscriptFetch, TranslatedTranscriptAsksForTheTlangAddress) {
  const std::vector<TranscriptEntry> entries = {{"Guten Tag", 1, 2}};
  youtube.timed_text(timed_text_url(VIDEO_ID, "cs") + "&tlang=de",
                     {{timed_text(entries)}});

  EXPECT_EQ(list.find_transcript({"cs"}).translate("de").fetch(), entries);

  const auto requests = youtube.timed_text_requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].query, "v=" + VIDEO_ID + "&lang=cs&tlang=de");
}

// With no argument or false, fetch strips every tag. With true, "<b>" survives but "<u>" is still
// removed, so only some tags are kept.
TEST_F(TranscriptFetch, PreserveFormattingReachesTheParser) {
  youtube.timed_text(timed_text_url(VIDEO_ID, "cs"),
                     {{timed_text({{"<b>Ahoj</b> <u>světe</u>", 0, 1}})}});
  const Transcript& cs = list.find_transcript({"cs"});
  EXPECT_EQ(cs.fetch().at(0).text, "Ahoj světe");
  EXPECT_EQ(cs.fetch(false).at(0).text, "Ahoj světe");
  EXPECT_EQ(cs.fetch(true).at(0).text, "<b>Ahoj</b> světe");
}

// A truncated document makes the parser throw XmlError, which reaches the caller without being
// wrapped.
TEST_F(TranscriptFetch, UnreadableDocumentPassesTheParserFailureUp) {
  youtube.timed_text(timed_text_url(VIDEO_ID, "cs"), {{"<transcript>"}});
  EXPECT_THROW(list.find_transcript({"cs"}).fetch(), sublimo::detail::XmlError);
}

// The three responses are served in the order listed: "fine", then 404, then 500. On success,
// _raise_http_errors hands back the very response it was given, which is why the addresses are
// compared.
TEST_F(TranscriptFetch, StatusTestPassesSuccessAndConvertsErrorStatuses) {
  const std::string url = timed_text_url(VIDEO_ID, "cs");
  youtube.timed_text(url, {{"fine"}, {"missing", 404}, {"broken", 500}});

  const sublimo::detail::Response ok = session->get(url);
  EXPECT_EQ(&sublimo::detail::_raise_http_errors(ok, VIDEO_ID), &ok);

  struct Case {
    const char* name;
    std::string reason;
  };
  // A 4xx status is reported as "Client Error" and a 5xx as "Server Error", followed by the status
  // text and the URL.
  const Case cases[] = {
      {"404", "404 Client Error: Not Found for url: " + url},
      {"500", "500 Server Error: Internal Server Error for url: " + url},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sublimo::detail::Response response = session->get(url);
    try {
      sublimo::detail::_raise_http_errors(response, VIDEO_ID);
      ADD_FAILURE() << "no failure";
    } catch (const sublimo::YouTubeRequestFailed& failure) {
      EXPECT_EQ(failure.video_id(), VIDEO_ID);
      EXPECT_EQ(failure.reason(), c.reason);
      EXPECT_EQ(failure.cause(), "Request to YouTube failed: " + c.reason);
    }
  }
}

// A refused connection surfaces as TransportError rather than YouTubeRequestFailed. Its message is
// "cannot get <url>: " followed by the connection error, and the elapsed milliseconds vary, hence
// the regex.
TEST(TranscriptFetchTransport, RefusedConnectionPassesUpUnwrapped) {
  // A port that was just free: nothing listens there now.
  const int closed_port = test_support::LocalServer().port();
  const std::string url = "https://127.0.0.1:" + std::to_string(closed_port) +
                          "/api/timedtext?v=" + VIDEO_ID + "&lang=cs";
  // The track is written out in full without kind or isTranslatable, so build accepts tracks that
  // omit those members.
  const TranscriptList list = TranscriptList::build(
      std::make_shared<sublimo::detail::HttpSession>(), VIDEO_ID,
      {{"captionTracks",
        {{{"baseUrl", url},
          {"name", {{"simpleText", "Čeština"}}},
          {"languageCode", "cs"}}}}});
  try {
    list.find_transcript({"cs"}).fetch();
    FAIL() << "no failure";
  } catch (const sublimo::detail::TransportError& failure) {
    const std::string port = std::to_string(closed_port);
    EXPECT_THAT(failure.what(),
                ::testing::MatchesRegex(
                    "cannot get https://127\\.0\\.0\\.1:" + port +
                    "/api/timedtext\\?v=" + VIDEO_ID +
                    "&lang=cs: Failed to connect to 127\\.0\\.0\\.1 port " +
                    port + " after [0-9]+ ms: Couldn't connect to server"));
  }
}

}  // namespace
