// The video service of the programs: YouTube through the sublimo package.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "front_end/work.hpp"
#include "sublimo/sublimo.hpp"

namespace front_end {

// How the program reaches YouTube: the command line's cookie file, proxies
// and markup; the windows use the defaults.
struct ServiceOptions {
  std::optional<sublimo::Proxies> proxies;
  std::optional<std::string> cookies;
  bool preserve_formatting = false;
};

// YouTube through the sublimo package. Each listing opens a session of its
// own; a lane keeps one sublimo::Client (and its connection, and the
// consent cookie once given) for all the videos it fetches.
class YouTubeService final : public CaptionService {
 public:
  explicit YouTubeService(ServiceOptions options = {});
  sublimo::TranscriptList list_transcripts(
      const std::string& video_id) override;
  std::vector<sublimo::TranscriptEntry> fetch(
      const sublimo::Transcript& transcript) override;
  sublimo::Playlist list_playlist(const std::string& playlist_id) override;
  std::shared_ptr<CaptionService> lane() override;

 private:
  ServiceOptions _options;
};

}  // namespace front_end
