// Sublimo: the entry point of the retrieval package. Every operation opens
// an HTTP session of its own (a Client made for the call); nothing is kept
// between calls. A run of many calls keeps one Client (sublimo/client.hpp).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <tsl/ordered_map.h>

#include "sublimo/playlist.hpp"
#include "sublimo/transcripts.hpp"
#include "sublimo/types.hpp"

namespace sublimo {

class Sublimo {
 public:
  Sublimo() = delete;

  static TranscriptList list_transcripts(
      const std::string& video_id,
      const std::optional<Proxies>& proxies = std::nullopt,
      const std::optional<std::string>& cookies = std::nullopt);

  static std::vector<TranscriptEntry> get_transcript(
      const std::string& video_id,
      const std::optional<LanguageCodes>& languages = std::nullopt,
      const std::optional<Proxies>& proxies = std::nullopt,
      const std::optional<std::string>& cookies = std::nullopt,
      bool preserve_formatting = false);

  static std::pair<tsl::ordered_map<std::string, std::vector<TranscriptEntry>>,
                   std::vector<std::string>>
  get_transcripts(const std::vector<std::string>& video_ids,
                  const std::optional<LanguageCodes>& languages = std::nullopt,
                  bool continue_after_error = false,
                  const std::optional<Proxies>& proxies = std::nullopt,
                  const std::optional<std::string>& cookies = std::nullopt,
                  bool preserve_formatting = false);

  // The videos of a playlist, in order, from its page and, for a list
  // longer than the page shows, the further pages. Its failures hold the
  // playlist's id and name its page; a mix (an id beginning with "RD") is
  // PlaylistUnavailable before any request.
  static Playlist list_playlist(
      const std::string& playlist_id,
      const std::optional<Proxies>& proxies = std::nullopt,
      const std::optional<std::string>& cookies = std::nullopt);
};

}  // namespace sublimo
