// The service settings: addresses of the video service and of this project
// that the retrieval package uses and quotes. Constant for the whole program.
#pragma once

#include <string>
#include <string_view>

#include "text/template.hpp"

namespace sublimo::detail {

// The watch page of a video; {video_id} is filled with the id unchanged.
inline constexpr std::string_view WATCH_URL =
    "https://www.youtube.com/watch?v={video_id}";

// The watch page of `video_id`: WATCH_URL with the id placed unchanged.
inline std::string watch_url(std::string_view video_id) {
  return fill(WATCH_URL, {{"video_id", video_id}});
}

// The player service, which also lists a video's caption tracks. Its track
// addresses serve documents that the watch page's addresses withhold from
// programs. The page's API key, when it has one, is added as "&key=".
inline constexpr std::string_view PLAYER_URL =
    "https://www.youtube.com/youtubei/v1/player?prettyPrint=false";

// The client the player service is asked as. Reports of 2025 name 20.10.38,
// those of 2026 19.29.37 as working; the later report wins.
inline constexpr std::string_view PLAYER_CLIENT_NAME = "ANDROID";
inline constexpr std::string_view PLAYER_CLIENT_VERSION = "19.29.37";

// The consent form's address; its presence in a page marks the consent
// interstitial.
inline constexpr std::string_view CONSENT_FORM_ACTION =
    "https://consent.youtube.com/s";

// The domain of the consent cookie; it covers the host of WATCH_URL.
inline constexpr std::string_view CONSENT_COOKIE_DOMAIN = ".youtube.com";

// Where users report retrieval problems, and the README section on cookie
// files; both are quoted in failure messages.
inline constexpr std::string_view ISSUE_TRACKER_URL =
    "https://github.com/titulky/titulky/issues";
inline constexpr std::string_view COOKIE_HELP_URL =
    "https://github.com/titulky/titulky#cookie-files";

}  // namespace sublimo::detail
