// The service settings: the video service's addresses and client settings
// that only its readers use. Constant for the whole program. The pages that
// failure messages also quote (watch page, playlist page) are in
// addresses.hpp, below the failures.
#pragma once

#include <string_view>

namespace sublimo::detail {

// The player service, which also lists a video's caption tracks. Its track
// addresses serve documents that the watch page's addresses withhold from
// programs. The page's API key, when it has one, is added as "&key=".
inline constexpr std::string_view PLAYER_URL =
    "https://www.youtube.com/youtubei/v1/player?prettyPrint=false";

// The client the player service is asked as. Reports of 2025 name 20.10.38,
// those of 2026 19.29.37 as working; the later report wins.
inline constexpr std::string_view PLAYER_CLIENT_NAME = "ANDROID";
inline constexpr std::string_view PLAYER_CLIENT_VERSION = "19.29.37";

// The browse service, which gives the further pages of a playlist longer
// than its page shows (100 videos), one continuation token at a time.
inline constexpr std::string_view BROWSE_URL =
    "https://www.youtube.com/youtubei/v1/browse?prettyPrint=false";

// The client the browse service is asked as: the web client whose page
// gave the token. Its version is the page's own (its ytcfg); this one, in
// the web client's form 2.YYYYMMDD.NN.NN, serves only a page that names
// none.
inline constexpr std::string_view BROWSE_CLIENT_NAME = "WEB";
inline constexpr std::string_view BROWSE_CLIENT_VERSION = "2.20260101.00.00";

// The consent form's address; its presence in a page marks the consent
// interstitial.
inline constexpr std::string_view CONSENT_FORM_ACTION =
    "https://consent.youtube.com/s";

// The domain of the consent cookie; it covers the host of WATCH_URL.
inline constexpr std::string_view CONSENT_COOKIE_DOMAIN = ".youtube.com";

}  // namespace sublimo::detail
