// The watch-page reader: a video id becomes its transcript catalogue. It
// reads the watch page (passing the consent interstitial), cuts the
// caption-track description out of it and decides which failure follows
// when a page has none.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace sublimo {
class TranscriptList;
}

namespace sublimo::detail {

class HttpSession;

class TranscriptListFetcher {
 public:
  explicit TranscriptListFetcher(std::shared_ptr<HttpSession> http_client);

  TranscriptList fetch(const std::string& video_id) const;

  // The steps of fetch, in the order it takes them; package-internal, open
  // to the package's tests and benchmarks.
  std::string _fetch_video_html(const std::string& video_id) const;
  std::string _fetch_html(const std::string& video_id) const;
  void _create_consent_cookie(const std::string& html,
                              const std::string& video_id) const;
  nlohmann::json _extract_captions_json(const std::string& html,
                                        const std::string& video_id) const;

 private:
  std::shared_ptr<HttpSession> _http_client;
};

}  // namespace sublimo::detail
