// The video service of the program: YouTube through the sublimo package,
// and lanes that keep one session for many videos.
#include <utility>

#include "front_end/youtube_service.hpp"
#include "http/session.hpp"
#include "transcript_list_fetcher.hpp"

namespace front_end {

namespace {

// One thread's run of many videos over one session: the connection stays
// open from one video to the next, and the consent interstitial is passed
// once. The cookie file is read with the first video, so that its
// failures name a video as the facade's do.
class YouTubeLane final : public CaptionService {
 public:
  explicit YouTubeLane(ServiceOptions options)
      : _options(std::move(options)),
        _session(std::make_shared<sublimo::detail::HttpSession>()) {
    _session->set_proxies(_options.proxies.value_or(sublimo::Proxies{}));
  }

  sublimo::TranscriptList list_transcripts(
      const std::string& video_id) override {
    if (!_cookies_loaded && _options.cookies && !_options.cookies->empty()) {
      _session->set_cookies(
          sublimo::detail::_load_cookies(*_options.cookies, video_id));
    }
    _cookies_loaded = true;
    return sublimo::detail::TranscriptListFetcher(_session).fetch(video_id);
  }

  std::vector<sublimo::TranscriptEntry> fetch(
      const sublimo::Transcript& transcript) override {
    return transcript.fetch(_options.preserve_formatting);
  }

  sublimo::Playlist list_playlist(const std::string& playlist_id) override {
    return sublimo::Sublimo::list_playlist(playlist_id, _options.proxies,
                                           _options.cookies);
  }

  std::shared_ptr<CaptionService> lane() override {
    return std::make_shared<YouTubeLane>(_options);
  }

 private:
  ServiceOptions _options;
  std::shared_ptr<sublimo::detail::HttpSession> _session;
  bool _cookies_loaded = false;
};

}  // namespace

YouTubeService::YouTubeService(ServiceOptions options)
    : _options(std::move(options)) {}

sublimo::TranscriptList YouTubeService::list_transcripts(
    const std::string& video_id) {
  return sublimo::Sublimo::list_transcripts(video_id, _options.proxies,
                                            _options.cookies);
}

std::vector<sublimo::TranscriptEntry> YouTubeService::fetch(
    const sublimo::Transcript& transcript) {
  return transcript.fetch(_options.preserve_formatting);
}

sublimo::Playlist YouTubeService::list_playlist(
    const std::string& playlist_id) {
  return sublimo::Sublimo::list_playlist(playlist_id, _options.proxies,
                                         _options.cookies);
}

std::shared_ptr<CaptionService> YouTubeService::lane() {
  return std::make_shared<YouTubeLane>(_options);
}

}  // namespace front_end
