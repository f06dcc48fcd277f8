// The retrieval failures: their fixed texts and the composition of their
// messages.
#include "sublimo/errors.hpp"

#include <utility>

#include "addresses.hpp"
#include "text/template.hpp"

namespace sublimo {

namespace {

std::string invalid_video_id_cause() {
  std::string text =
      "You provided an invalid video id. Make sure you are using the video "
      "id and NOT the url!\n\nDo NOT run: `Sublimo.get_transcript(\"";
  // The example's "do not run" call embeds the address that detail::watch_url builds from the same
  // id "1234" that the "instead run" call passes, so both halves of the hint name one video.
  // Because the text depends on that function, it is assembled at run time rather than written as
  // a literal.
  text += detail::watch_url("1234");
  text += "\")`\nInstead run: `Sublimo.get_transcript(\"1234\")`";
  return text;
}

// The cookie help address comes from detail::COOKIE_HELP_URL, so this text always matches that
// constant rather than a copy of it.
std::string too_many_requests_cause() {
  std::string text =
      "YouTube is receiving too many requests from this IP and now requires "
      "solving a captcha to continue. One of the following things can be "
      "done to work around this:\n"
      "        - Manually solve the captcha in a browser and export the "
      "cookie. Read here how to use that cookie with sublimo: ";
  text += detail::COOKIE_HELP_URL;
  text +=
      "\n        - Use a different IP address\n"
      "        - Wait until the ban on your IP has been lifted";
  return text;
}

// The "{reason}" placeholder is deliberately left unfilled here; TranscriptWithheld::_fill_cause
// fills it per exception, and cause() refills it from the stored reason.
std::string transcript_withheld_cause() {
  std::string text =
      "YouTube withholds this video's captions from programs right now "
      "({reason}). A cookie file exported from a browser that is signed in "
      "to YouTube may help (read here how to use it with sublimo: ";
  text += detail::COOKIE_HELP_URL;
  text += "); otherwise try again later";
  return text;
}

// Appended by _build_error_message after every non-empty cause, never after an empty one.
std::string issue_referral() {
  std::string text =
      "\n\nIf you are sure that the described cause is not responsible for "
      "this error and that a transcript should be retrievable, please create "
      "an issue at ";
  text += detail::ISSUE_TRACKER_URL;
  text +=
      ". Please add which version of sublimo you are using and provide the "
      "information needed to replicate the error. Also make sure that there "
      "are no open issues which already describe your problem!";
  return text;
}

}  // namespace

// Each message begins with a line break; "{video_url}" is replaced by _build_error_message with
// the address built from the video id.
const std::string CouldNotRetrieveTranscript::ERROR_MESSAGE =
    "\nCould not retrieve a transcript for the video {video_url}!";
const std::string CouldNotRetrieveTranscript::PLAYLIST_ERROR_MESSAGE =
    "\nCould not retrieve the playlist {playlist_url}!";
// Follows the first sentence on the same line; "{cause}" receives the subclass's filled cause
// text.
const std::string CouldNotRetrieveTranscript::CAUSE_MESSAGE_INTRO =
    " This is most likely caused by:\n\n{cause}";
const std::string CouldNotRetrieveTranscript::ISSUE_REFERRAL = issue_referral();
// Left empty on purpose: the base class's own cause is empty, so _build_error_message omits the
// intro and the issue referral for a bare CouldNotRetrieveTranscript.
const std::string CouldNotRetrieveTranscript::CAUSE_MESSAGE;

// "{reason}" receives the what() text of the HTTP exception passed to the YouTubeRequestFailed
// constructor.
const std::string YouTubeRequestFailed::CAUSE_MESSAGE =
    "Request to YouTube failed: {reason}";
const std::string VideoUnavailable::CAUSE_MESSAGE =
    "The video is no longer available";
const std::string InvalidVideoId::CAUSE_MESSAGE = invalid_video_id_cause();
const std::string TooManyRequests::CAUSE_MESSAGE = too_many_requests_cause();
const std::string TranscriptsDisabled::CAUSE_MESSAGE =
    "Subtitles are disabled for this video";
const std::string NoTranscriptAvailable::CAUSE_MESSAGE =
    "No transcripts are available for this video";
const std::string NotTranslatable::CAUSE_MESSAGE =
    "The requested language is not translatable";
const std::string TranslationLanguageNotAvailable::CAUSE_MESSAGE =
    "The requested translation language is not available";
const std::string CookiePathInvalid::CAUSE_MESSAGE =
    "The provided cookie file was unable to be loaded";
const std::string CookiesInvalid::CAUSE_MESSAGE =
    "The cookies provided are not valid (may have expired)";
const std::string FailedToCreateConsentCookie::CAUSE_MESSAGE =
    "Failed to automatically give consent to saving cookies";
const std::string TranscriptWithheld::CAUSE_MESSAGE =
    transcript_withheld_cause();
const std::string PlaylistUnavailable::CAUSE_MESSAGE =
    "The playlist cannot be listed: {reason}";
const std::string PlaylistUnavailable::MIX_REASON =
    "it is a mix (its id begins with \"RD\"), which YouTube composes anew "
    "for each viewer and does not list as a playlist";
const std::string PlaylistUnavailable::NO_REASON =
    "YouTube shows an error without a text";
// Both placeholders are filled by NoTranscriptFound::_fill_cause: the rendered language codes and
// the transcript data text.
const std::string NoTranscriptFound::CAUSE_MESSAGE =
    "No transcripts were found for any of the requested language codes: "
    "{requested_language_codes}\n\n{transcript_data}";

// Inside the base class, CAUSE_MESSAGE names the base's empty string, so this message has no cause
// part and cause() returns "".
CouldNotRetrieveTranscript::CouldNotRetrieveTranscript(std::string video_id,
                                                       Subject subject)
    : CouldNotRetrieveTranscript(std::move(video_id), CAUSE_MESSAGE,
                                 CAUSE_MESSAGE, subject) {}

// The runtime_error base is initialized before the members, so _build_error_message reads video_id
// before it is moved into _video_id. Only the address of cause_message is kept, so it must outlive
// the exception; every constructor in this file passes a static CAUSE_MESSAGE member.
CouldNotRetrieveTranscript::CouldNotRetrieveTranscript(
    std::string video_id, const std::string& cause_message,
    std::string_view cause, Subject subject)
    : std::runtime_error(_build_error_message(video_id, cause, subject)),
      _video_id(std::move(video_id)),
      _cause_message(&cause_message),
      _subject(subject) {}

// Returns the stored template as is, placeholders included; the subclasses with placeholders
// define their own cause() that refills them from their stored values.
std::string CouldNotRetrieveTranscript::cause() const {
  return *_cause_message;
}

// Example: id "abc" with a cause gives "\n" plus the video sentence holding watch_url("abc"), then
// " This is most likely caused by:\n\n", the cause, and ISSUE_REFERRAL.
std::string CouldNotRetrieveTranscript::_build_error_message(
    std::string_view video_id, std::string_view cause, Subject subject) {
  // Subject::playlist selects the playlist sentence and address; every other subject gets the
  // video sentence and the watch address.
  std::string message =
      subject == Subject::playlist
          ? detail::fill(PLAYLIST_ERROR_MESSAGE,
                         {{"playlist_url", detail::playlist_url(video_id)}})
          : detail::fill(ERROR_MESSAGE,
                         {{"video_url", detail::watch_url(video_id)}});
  // With an empty cause, the intro and the referral are both left out.
  if (!cause.empty()) {
    message += detail::fill(CAUSE_MESSAGE_INTRO, {{"cause", cause}});
    message += ISSUE_REFERRAL;
  }
  return message;
}

// http_error.what() is read twice: once to fill the message and once to keep in _reason, so the
// cause can be rebuilt after the exception is copied.
YouTubeRequestFailed::YouTubeRequestFailed(std::string video_id,
                                           const std::exception& http_error,
                                           Subject subject)
    : CouldNotRetrieveTranscript(std::move(video_id), CAUSE_MESSAGE,
                                 _fill_cause(http_error.what()), subject),
      _reason(http_error.what()) {}

std::string YouTubeRequestFailed::cause() const { return _fill_cause(_reason); }

// It is static so that it can run in the member initializer list before the object exists.
std::string YouTubeRequestFailed::_fill_cause(std::string_view reason) {
  return detail::fill(CAUSE_MESSAGE, {{"reason", reason}});
}

// In a constructor's initializer list, CAUSE_MESSAGE is looked up in Name's scope first, so
// Name::CAUSE_MESSAGE hides the base's empty one. Its fixed sentence becomes both the cause in the
// message and the string that cause() returns.
#define SUBLIMO_DEFINE_FAILURE(Name)                                   \
  Name::Name(std::string video_id, Subject subject)                    \
      : CouldNotRetrieveTranscript(std::move(video_id), CAUSE_MESSAGE, \
                                   CAUSE_MESSAGE, subject) {}

SUBLIMO_DEFINE_FAILURE(VideoUnavailable)
SUBLIMO_DEFINE_FAILURE(InvalidVideoId)
SUBLIMO_DEFINE_FAILURE(TooManyRequests)
SUBLIMO_DEFINE_FAILURE(TranscriptsDisabled)
SUBLIMO_DEFINE_FAILURE(NoTranscriptAvailable)
SUBLIMO_DEFINE_FAILURE(NotTranslatable)
SUBLIMO_DEFINE_FAILURE(TranslationLanguageNotAvailable)
SUBLIMO_DEFINE_FAILURE(CookiePathInvalid)
SUBLIMO_DEFINE_FAILURE(CookiesInvalid)
SUBLIMO_DEFINE_FAILURE(FailedToCreateConsentCookie)

#undef SUBLIMO_DEFINE_FAILURE

NoTranscriptFound::NoTranscriptFound(std::string video_id,
                                     LanguageCodes requested_language_codes,
                                     std::string transcript_data)
    : CouldNotRetrieveTranscript(
          std::move(video_id), CAUSE_MESSAGE,
          _fill_cause(requested_language_codes, transcript_data)),
      _requested(std::move(requested_language_codes)),
      _data(std::move(transcript_data)) {}

// Rebuilt from the stored codes and data, so the result matches the cause inside what().
std::string NoTranscriptFound::cause() const {
  return _fill_cause(_requested, _data);
}

// The codes are rendered with LanguageCodes::str(); the data goes in unchanged after a blank line.
std::string NoTranscriptFound::_fill_cause(const LanguageCodes& requested,
                                           std::string_view data) {
  return detail::fill(CAUSE_MESSAGE,
                      {{"requested_language_codes", requested.str()},
                       {"transcript_data", data}});
}

// reason is filled into the message while the base is built, which happens before _reason takes it
// by move.
TranscriptWithheld::TranscriptWithheld(std::string video_id, std::string reason)
    : CouldNotRetrieveTranscript(std::move(video_id), CAUSE_MESSAGE,
                                 _fill_cause(reason)),
      _reason(std::move(reason)) {}

std::string TranscriptWithheld::cause() const { return _fill_cause(_reason); }

// The same placeholder handling as YouTubeRequestFailed::_fill_cause, applied to this class's
// template.
std::string TranscriptWithheld::_fill_cause(std::string_view reason) {
  return detail::fill(CAUSE_MESSAGE, {{"reason", reason}});
}

// Subject::playlist makes the message name the playlist address built from playlist_id, not a
// watch address.
PlaylistUnavailable::PlaylistUnavailable(std::string playlist_id,
                                         std::string reason)
    : CouldNotRetrieveTranscript(std::move(playlist_id), CAUSE_MESSAGE,
                                 _fill_cause(reason), Subject::playlist),
      _reason(std::move(reason)) {}

// The reason is kept as given, so MIX_REASON or any other text comes back inside the same
// sentence.
std::string PlaylistUnavailable::cause() const { return _fill_cause(_reason); }

std::string PlaylistUnavailable::_fill_cause(std::string_view reason) {
  return detail::fill(CAUSE_MESSAGE, {{"reason", reason}});
}

}  // namespace sublimo
