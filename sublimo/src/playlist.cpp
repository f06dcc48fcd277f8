// The text forms of a playlist and its entries.
#include "sublimo/playlist.hpp"

namespace sublimo {

// Gives "position. id ("title")", with "[UNPLAYABLE]" appended right after the parenthesis and no
// space between; e.g. position 3, id abc, title Intro gives 3. abc ("Intro").
std::string PlaylistVideo::str() const {
  std::string text =
      std::to_string(position) + ". " + video_id + " (\"" + title + "\")";
  if (!is_playable) text += "[UNPLAYABLE]";
  return text;
}

std::string Playlist::str() const {
  std::string text = "Playlist " + playlist_id + " (\"" + title + "\"), " +
                     std::to_string(videos.size()) +
                     (videos.size() == 1 ? " video" : " videos");
  // An empty playlist ends at its count with no colon, e.g. Playlist P ("T"), 0 videos.
  if (videos.empty()) return text;
  text += ':';
  for (const PlaylistVideo& video : videos) {
    // Each video goes on its own line, so the text holds no trailing line break.
    text += "\n - ";
    text += video.str();
  }
  return text;
}

std::ostream& operator<<(std::ostream& out, const PlaylistVideo& video) {
  return out << video.str();
}

std::ostream& operator<<(std::ostream& out, const Playlist& playlist) {
  return out << playlist.str();
}

}  // namespace sublimo
