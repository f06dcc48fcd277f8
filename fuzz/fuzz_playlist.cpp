// What comes from the service on the playlist road: a playlist's page (the
// bytes before the first NUL) and an answer of the browse service (the
// bytes after it; the whole input when there is no NUL). Reading either
// may fail only with a member of the failure family or a failure of the
// JSON model; what it gives prints as valid UTF-8, and its token and the
// page's client version make a request body that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sublimo/errors.hpp"
#include "sublimo/playlist.hpp"
#include "textfs/utf8.hpp"
#include "youtube/playlist_page.hpp"

namespace {

const std::string PLAYLIST_ID = "PLabc";

void check(bool condition) {
  if (!condition) std::abort();
}

void check_videos(const std::vector<sublimo::PlaylistVideo>& videos,
                  std::size_t before) {
  for (std::size_t i = before; i < videos.size(); ++i) {
    check(textfs::is_valid_utf8(videos[i].str()));
  }
}

// The body of the next request holds the version and the token as read.
void check_request(const std::string& version,
                   const std::optional<std::string>& token) {
  if (!token) return;
  check(!token->empty());
  const nlohmann::json body = nlohmann::json::parse(
      sublimo::detail::continuation_request_body(version, *token));
  check(body["continuation"] == *token);
  check(body["context"]["client"]["clientVersion"] == version);
}

void read_page(std::string_view bytes) {
  const std::string page = textfs::to_valid_utf8(bytes);
  const std::string version = sublimo::detail::innertube_client_version(page);
  check(!version.empty() && version.find('"') == std::string::npos);
  try {
    const sublimo::detail::PlaylistPage read =
        sublimo::detail::read_playlist_page(page, PLAYLIST_ID);
    check(read.client_version == version);
    check(textfs::is_valid_utf8(read.title));
    check_videos(read.videos, 0);
    check_request(read.client_version, read.continuation);
  } catch (const sublimo::CouldNotRetrieveTranscript& failure) {
    check(failure.video_id() == PLAYLIST_ID);
  } catch (const nlohmann::json::exception&) {
  }
}

void read_answer(std::string_view bytes) {
  // Some videos before, as from the page: the answer's entries without a
  // number count on from them.
  std::vector<sublimo::PlaylistVideo> videos(3);
  try {
    const std::optional<std::string> token =
        sublimo::detail::read_continuation_answer(bytes, videos);
    check_videos(videos, 3);
    for (std::size_t i = 3; i < videos.size(); ++i) {
      check(videos[i].position > 0);
    }
    check_request("2.20261201.01.00", token);
  } catch (const nlohmann::json::exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  read_page(input.substr(0, nul));
  read_answer(nul == std::string_view::npos ? input : input.substr(nul + 1));
  return 0;
}
