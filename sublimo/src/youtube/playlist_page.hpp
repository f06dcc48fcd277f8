// The playlist reader: a playlist's page past the consent interstitial, its
// title and first videos cut out of the page's ytInitialData, and the
// further videos of a longer list from the browse service, one
// continuation token at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/session.hpp"
#include "sublimo/playlist.hpp"

namespace sublimo::detail {

// The most pages read for one playlist, its own page included: at 100
// videos a page, twice YouTube's limit of 5,000 videos. Answers that keep
// sending new tokens end here, with the videos read so far.
inline constexpr std::size_t MAX_PLAYLIST_PAGES = 100;

// What the playlist's page gives.
struct PlaylistPage {
  std::string title;
  std::vector<PlaylistVideo> videos;
  std::optional<std::string> continuation;  // the next page's token
  std::string client_version;  // to ask the browse service for that page
};

// Reads the playlist's page, as sent (a script's JSON is not decoded of
// character references, as a browser does not decode it). Throws
// PlaylistUnavailable when the page shows YouTube's error instead of a
// list, TooManyRequests for the captcha page; a page without ytInitialData,
// or whose ytInitialData does not read or lacks the playlist, gives the
// JSON reader's or the JSON model's failure.
PlaylistPage read_playlist_page(std::string_view page,
                                const std::string& playlist_id);

// Reads an answer of the browse service: appends its videos to `videos`
// and gives the token of the next page, none at the end. Text that is not
// one JSON object of the answer's form throws the JSON model's failures.
std::optional<std::string> read_continuation_answer(
    std::string_view answer, std::vector<PlaylistVideo>& videos);

// The web client version of the page's configuration
// ("INNERTUBE_CLIENT_VERSION", else "INNERTUBE_CONTEXT_CLIENT_VERSION");
// BROWSE_CLIENT_VERSION when the page names none that reads as a version.
std::string innertube_client_version(std::string_view page);

// The body of the browse service's request for the page of `token`.
std::string continuation_request_body(std::string_view client_version,
                                      std::string_view token);

// The whole playlist, on `http_client`: its page (past the consent
// interstitial), then a POST to the browse service for each further page,
// until no token is left, a token comes again, or MAX_PLAYLIST_PAGES pages
// are read. A mix (an id beginning with "RD") is PlaylistUnavailable before
// any request. Failures concern the playlist: YouTubeRequestFailed for an
// error status of any request, FailedToCreateConsentCookie, and those of
// read_playlist_page and read_continuation_answer; transport failures pass
// up unwrapped.
Playlist fetch_playlist(HttpSession& http_client,
                        const std::string& playlist_id);

}  // namespace sublimo::detail
