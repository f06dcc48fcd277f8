// The videos of a YouTube playlist, as Sublimo::list_playlist reads them
// from the playlist's page: plain records, in the playlist's order, with
// text forms for printing.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace sublimo {

// One entry of a playlist.
struct PlaylistVideo {
  std::string video_id;
  std::string title;
  std::size_t position = 0;  // 1-based, as YouTube numbers it
  // False for an entry YouTube will not play (deleted, private, blocked):
  // such a video has no transcripts to fetch.
  bool is_playable = true;

  // 3. Ab3_De6-Gh9 ("Dnešní díl"), and [UNPLAYABLE] after one that will
  // not play.
  std::string str() const;

  friend bool operator==(const PlaylistVideo&, const PlaylistVideo&) = default;
};

struct Playlist {
  std::string playlist_id;
  std::string title;                  // empty when the page names none
  std::vector<PlaylistVideo> videos;  // in order

  // Playlist PL… ("Přednášky"), 2 videos:, then " - " and each video's
  // text form on a line of its own.
  std::string str() const;

  friend bool operator==(const Playlist&, const Playlist&) = default;
};

std::ostream& operator<<(std::ostream& out, const PlaylistVideo& video);
std::ostream& operator<<(std::ostream& out, const Playlist& playlist);

}  // namespace sublimo
