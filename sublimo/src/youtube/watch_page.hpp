// The watch-page reader: the watch page of a video, past the consent
// interstitial, and the caption-track description cut out of it, or the
// failure that a page without one means.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "http/session.hpp"
#include "youtube/request.hpp"

namespace sublimo::detail {

// A page of the service: its text as sent, and with every character
// reference decoded.
struct ServicePage {
  std::string text;
  std::string decoded;
};

// The page at `url`, past the consent interstitial: one request, and behind
// the interstitial the consent cookie set and the page read once more. The
// interstitial is recognised, and its consent value read, in the decoded
// page. Failures concern `id`, a video's or a playlist's:
// YouTubeRequestFailed for an error status, FailedToCreateConsentCookie
// when the interstitial gives no consent value or comes again.
ServicePage fetch_page_past_consent(HttpSession& http_client,
                                    const std::string& url,
                                    const std::string& id, Subject subject);

// One request for the watch page of `video_id`: its text with every
// character reference decoded, so that every later search and the JSON
// parse see decoded text. YouTubeRequestFailed for an error status.
std::string fetch_html(HttpSession& http_client, const std::string& video_id);

// The watch page, decoded, past the consent interstitial
// (fetch_page_past_consent).
std::string fetch_video_html(HttpSession& http_client,
                             const std::string& video_id);

// Sets the consent cookie from the interstitial `html`; throws
// FailedToCreateConsentCookie, concerning `id`, without a consent value.
void create_consent_cookie(HttpSession& http_client, const std::string& html,
                           const std::string& id,
                           Subject subject = Subject::video);

// The caption-track description of the page `html`: the object under
// "playerCaptionsTracklistRenderer", which has "captionTracks". A page
// without one gives InvalidVideoId, TooManyRequests, VideoUnavailable,
// TranscriptsDisabled or NoTranscriptAvailable; a description that is not
// JSON, the JSON reader's failure.
nlohmann::json extract_captions_json(const std::string& html,
                                     const std::string& video_id);

// The video's title: the "title" string of the first "videoDetails" object
// in the decoded page `html`, its JSON escapes decoded. Empty when there is
// none or the object breaks off before it: the title only labels the
// catalogue, and a page whose captions read still gives them.
std::string extract_video_title(std::string_view html);

}  // namespace sublimo::detail
