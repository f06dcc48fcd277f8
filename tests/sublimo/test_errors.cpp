// Tests of the retrieval failures: each class's composed message piece by
// piece, its cause, the class tree, one-pass filling of ids, reasons, codes
// and catalogue texts, the messages of failures that concern a playlist,
// and the list form of the requested codes.
#include "sublimo/errors.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "addresses.hpp"
#include "sublimo/types.hpp"

namespace {

using namespace sublimo;
using Failure = CouldNotRetrieveTranscript;

// WATCH_URL with its placeholder replaced, built without the code under
// test so that a fault in filling shows.
std::string watch_url(const std::string& video_id) {
  // Splices the id in place of the first "{video_id}" with plain string operations, so the
  // expected text never depends on the filling under test.
  const std::string url(detail::WATCH_URL);
  const std::string placeholder = "{video_id}";
  const auto at = url.find(placeholder);
  return url.substr(0, at) + video_id + url.substr(at + placeholder.size());
}

// The message's opening: a newline, the filled watch address and '!', with no space before the
// intro that follows.
std::string first_part(const std::string& video_id) {
  return "\nCould not retrieve a transcript for the video " +
         watch_url(video_id) + "!";
}

// Starts with a space so it continues the line after the '!', and ends with a blank line before
// the cause.
const std::string INTRO = " This is most likely caused by:\n\n";

// The referral opens with two newlines and ends with '!', which is why every full message ends
// with '!'.
std::string referral() {
  return "\n\nIf you are sure that the described cause is not responsible "
         "for this error and that a transcript should be retrievable, please "
         "create an issue at " +
         std::string(detail::ISSUE_TRACKER_URL) +
         ". Please add which version of sublimo you are using and provide the "
         "information needed to replicate the error. Also make sure that "
         "there are no open issues which already describe your problem!";
}

// The whole expected message: for TranscriptsDisabled with id abcdefghijk it reads newline, the
// address and '!', the intro, the fixed cause, then the referral.
std::string full_message(const std::string& video_id,
                         const std::string& cause) {
  return first_part(video_id) + INTRO + cause + referral();
}

// Splits at newlines; getline yields nothing after a final newline, so an empty last line is added
// by hand: "a\n" gives {"a", ""} and "" gives no line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  if (!text.empty() && text.back() == '\n') lines.emplace_back();
  return lines;
}

// Stand-ins for the session's status failure and the catalogue's text form.
const std::runtime_error NOT_FOUND(
    "404 Client Error: Not Found for url: https://www.youtube.com/watch?v=x");
// Handed to NoTranscriptFound as its catalogue text and expected verbatim after the list of codes.
const std::string CATALOGUE =
    "For this video (abcdefghijk) transcripts are available in the following "
    "languages:\n\n(MANUALLY CREATED)\n - de (\"German\")[TRANSLATABLE]\n\n"
    "(GENERATED)\nNone\n\n(TRANSLATION LANGUAGES)\n - en (\"English\")";

// One failure class: the name for the trace, a builder from a video id, and the cause its message
// must carry.
struct Member {
  const char* name;
  std::function<std::unique_ptr<Failure>(const std::string&)> make;
  std::string cause;
};

// Builder for a class constructed from the id alone.
template <class T>
std::function<std::unique_ptr<Failure>(const std::string&)> plain() {
  return [](const std::string& id) { return std::make_unique<T>(id); };
}

// Thirteen classes, each with the exact cause it composes; PlaylistUnavailable is tested on its
// own further down.
std::vector<Member> members() {
  return {
      {"YouTubeRequestFailed",
       [](const std::string& id) {
         // The reason is the text of NOT_FOUND, which the cause quotes after its prefix.
         return std::make_unique<YouTubeRequestFailed>(id, NOT_FOUND);
       },
       "Request to YouTube failed: 404 Client Error: Not Found for url: "
       "https://www.youtube.com/watch?v=x"},
      {"VideoUnavailable", plain<VideoUnavailable>(),
       "The video is no longer available"},
      {"InvalidVideoId", plain<InvalidVideoId>(),
       "You provided an invalid video id. Make sure you are using the video "
       "id and NOT the url!\n\nDo NOT run: `Sublimo.get_transcript(\"" +
           watch_url("1234") +
           "\")`\nInstead run: `Sublimo.get_transcript(\"1234\")`"},
      {"TooManyRequests", plain<TooManyRequests>(),
       "YouTube is receiving too many requests from this IP and now requires "
       "solving a captcha to continue. One of the following things can be "
       "done to work around this:\n        - Manually solve the captcha in a "
       "browser and export the cookie. Read here how to use that cookie with "
       "sublimo: " +
           std::string(detail::COOKIE_HELP_URL) +
           "\n        - Use a different IP address\n        - Wait until the "
           "ban on your IP has been lifted"},
      {"TranscriptsDisabled", plain<TranscriptsDisabled>(),
       "Subtitles are disabled for this video"},
      {"NoTranscriptAvailable", plain<NoTranscriptAvailable>(),
       "No transcripts are available for this video"},
      {"NotTranslatable", plain<NotTranslatable>(),
       "The requested language is not translatable"},
      {"TranslationLanguageNotAvailable",
       plain<TranslationLanguageNotAvailable>(),
       "The requested translation language is not available"},
      {"CookiePathInvalid", plain<CookiePathInvalid>(),
       "The provided cookie file was unable to be loaded"},
      {"CookiesInvalid", plain<CookiesInvalid>(),
       "The cookies provided are not valid (may have expired)"},
      {"FailedToCreateConsentCookie", plain<FailedToCreateConsentCookie>(),
       "Failed to automatically give consent to saving cookies"},
      {"NoTranscriptFound",
       [](const std::string& id) {
         // One requested code gives the list form ['cs'] in the cause.
         return std::make_unique<NoTranscriptFound>(id, LanguageCodes{"cs"},
                                                    CATALOGUE);
       },
       "No transcripts were found for any of the requested language codes: "
       "['cs']\n\n" +
           CATALOGUE},
      {"TranscriptWithheld",
       [](const std::string& id) {
         // The reason appears in parentheses inside the cause.
         return std::make_unique<TranscriptWithheld>(id, "empty document");
       },
       "YouTube withholds this video's captions from programs right now "
       "(empty document). A cookie file exported from a browser that is "
       "signed in to YouTube may help (read here how to use it with sublimo: " +
           std::string(detail::COOKIE_HELP_URL) +
           "); otherwise try again later"},
  };
}

// For every class the message is exactly first part, intro, cause and referral, and cause()
// returns the same text on repeated calls.
TEST(Failure, EveryMemberComposesFirstPartIntroCauseAndReferral) {
  for (const Member& m : members()) {
    SCOPED_TRACE(m.name);
    const auto failure = m.make("abcdefghijk");
    const std::string message = failure->what();
    EXPECT_EQ(message, full_message("abcdefghijk", m.cause));
    EXPECT_EQ(failure->cause(), m.cause);
    EXPECT_EQ(failure->cause(), failure->cause());
    EXPECT_EQ(failure->video_id(), "abcdefghijk");
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(message.back(), '!');
  }
}

// Ids that look like placeholders, a whole address, or nothing must reach the message as they are:
// filling is one pass, so text inserted for a placeholder is never searched again.
TEST(Failure, IdsAreInsertedUnchanged) {
  const char* ids[] = {
      "https://www.youtube.com/watch?v=abcdefghijk",  // a whole address
      "{video_id}",
      "{video_url}",
      "{cause}",
      "a{b}c{",
      "",
  };
  for (const Member& m : members()) {
    // Copies each char pointer into a string so full_message and the trace get a std::string.
    for (const std::string id : ids) {
      SCOPED_TRACE(std::string(m.name) + " with id " + id);
      const auto failure = m.make(id);
      EXPECT_EQ(failure->what(), full_message(id, m.cause));
      EXPECT_EQ(failure->video_id(), id);
    }
  }
}

// Six lines: the leading newline makes an empty first line, and each double newline (after the
// intro, at the start of the referral) makes one more empty line; the message ends with '!', so no
// empty line is added at the end.
TEST(Failure, TranscriptsDisabledMessageReadsAsSixLines) {
  const TranscriptsDisabled failure("abcdefghijk");
  const std::vector<std::string> lines = lines_of(failure.what());
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "Could not retrieve a transcript for the video " +
                          watch_url("abcdefghijk") +
                          "! This is most likely caused by:");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "Subtitles are disabled for this video");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5],
            "If you are sure that the described cause is not responsible for "
            "this error and that a transcript should be retrievable, please "
            "create an issue at " +
                std::string(detail::ISSUE_TRACKER_URL) +
                ". Please add which version of sublimo you are using and "
                "provide the information needed to replicate the error. Also "
                "make sure that there are no open issues which already "
                "describe your problem!");
}

TEST(Failure, TooManyRequestsCauseIsASentenceAndThreeItems) {
  const std::vector<std::string> lines =
      lines_of(TooManyRequests("abcdefghijk").cause());
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[0].ends_with("work around this:"));
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_TRUE(lines[i].starts_with("        - ")) << lines[i];
    // Each item starts with eight spaces and "- ", ten characters, so index 10 is the item's first
    // letter and must not be another space.
    EXPECT_NE(lines[i][10], ' ') << lines[i];
  }
}

// The root alone carries no intro and no referral, only the first part.
TEST(Failure, BareRootHasOnlyTheFirstPartAndNoCause) {
  const CouldNotRetrieveTranscript failure("abcdefghijk");
  EXPECT_EQ(std::string(failure.what()), first_part("abcdefghijk"));
  EXPECT_EQ(failure.cause(), "");
  EXPECT_EQ(failure.video_id(), "abcdefghijk");
  // The root's constant is empty, matching the empty cause() above.
  EXPECT_EQ(CouldNotRetrieveTranscript::CAUSE_MESSAGE, "");
}

// The templates keep their placeholders; only filled messages lose them.
TEST(Failure, SharedConstants) {
  EXPECT_EQ(Failure::ERROR_MESSAGE,
            "\nCould not retrieve a transcript for the video {video_url}!");
  EXPECT_EQ(Failure::CAUSE_MESSAGE_INTRO,
            " This is most likely caused by:\n\n{cause}");
  EXPECT_EQ(Failure::ISSUE_REFERRAL, referral());
  EXPECT_EQ(YouTubeRequestFailed::CAUSE_MESSAGE,
            "Request to YouTube failed: {reason}");
  EXPECT_EQ(NoTranscriptFound::CAUSE_MESSAGE,
            "No transcripts were found for any of the requested language "
            "codes: {requested_language_codes}\n\n{transcript_data}");
}

// The ten classes without fields of their own yield their CAUSE_MESSAGE,
// also when read through the root.
TEST(Failure, ConstantCausesAreTheClassConstant) {
  // The constant is held by reference, so the comparison is against the class's own static member.
  struct Case {
    const char* name;
    std::unique_ptr<Failure> failure;
    const std::string& constant;
  };
  Case cases[] = {
      {"VideoUnavailable", std::make_unique<VideoUnavailable>("x"),
       VideoUnavailable::CAUSE_MESSAGE},
      {"InvalidVideoId", std::make_unique<InvalidVideoId>("x"),
       InvalidVideoId::CAUSE_MESSAGE},
      {"TooManyRequests", std::make_unique<TooManyRequests>("x"),
       TooManyRequests::CAUSE_MESSAGE},
      {"TranscriptsDisabled", std::make_unique<TranscriptsDisabled>("x"),
       TranscriptsDisabled::CAUSE_MESSAGE},
      {"NoTranscriptAvailable", std::make_unique<NoTranscriptAvailable>("x"),
       NoTranscriptAvailable::CAUSE_MESSAGE},
      {"NotTranslatable", std::make_unique<NotTranslatable>("x"),
       NotTranslatable::CAUSE_MESSAGE},
      {"TranslationLanguageNotAvailable",
       std::make_unique<TranslationLanguageNotAvailable>("x"),
       TranslationLanguageNotAvailable::CAUSE_MESSAGE},
      {"CookiePathInvalid", std::make_unique<CookiePathInvalid>("x"),
       CookiePathInvalid::CAUSE_MESSAGE},
      {"CookiesInvalid", std::make_unique<CookiesInvalid>("x"),
       CookiesInvalid::CAUSE_MESSAGE},
      {"FailedToCreateConsentCookie",
       std::make_unique<FailedToCreateConsentCookie>("x"),
       FailedToCreateConsentCookie::CAUSE_MESSAGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.failure->cause(), c.constant);
    // A non-empty constant rules out two empty strings passing the equality.
    EXPECT_FALSE(c.constant.empty());
  }
}

// A local type with only what() overridden stands for a status failure.
TEST(YouTubeRequestFailed, KeepsTheTextOfTheStatusFailure) {
  // Any exception type serves; only its text is taken.
  struct StatusFailure : std::exception {
    const char* what() const noexcept override {
      return "503 Server Error: Service Unavailable for url: https://x/";
    }
  };
  // The reason is the exception's what() text, and the cause puts the fixed prefix before it.
  const YouTubeRequestFailed failure("abcdefghijk", StatusFailure{});
  EXPECT_EQ(failure.reason(),
            "503 Server Error: Service Unavailable for url: https://x/");
  EXPECT_EQ(failure.cause(),
            "Request to YouTube failed: 503 Server Error: Service Unavailable "
            "for url: https://x/");
  EXPECT_EQ(failure.what(), full_message("abcdefghijk", failure.cause()));
}

// Braces in the reason and the id are left as they are, even the very placeholder names the
// templates use.
TEST(YouTubeRequestFailed, BracesInTheReasonStay) {
  const std::runtime_error error("{reason} {cause} {video_url} {video_id}");
  const YouTubeRequestFailed failure("{video_id}", error);
  EXPECT_EQ(failure.reason(), "{reason} {cause} {video_url} {video_id}");
  EXPECT_EQ(failure.cause(),
            "Request to YouTube failed: {reason} {cause} {video_url} "
            "{video_id}");
  EXPECT_EQ(failure.what(), full_message("{video_id}", failure.cause()));
}

TEST(TranscriptWithheld, BracesInTheReasonStay) {
  const TranscriptWithheld failure(
      "{video_id}", "player status {reason}: {cause} {video_url}");
  EXPECT_EQ(failure.reason(), "player status {reason}: {cause} {video_url}");
  EXPECT_NE(failure.cause().find(
                "right now (player status {reason}: {cause} {video_url})."),
            std::string::npos);
  EXPECT_EQ(failure.what(), full_message("{video_id}", failure.cause()));
  // Copying keeps the message text and the reason.
  const TranscriptWithheld copy = failure;
  EXPECT_STREQ(copy.what(), failure.what());
  EXPECT_EQ(copy.reason(), failure.reason());
}

// The default codes print in tuple form ('en',) while a caller's own {"en"} prints as a list, so
// the cause tells the two apart.
TEST(NoTranscriptFound, CauseListsTheCodesAndTheCatalogue) {
  struct Case {
    const char* name;
    LanguageCodes codes;
    std::string codes_form;
  };
  const Case cases[] = {
      {"one code", LanguageCodes{"cs"}, "['cs']"},
      {"two codes", LanguageCodes{"de", "en"}, "['de', 'en']"},
      {"no code", LanguageCodes(std::vector<std::string>{}), "[]"},
      {"built-in default", LanguageCodes::default_codes(), "('en',)"},
      {"caller's en", LanguageCodes{"en"}, "['en']"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NoTranscriptFound failure("abcdefghijk", c.codes, CATALOGUE);
    const std::string cause =
        "No transcripts were found for any of the requested language codes: " +
        c.codes_form + "\n\n" + CATALOGUE;
    EXPECT_EQ(failure.cause(), cause);
    EXPECT_EQ(failure.cause(), failure.cause());
    EXPECT_EQ(failure.what(), full_message("abcdefghijk", cause));
    // The failure keeps the requested codes, with their default mark, and the catalogue text.
    EXPECT_EQ(failure._requested_language_codes().codes(), c.codes.codes());
    EXPECT_EQ(failure._requested_language_codes().is_default(),
              c.codes.is_default());
    EXPECT_EQ(failure._transcript_data(), CATALOGUE);
  }
}

// Placeholder names inside the codes and the catalogue survive, the codes quoted as list items.
TEST(NoTranscriptFound, BracesInCodesAndCatalogueStay) {
  const std::string catalogue =
      "For this video ({video_id}) {requested_language_codes} "
      "{transcript_data} {cause}";
  const NoTranscriptFound failure(
      "{video_id}", LanguageCodes{"{transcript_data}", "{cause}"}, catalogue);
  const std::string cause =
      "No transcripts were found for any of the requested language codes: "
      "['{transcript_data}', '{cause}']\n\n" +
      catalogue;
  EXPECT_EQ(failure.cause(), cause);
  EXPECT_EQ(failure.what(), full_message("{video_id}", cause));
}

// Failures are copied when thrown and caught; a copy reads the same.
// ---- failures that concern a playlist
// ----------------------------------------

const std::string PLAYLIST_ID = "PLrAXtmErZgOeiKm4sgNOknGvNjby9efdf";

// The playlist form of the message: the playlist's page in place of the watch address, the same
// intro and referral.
std::string playlist_message(const std::string& id, const std::string& cause) {
  return "\nCould not retrieve the playlist "
         "https://www.youtube.com/playlist?list=" +
         id + "! This is most likely caused by:\n\n" + cause + referral();
}

// video_id() returns the playlist id here; the subject marks the failure as concerning a playlist.
TEST(PlaylistUnavailable, MessageNamesThePlaylistsPageAndTheReason) {
  const PlaylistUnavailable failure(PLAYLIST_ID,
                                    "The playlist does not exist.");
  const std::vector<std::string> lines = lines_of(failure.what());
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1],
            "Could not retrieve the playlist "
            "https://www.youtube.com/playlist?list=" +
                PLAYLIST_ID + "! This is most likely caused by:");
  EXPECT_EQ(lines[3],
            "The playlist cannot be listed: The playlist does not exist.");
  EXPECT_EQ(failure.what(), playlist_message(PLAYLIST_ID, lines[3]));
  EXPECT_EQ(failure.video_id(), PLAYLIST_ID);
  EXPECT_EQ(failure.subject(), Failure::Subject::playlist);
  EXPECT_EQ(failure.reason(), "The playlist does not exist.");
  EXPECT_EQ(failure.cause(), lines[3]);
  EXPECT_EQ(PlaylistUnavailable::CAUSE_MESSAGE,
            "The playlist cannot be listed: {reason}");
  EXPECT_EQ(Failure::PLAYLIST_ERROR_MESSAGE,
            "\nCould not retrieve the playlist {playlist_url}!");
  const PlaylistUnavailable copy = failure;
  EXPECT_STREQ(copy.what(), failure.what());
  EXPECT_EQ(copy.reason(), failure.reason());
}

// The id sits in the playlist address and the reason in the cause, each left as given.
TEST(PlaylistUnavailable, BracesInIdAndReasonStay) {
  const PlaylistUnavailable failure("{playlist_url}", "{reason} {cause}");
  EXPECT_EQ(
      failure.what(),
      playlist_message("{playlist_url}",
                       "The playlist cannot be listed: {reason} {cause}"));
}

// Every class the playlist road raises names the playlist's page when it
// concerns a playlist, with the cause it gives for a video.
TEST(Failure, PlaylistSubjectNamesThePlaylistsPage) {
  // Each class is built twice from the same id, once with the default video subject and once with
  // the playlist subject.
  struct Case {
    const char* name;
    std::unique_ptr<Failure> video;
    std::unique_ptr<Failure> playlist;
  };
  Case cases[] = {
      {"YouTubeRequestFailed",
       std::make_unique<YouTubeRequestFailed>(PLAYLIST_ID, NOT_FOUND),
       std::make_unique<YouTubeRequestFailed>(PLAYLIST_ID, NOT_FOUND,
                                              Failure::Subject::playlist)},
      {"TooManyRequests", std::make_unique<TooManyRequests>(PLAYLIST_ID),
       std::make_unique<TooManyRequests>(PLAYLIST_ID,
                                         Failure::Subject::playlist)},
      {"FailedToCreateConsentCookie",
       std::make_unique<FailedToCreateConsentCookie>(PLAYLIST_ID),
       std::make_unique<FailedToCreateConsentCookie>(
           PLAYLIST_ID, Failure::Subject::playlist)},
      {"CookiePathInvalid", std::make_unique<CookiePathInvalid>(PLAYLIST_ID),
       std::make_unique<CookiePathInvalid>(PLAYLIST_ID,
                                           Failure::Subject::playlist)},
      {"CookiesInvalid", std::make_unique<CookiesInvalid>(PLAYLIST_ID),
       std::make_unique<CookiesInvalid>(PLAYLIST_ID,
                                        Failure::Subject::playlist)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the subject the message names the watch address even for a playlist id.
    EXPECT_EQ(c.video->subject(), Failure::Subject::video);
    EXPECT_EQ(c.video->what(), full_message(PLAYLIST_ID, c.video->cause()));
    EXPECT_EQ(c.playlist->subject(), Failure::Subject::playlist);
    // The subject changes only the first part; the cause is the same for both forms.
    EXPECT_EQ(c.playlist->cause(), c.video->cause());
    EXPECT_EQ(c.playlist->video_id(), PLAYLIST_ID);
    EXPECT_EQ(c.playlist->what(),
              playlist_message(PLAYLIST_ID, c.playlist->cause()));
  }
  // The root with the playlist subject yields only the playlist's first part.
  const CouldNotRetrieveTranscript root(PLAYLIST_ID,
                                        Failure::Subject::playlist);
  EXPECT_EQ(std::string(root.what()),
            "\nCould not retrieve the playlist "
            "https://www.youtube.com/playlist?list=" +
                PLAYLIST_ID + "!");
}

// Copies of classes with and without fields of their own keep message, cause and reason.
TEST(Failure, CopiesKeepMessageAndCause) {
  const TooManyRequests many("abcdefghijk");
  const TooManyRequests many_copy = many;
  EXPECT_STREQ(many_copy.what(), many.what());
  EXPECT_EQ(many_copy.cause(), TooManyRequests::CAUSE_MESSAGE);

  const YouTubeRequestFailed failed("abcdefghijk", NOT_FOUND);
  const YouTubeRequestFailed failed_copy = failed;
  EXPECT_STREQ(failed_copy.what(), failed.what());
  EXPECT_EQ(failed_copy.cause(), failed.cause());
  EXPECT_EQ(failed_copy.reason(), failed.reason());

  const NoTranscriptFound found("abcdefghijk", LanguageCodes{"cs"}, CATALOGUE);
  const NoTranscriptFound found_copy = found;
  EXPECT_STREQ(found_copy.what(), found.what());
  EXPECT_EQ(found_copy.cause(), found.cause());
}

// Each subclass derives from the root and from no other subclass; the root
// derives from std::runtime_error.
template <class... T>
struct ClassList {};
using Subclasses =
    ClassList<YouTubeRequestFailed, VideoUnavailable, InvalidVideoId,
              TooManyRequests, TranscriptsDisabled, NoTranscriptAvailable,
              NotTranslatable, TranslationLanguageNotAvailable,
              CookiePathInvalid, CookiesInvalid, FailedToCreateConsentCookie,
              NoTranscriptFound, TranscriptWithheld, PlaylistUnavailable>;

// True when T derives from none of All but itself; is_base_of is true for a class and itself, so
// the is_same test excludes that case.
template <class T, class... All>
constexpr bool derives_from_no_sibling() {
  return ((std::is_same_v<T, All> || !std::is_base_of_v<All, T>)&&...);
}

// is_convertible of pointers adds that the root is a public, unambiguous base, which catching by
// the root needs.
template <class... T>
constexpr bool is_flat_family(ClassList<T...>) {
  return ((std::is_base_of_v<Failure, T> &&
           std::is_convertible_v<T*, Failure*> &&
           derives_from_no_sibling<T, T...>()) &&
          ...);
}

// Checked at compile time: a new subclass derived from another one fails the build once it is
// added to Subclasses.
static_assert(is_flat_family(Subclasses{}));
static_assert(std::is_base_of_v<std::runtime_error, Failure>);
static_assert(std::is_convertible_v<Failure*, std::runtime_error*>);

TEST(Failure, CatchSitesSeeTheMessage) {
  for (const Member& m : members()) {
    SCOPED_TRACE(m.name);
    const auto failure = m.make("abcdefghijk");
    // Read through a std::exception reference, what() still gives the full composed message.
    const std::exception& general = *failure;
    EXPECT_EQ(general.what(), full_message("abcdefghijk", m.cause));
  }
  // A failure thrown by value is caught through the root and keeps its class's cause.
  try {
    throw NoTranscriptAvailable("abcdefghijk");
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.cause(), NoTranscriptAvailable::CAUSE_MESSAGE);
  }
}

// Quoting rules traced by the cases: single quotes unless the code holds a single quote and no
// double quote; with both, single quotes and the inner one escaped; backslashes doubled; newline,
// tab and carriage return as \n, \t, \r, and other control bytes as \x01.
TEST(LanguageCodes, ListForm) {
  struct Case {
    const char* name;
    LanguageCodes codes;
    std::string expected;
  };
  const Case cases[] = {
      {"one code", LanguageCodes{"cs"}, "['cs']"},
      {"two codes", LanguageCodes{"de", "en"}, "['de', 'en']"},
      {"from a vector", std::vector<std::string>{"de", "en", "fr"},
       "['de', 'en', 'fr']"},
      {"from a single code", std::string("cs"), "['cs']"},
      {"empty", LanguageCodes(), "[]"},
      {"built-in default", LanguageCodes::default_codes(), "('en',)"},
      {"caller's en", LanguageCodes{"en"}, "['en']"},
      {"non-ASCII kept", LanguageCodes{"čeština"}, "['čeština']"},
      {"single quote switches to double quotes", LanguageCodes{"it's"},
       "[\"it's\"]"},
      {"both quotes: single quotes, inner one escaped", LanguageCodes{"a'b\"c"},
       "['a\\'b\"c']"},
      {"backslash escaped", LanguageCodes{"a\\b"}, "['a\\\\b']"},
      {"control characters escaped", LanguageCodes{"a\nb\tc\rd\x01"},
       "['a\\nb\\tc\\rd\\x01']"},
      {"empty code", LanguageCodes{""}, "['']"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // str() and streaming must give the same text.
    EXPECT_EQ(c.codes.str(), c.expected);
    std::ostringstream out;
    out << c.codes;
    EXPECT_EQ(out.str(), c.expected);
  }
}

// Only default_codes() carries the default mark; the same single code given by a caller does not.
TEST(LanguageCodes, DefaultIsEnAloneAndMarked) {
  const LanguageCodes codes = LanguageCodes::default_codes();
  EXPECT_EQ(codes.codes(), std::vector<std::string>{"en"});
  EXPECT_TRUE(codes.is_default());
  EXPECT_FALSE(LanguageCodes{"en"}.is_default());
}

}  // namespace
