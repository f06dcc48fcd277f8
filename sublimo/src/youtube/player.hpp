// The player service: a second way to a video's caption tracks. The watch
// page's track addresses may give programs an empty document (those marked
// exp=xpe or exp=xpv always do); the player service's addresses serve it.
// One PlayerCaptions is shared by the transcripts of one catalogue, so that
// the service is asked at most once for all of them.
#pragma once

#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "http/session.hpp"

namespace sublimo::detail {

// The track a transcript's document comes from: its language code and kind
// and, for a translation, the code translated into (empty otherwise).
struct TrackKey {
  std::string language_code;
  bool is_generated = false;
  std::string translation_code;
};

// What the player service answered for one video.
struct PlayerAnswer {
  // Empty when the video is playable; otherwise why not, as a withheld
  // transcript's reason: "player status LOGIN_REQUIRED: Sign in…".
  std::string refusal;
  // The caption-track description in the watch page's form: names as
  // simpleText, addresses without fmt=srv3. None when the answer has no
  // "captionTracks".
  std::optional<nlohmann::json> captions;
  // The video's title ("videoDetails" of the answer); empty without one.
  std::string title;
};

// Reads an answer text of the player service. Text that is not one JSON
// object, or a member of another type than the page's form has, throws the
// JSON model's failures.
PlayerAnswer read_player_answer(std::string_view text);

// The page's "INNERTUBE_API_KEY" value; none without one, or when it holds
// anything but letters, digits, '-' and '_' (it goes into an address).
std::optional<std::string> innertube_api_key(std::string_view html);

// True when the query of `url` holds exp=xpe or exp=xpv: the timed-text
// service gives such an address an empty document unless YouTube's own
// player asks.
bool is_withheld_address(std::string_view url);

// `url` without its query parameters fmt=srv3, which select a document
// format the timed-text parser does not read.
std::string without_srv3(std::string_view url);

// True for a 2xx response whose body is empty or white space only.
bool is_empty_document(const Response& response);

// The player service for one video, asked on first need. Serves one thread
// at a time, like the session it uses.
class PlayerCaptions {
 public:
  PlayerCaptions(std::shared_ptr<HttpSession> http_client, std::string video_id,
                 std::optional<std::string> api_key);

  // The answer. The first call sends the request (a POST of the client
  // settings and the video id, through the session, with the service's
  // "Accept-Language"); later calls give the same answer, or throw the same
  // failure (transport, JSON). An error status becomes a refusal.
  const PlayerAnswer& answer() const;

  // The document of `track` from the player service's address of the same
  // language code and kind (with "&tlang=" for a translation). Throws
  // TranscriptWithheld when the answer is a refusal, has no such track, or
  // the document is empty again; YouTubeRequestFailed for an error status
  // of the document.
  std::string withheld_document(const TrackKey& track) const;

 private:
  std::shared_ptr<HttpSession> _http_client;
  std::string _video_id;
  std::optional<std::string> _api_key;
  // Filled by the first answer() call.
  mutable std::optional<PlayerAnswer> _answer;
  mutable std::exception_ptr _failure;
};

}  // namespace sublimo::detail
