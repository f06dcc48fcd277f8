// The retrieval failures: one family rooted at CouldNotRetrieveTranscript,
// each composing its whole English message once, when it is constructed.
// A failure concerns a video or, on the way to a playlist's videos, a
// playlist; its message names the watch page or the playlist's page.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "sublimo/types.hpp"

namespace sublimo {

class CouldNotRetrieveTranscript : public std::runtime_error {
 public:
  // What a failure concerns. A playlist's failure holds the playlist's id
  // as its video_id() and names the playlist's page in its message.
  enum class Subject { video, playlist };

  static const std::string ERROR_MESSAGE;
  static const std::string PLAYLIST_ERROR_MESSAGE;
  static const std::string CAUSE_MESSAGE_INTRO;
  static const std::string ISSUE_REFERRAL;
  static const std::string CAUSE_MESSAGE;  // empty

  explicit CouldNotRetrieveTranscript(std::string video_id,
                                      Subject subject = Subject::video);
  ~CouldNotRetrieveTranscript() override = default;

  const std::string& video_id() const noexcept { return _video_id; }
  Subject subject() const noexcept { return _subject; }

  // The cause part of the message: the concrete class's CAUSE_MESSAGE,
  // unfilled; the two classes with fields of their own fill it.
  virtual std::string cause() const;

 protected:
  // For subclasses: `cause_message` is the concrete class's CAUSE_MESSAGE
  // (a static, so the pointer kept to it stays valid) and `cause` its
  // cause, computed by the subclass from its constructor's arguments with
  // the same code as its cause(): a virtual call made here would not reach
  // the subclass, whose fields are not yet set.
  CouldNotRetrieveTranscript(std::string video_id,
                             const std::string& cause_message,
                             std::string_view cause,
                             Subject subject = Subject::video);

 private:
  // Composes the whole message; runs once, during construction.
  static std::string _build_error_message(std::string_view video_id,
                                          std::string_view cause,
                                          Subject subject);

  std::string _video_id;
  const std::string* _cause_message;
  Subject _subject;
};

// The direct subclasses, in their order of declaration.

class YouTubeRequestFailed : public CouldNotRetrieveTranscript {
 public:
  static const std::string CAUSE_MESSAGE;

  // `http_error` is the session's status failure; only its text is kept.
  YouTubeRequestFailed(std::string video_id, const std::exception& http_error,
                       Subject subject = Subject::video);

  const std::string& reason() const noexcept { return _reason; }
  std::string cause() const override;

 private:
  static std::string _fill_cause(std::string_view reason);
  std::string _reason;
};

#define SUBLIMO_DECLARE_FAILURE(Name)                                      \
  class Name : public CouldNotRetrieveTranscript {                         \
   public:                                                                 \
    static const std::string CAUSE_MESSAGE;                                \
    explicit Name(std::string video_id, Subject subject = Subject::video); \
  }

SUBLIMO_DECLARE_FAILURE(VideoUnavailable);
SUBLIMO_DECLARE_FAILURE(InvalidVideoId);
SUBLIMO_DECLARE_FAILURE(TooManyRequests);
SUBLIMO_DECLARE_FAILURE(TranscriptsDisabled);
SUBLIMO_DECLARE_FAILURE(NoTranscriptAvailable);
SUBLIMO_DECLARE_FAILURE(NotTranslatable);
SUBLIMO_DECLARE_FAILURE(TranslationLanguageNotAvailable);
SUBLIMO_DECLARE_FAILURE(CookiePathInvalid);
SUBLIMO_DECLARE_FAILURE(CookiesInvalid);
SUBLIMO_DECLARE_FAILURE(FailedToCreateConsentCookie);

#undef SUBLIMO_DECLARE_FAILURE

class NoTranscriptFound : public CouldNotRetrieveTranscript {
 public:
  static const std::string CAUSE_MESSAGE;

  // `transcript_data` is the text form of the searched catalogue
  // (TranscriptList::str()); the catalogue never changes, so its text is all
  // the failure needs to hold of it. `requested_language_codes` is the
  // priority list as the caller gave it; its list form goes into the cause.
  NoTranscriptFound(std::string video_id,
                    LanguageCodes requested_language_codes,
                    std::string transcript_data);

  std::string cause() const override;

  const LanguageCodes& _requested_language_codes() const noexcept {
    return _requested;
  }
  const std::string& _transcript_data() const noexcept { return _data; }

 private:
  static std::string _fill_cause(const LanguageCodes& requested,
                                 std::string_view data);
  LanguageCodes _requested;
  std::string _data;
};

// YouTube withholds a caption document from programs: the watch page's
// address gave an empty document, and the player service gave no usable
// track instead, or an empty document again.
class TranscriptWithheld : public CouldNotRetrieveTranscript {
 public:
  static const std::string CAUSE_MESSAGE;

  // `reason` says why, briefly: "empty document", or the status and reason
  // the player service gave.
  TranscriptWithheld(std::string video_id, std::string reason);

  const std::string& reason() const noexcept { return _reason; }
  std::string cause() const override;

 private:
  static std::string _fill_cause(std::string_view reason);
  std::string _reason;
};

// A playlist that cannot be listed: YouTube shows an error instead of its
// videos (it does not exist, or it is private), or the id names a mix.
// Its video_id() holds the playlist's id.
class PlaylistUnavailable : public CouldNotRetrieveTranscript {
 public:
  static const std::string CAUSE_MESSAGE;
  // The reasons the package gives itself: a mix, and an error that YouTube
  // shows without a text.
  static const std::string MIX_REASON;
  static const std::string NO_REASON;

  // `reason` says why: the text of YouTube's error, or one of the above.
  PlaylistUnavailable(std::string playlist_id, std::string reason);

  const std::string& reason() const noexcept { return _reason; }
  std::string cause() const override;

 private:
  static std::string _fill_cause(std::string_view reason);
  std::string _reason;
};

}  // namespace sublimo
