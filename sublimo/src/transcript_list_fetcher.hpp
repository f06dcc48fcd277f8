// TranscriptListFetcher: a video id becomes its transcript catalogue. It
// reads the watch page (youtube/watch_page.hpp) and builds the catalogue
// from the page's caption-track description; for a page whose captions are
// disabled it asks the player service before giving up. On the same
// session it also lists a playlist's videos (youtube/playlist_page.hpp).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "sublimo/errors.hpp"
#include "sublimo/playlist.hpp"
#include "sublimo/transcripts.hpp"

namespace sublimo::detail {

class HttpSession;
class PlayerCaptions;

class TranscriptListFetcher {
 public:
  explicit TranscriptListFetcher(std::shared_ptr<HttpSession> http_client);

  TranscriptList fetch(const std::string& video_id) const;

  // The videos of the playlist `playlist_id`, every page of them.
  Playlist fetch_playlist(const std::string& playlist_id) const;

  // The steps of fetch, in the order it takes them; package-internal, open
  // to the package's tests and benchmarks.
  std::string _fetch_video_html(const std::string& video_id) const;
  std::string _fetch_html(const std::string& video_id) const;
  void _create_consent_cookie(const std::string& html,
                              const std::string& video_id) const;
  nlohmann::json _extract_captions_json(const std::string& html,
                                        const std::string& video_id) const;
  // The catalogue from the player service's tracks; none when the service
  // gives nothing usable (an error status or a transport failure, not
  // playable, no tracks, a malformed answer). Its title is the answer's,
  // or `page_title` when the answer has none.
  std::optional<TranscriptList> _fetch_player_transcript_list(
      const std::string& video_id,
      const std::shared_ptr<PlayerCaptions>& player,
      const std::string& page_title = {}) const;

 private:
  std::shared_ptr<HttpSession> _http_client;
};

}  // namespace sublimo::detail
