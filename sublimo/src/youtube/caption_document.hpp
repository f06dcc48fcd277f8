// The one way the catalogue gets a track's timed-text document: from the
// track's own address, or through the player service where YouTube
// withholds it there.
#pragma once

#include <memory>
#include <string>

#include "http/session.hpp"
#include "youtube/player.hpp"

namespace sublimo::detail {

// The document of `track` at `url`. A marked address (exp=xpe, exp=xpv) is
// not asked, since it would only give an empty document; such a document,
// or an empty one, comes through `player` (a new one for this call when
// none is given). Throws YouTubeRequestFailed for an error status,
// TranscriptWithheld when the player service cannot serve the document
// either, and the transport's and JSON model's failures unwrapped.
std::string fetch_caption_document(
    const std::shared_ptr<HttpSession>& http_client,
    const std::string& video_id, const std::string& url, const TrackKey& track,
    const PlayerCaptions* player);

}  // namespace sublimo::detail
