// Video and playlist ids out of typed addresses.
#include "front_end/address.hpp"

#include <algorithm>

namespace front_end {

namespace {

constexpr std::size_t VIDEO_ID_LENGTH = 11;
constexpr std::size_t MIN_PLAYLIST_ID_LENGTH = 2;
constexpr std::size_t MAX_PLAYLIST_ID_LENGTH = 64;

bool is_id_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z') || c == '_' || c == '-';
}

}  // namespace

bool is_video_id(std::string_view text) {
  return text.size() == VIDEO_ID_LENGTH &&
         std::all_of(text.begin(), text.end(), is_id_character);
}

// A direct scan, equivalent to searching "(?:v=|\/)([0-9A-Za-z_-]{11}).*":
// at each position only one alternative can apply ("v" and "/" differ), the
// trailing ".*" always matches (it may match nothing), so the first match is
// at the leftmost position where "v=" or "/" is followed by 11 id
// characters. Id characters are ASCII, so bytes of multi-byte UTF-8
// sequences never count as one, exactly as in the pattern.
std::optional<std::string> extract_video_id(std::string_view video_url) {
  for (std::size_t i = 0; i < video_url.size(); ++i) {
    std::size_t id_begin = 0;
    if (video_url[i] == '/') {
      id_begin = i + 1;
    } else if (video_url.substr(i).starts_with("v=")) {
      id_begin = i + 2;
    } else {
      continue;
    }
    if (video_url.size() - id_begin < VIDEO_ID_LENGTH) {
      // Later positions leave even fewer characters.
      return std::nullopt;
    }
    const std::string_view id = video_url.substr(id_begin, VIDEO_ID_LENGTH);
    if (is_video_id(id)) return std::string(id);
  }
  return std::nullopt;
}

// "list=" counts only as a query parameter's name: after "?" or "&", so
// that "playlist=" or "blacklist=" never does.
std::optional<std::string> extract_playlist_id(std::string_view address) {
  constexpr std::string_view key = "list=";
  for (std::size_t at = address.find(key); at != std::string_view::npos;
       at = address.find(key, at + 1)) {
    if (at == 0 || (address[at - 1] != '?' && address[at - 1] != '&')) {
      continue;
    }
    const std::size_t begin = at + key.size();
    std::size_t end = begin;
    while (end < address.size() && is_id_character(address[end])) ++end;
    const std::size_t length = end - begin;
    const bool ended =
        end == address.size() || address[end] == '&' || address[end] == '#';
    if (ended && length >= MIN_PLAYLIST_ID_LENGTH &&
        length <= MAX_PLAYLIST_ID_LENGTH) {
      return std::string(address.substr(begin, length));
    }
  }
  return std::nullopt;
}

Address read_address(std::string_view address) {
  return {extract_video_id(address), extract_playlist_id(address)};
}

}  // namespace front_end
