// The watch-page reader's catalogue: the page's caption-track description
// built into a TranscriptList, with the player service as the second road
// for a page whose captions are disabled.
#include "transcript_list_fetcher.hpp"

#include <nlohmann/json.hpp>
#include <utility>

#include "http/session.hpp"
#include "sublimo/errors.hpp"
#include "youtube/player.hpp"
#include "youtube/playlist_page.hpp"
#include "youtube/watch_page.hpp"

namespace sublimo::detail {

using nlohmann::json;

TranscriptListFetcher::TranscriptListFetcher(
    std::shared_ptr<HttpSession> http_client)
    : _http_client(std::move(http_client)) {}

TranscriptList TranscriptListFetcher::fetch(const std::string& video_id) const {
  const std::string html = _fetch_video_html(video_id);
  const auto player = std::make_shared<PlayerCaptions>(_http_client, video_id,
                                                       innertube_api_key(html));
  const std::string title = extract_video_title(html);
  try {
    return TranscriptList::build(_http_client, video_id,
                                 _extract_captions_json(html, video_id), player,
                                 title);
  } catch (const TranscriptsDisabled&) {
    // The player service may list tracks that the page leaves out; when it
    // gives nothing usable, the page's own answer stands.
    std::optional<TranscriptList> list =
        _fetch_player_transcript_list(video_id, player, title);
    if (!list) throw;
    return std::move(*list);
  }
}

Playlist TranscriptListFetcher::fetch_playlist(
    const std::string& playlist_id) const {
  return detail::fetch_playlist(*_http_client, playlist_id);
}

std::optional<TranscriptList>
TranscriptListFetcher::_fetch_player_transcript_list(
    const std::string& video_id, const std::shared_ptr<PlayerCaptions>& player,
    const std::string& page_title) const {
  try {
    const PlayerAnswer& answer = player->answer();
    if (!answer.refusal.empty() || !answer.captions) return std::nullopt;
    TranscriptList list =
        TranscriptList::build(_http_client, video_id, *answer.captions, player,
                              answer.title.empty() ? page_title : answer.title);
    // An empty list explains nothing that the page's answer does not.
    if (list.begin() == list.end()) return std::nullopt;
    return list;
  } catch (const TransportError&) {
  } catch (const json::exception&) {
  }
  return std::nullopt;
}

std::string TranscriptListFetcher::_fetch_video_html(
    const std::string& video_id) const {
  return fetch_video_html(*_http_client, video_id);
}

std::string TranscriptListFetcher::_fetch_html(
    const std::string& video_id) const {
  return fetch_html(*_http_client, video_id);
}

void TranscriptListFetcher::_create_consent_cookie(
    const std::string& html, const std::string& video_id) const {
  create_consent_cookie(*_http_client, html, video_id);
}

json TranscriptListFetcher::_extract_captions_json(
    const std::string& html, const std::string& video_id) const {
  return extract_captions_json(html, video_id);
}

}  // namespace sublimo::detail
