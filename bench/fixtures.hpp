// Realistic inputs for the benchmarks: a watch page of about 1.5 MB with
// the caption-track description in the middle of its player response, the
// timed-text document of a three-hour video, and a playlist's page of about
// 1 MB with its first 100 videos and the browse service's answer with 100
// more.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// The caption-track description the page embeds: a Czech manual track, an
// English generated one, and the usual hundred-odd translation languages.
std::string captions_json(const std::string& video_id);

// A watch page of about `size` bytes: markup with a character reference
// every ~100 bytes, script text, and the player response with the captions.
std::string watch_page(const std::string& video_id,
                       std::size_t size = 1'500'000);

// A timed-text document of `entries` caption lines spread over three hours,
// with the escapes the service writes (&amp;#39; and the like).
std::string timed_text_document(int entries = 6000);

// A playlist's page of about `size` bytes: markup, the configuration, and
// ytInitialData with 100 entries written as the service writes them
// (thumbnails, endpoints, menus), ending in a continuation token.
std::string playlist_page(std::size_t size = 1'000'000);

// An answer of the browse service with entries 101 to 200.
std::string continuation_answer();

}  // namespace bench
