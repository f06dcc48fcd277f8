// A track's timed-text document, by its own address or the player service.
#include "youtube/caption_document.hpp"

#include <optional>
#include <utility>

#include "youtube/request.hpp"

namespace sublimo::detail {

std::string fetch_caption_document(
    const std::shared_ptr<HttpSession>& http_client,
    const std::string& video_id, const std::string& url, const TrackKey& track,
    const PlayerCaptions* player) {
  if (!is_withheld_address(url)) {
    Response response = _request(*http_client, url, video_id);
    if (!is_empty_document(response)) return std::move(response.text);
  }
  if (player != nullptr) return player->withheld_document(track);
  return PlayerCaptions(http_client, video_id, std::nullopt)
      .withheld_document(track);
}

}  // namespace sublimo::detail
