// The video service of the program: YouTube through the sublimo package,
// and lanes that keep one client for many videos.
#include <utility>

#include "front_end/youtube_service.hpp"

namespace front_end {

namespace {

// One thread's run of many videos through one client: the connection
// stays open from one video to the next, and the consent interstitial is
// passed once. The client reads the cookie file with the first video, so
// that its failures name a video as the facade's do.
class YouTubeLane final : public CaptionService {
 public:
  explicit YouTubeLane(ServiceOptions options)
      : _options(std::move(options)),
        _client(sublimo::ClientSettings{_options.proxies, _options.cookies,
                                        _options.preserve_formatting}) {}

  sublimo::TranscriptList list_transcripts(
      const std::string& video_id) override {
    return _client.list_transcripts(video_id);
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
  sublimo::Client _client;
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
