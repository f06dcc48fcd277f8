// Client: what a run of many calls shares. One HTTP session (its pooled
// connection, its cookies, the consent interstitial passed once), the
// proxies, the cookie file read once and the markup setting serve every
// call made through it, so that a caller who fetches many videos' captions
// opens one connection, not one a video. The static functions of Sublimo
// are each a call through a client made for that call.
//
// A client is used by one thread at a time: its calls, and the fetches of
// the transcripts it lists (they share its session), are not synchronised.
// Two threads take two clients.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <tsl/ordered_map.h>

#include "sublimo/playlist.hpp"
#include "sublimo/transcripts.hpp"
#include "sublimo/types.hpp"

namespace sublimo {

// Every member has its default, so that a caller names only what it sets:
// Client({.cookies = "cookies.txt"}).
struct ClientSettings {
  // URL scheme ("http", "https") to proxy address; none: direct.
  std::optional<Proxies> proxies = std::nullopt;
  // A Netscape cookie file, read with the client's first call; its
  // failures (CookiePathInvalid, CookiesInvalid) name that call's video or
  // playlist, and a later call tries again. Empty or none: no file.
  std::optional<std::string> cookies = std::nullopt;
  // Keeps the ten formatting tags in get_transcript(s)'s entries.
  bool preserve_formatting = false;
};

class Client {
 public:
  explicit Client(ClientSettings settings = {});
  // Drops the session's pooled connections; the transcripts listed through
  // the client still fetch, on a new connection with its cookies.
  ~Client();
  Client(Client&&) noexcept;
  Client& operator=(Client&&) noexcept;

  // The video's transcript catalogue. Failures: the CouldNotRetrieveTranscript
  // family, and those of sublimo/failures.hpp.
  TranscriptList list_transcripts(const std::string& video_id);

  // The entries of the first transcript in `languages` (default: "en").
  std::vector<TranscriptEntry> get_transcript(
      const std::string& video_id,
      const std::optional<LanguageCodes>& languages = std::nullopt);

  // get_transcript for each id in order; an id given twice keeps its first
  // place. With continue_after_error, a failing id is recorded (again for
  // each time it fails) and the rest go on; otherwise its failure ends the
  // call.
  std::pair<tsl::ordered_map<std::string, std::vector<TranscriptEntry>>,
            std::vector<std::string>>
  get_transcripts(const std::vector<std::string>& video_ids,
                  const std::optional<LanguageCodes>& languages = std::nullopt,
                  bool continue_after_error = false);

  // The videos of a playlist, in order, every page of them; a mix (an id
  // beginning with "RD") is PlaylistUnavailable before any request.
  Playlist list_playlist(const std::string& playlist_id);

  const ClientSettings& settings() const noexcept;

  // Drops the pooled connections now; cookies and proxies stay, and the
  // next request opens a new connection.
  void close();

 private:
  struct State;
  std::unique_ptr<State> _state;
};

}  // namespace sublimo
