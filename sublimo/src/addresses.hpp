// The addresses that failure messages quote: a video's watch page, a
// playlist's page, and this project's issue tracker and cookie help. They
// sit below both the failures' messages and the video service's readers,
// which request the same pages, so that neither reaches up for them.
#pragma once

#include <string>
#include <string_view>

#include "text/template.hpp"

namespace sublimo::detail {

// The watch page of a video; {video_id} is filled with the id unchanged.
inline constexpr std::string_view WATCH_URL =
    "https://www.youtube.com/watch?v={video_id}";

// The page of a playlist; {playlist_id} is filled with the id unchanged.
inline constexpr std::string_view PLAYLIST_URL =
    "https://www.youtube.com/playlist?list={playlist_id}";

// The watch page of `video_id`: WATCH_URL with the id placed unchanged.
inline std::string watch_url(std::string_view video_id) {
  return fill(WATCH_URL, {{"video_id", video_id}});
}

// The page of `playlist_id`: PLAYLIST_URL with the id placed unchanged.
inline std::string playlist_url(std::string_view playlist_id) {
  return fill(PLAYLIST_URL, {{"playlist_id", playlist_id}});
}

// Where users report retrieval problems, and the README section on cookie
// files.
inline constexpr std::string_view ISSUE_TRACKER_URL =
    "https://github.com/titulky/titulky/issues";
inline constexpr std::string_view COOKIE_HELP_URL =
    "https://github.com/titulky/titulky#cookie-files";

}  // namespace sublimo::detail
