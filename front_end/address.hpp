// What a typed address points to: one video, a playlist, or both (a video
// opened from a playlist). Plain text rules; nothing is requested.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace front_end {

// The 11-character video id in `video_url`, or none: the first match of
// "(?:v=|\/)([0-9A-Za-z_-]{11}).*" searched in the address as typed.
std::optional<std::string> extract_video_id(std::string_view video_url);

// True when `text` is a video id by itself: 11 of the characters YouTube
// uses in ids (0-9 A-Z a-z _ -).
bool is_video_id(std::string_view text);

// The playlist id of a "list=" query parameter in `address` (a watch
// address, a playlist address, a youtu.be address with "?list="): 2 to 64
// of the characters YouTube uses in ids (0-9 A-Z a-z _ -), ended by "&",
// "#" or the end of the address. None otherwise.
std::optional<std::string> extract_playlist_id(std::string_view address);

// Both ids of an address.
struct Address {
  std::optional<std::string> video_id;
  std::optional<std::string> playlist_id;

  // A playlist and no video ("…/playlist?list=…"): the address means the
  // whole list.
  bool is_playlist() const { return playlist_id && !video_id; }
};

Address read_address(std::string_view address);

}  // namespace front_end
