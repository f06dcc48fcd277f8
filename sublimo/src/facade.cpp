// The facade: one HTTP session per listing call, cookies from a cookie file,
// the proxy map, and the single and batch fetches built on the listing.
#include "sublimo/facade.hpp"

#include <chrono>
#include <memory>

#include "http/cookie_file.hpp"
#include "http/session.hpp"
#include "sublimo/errors.hpp"
#include "transcript_list_fetcher.hpp"

namespace sublimo {

namespace detail {

// Loads the cookie file for the session's store; `video_id` serves only the
// failures' messages. CookiePathInvalid, CookiesInvalid, or the platform's
// failure for other read problems.
std::vector<Cookie> _load_cookies(const std::string& cookies,
                                  const std::string& video_id) {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  Cookies loaded;
  try {
    loaded = read_cookie_file(cookies, now);
  } catch (const CookieFileNotFound&) {
    throw CookiePathInvalid(video_id);
  } catch (const CookieFileFormatError&) {
    throw CookiePathInvalid(video_id);
  }
  // A file whose cookies have all expired ends up here.
  if (loaded.empty()) throw CookiesInvalid(video_id);
  return loaded;
}

}  // namespace detail

TranscriptList Sublimo::list_transcripts(
    const std::string& video_id, const std::optional<Proxies>& proxies,
    const std::optional<std::string>& cookies) {
  const auto http_client = std::make_shared<detail::HttpSession>();
  std::optional<TranscriptList> transcript_list;
  try {
    if (cookies && !cookies->empty()) {
      http_client->set_cookies(detail::_load_cookies(*cookies, video_id));
    }
    http_client->set_proxies(proxies.value_or(Proxies{}));
    transcript_list.emplace(
        detail::TranscriptListFetcher(http_client).fetch(video_id));
  } catch (...) {
    try {
      http_client->close();
    } catch (...) {
      // The failure that ended the listing is the one the caller needs;
      // a failed close on top of it adds nothing.
    }
    throw;
  }
  // The session stays usable, closed, by the returned transcripts.
  http_client->close();
  return std::move(*transcript_list);
}

std::vector<TranscriptEntry> Sublimo::get_transcript(
    const std::string& video_id, const std::optional<LanguageCodes>& languages,
    const std::optional<Proxies>& proxies,
    const std::optional<std::string>& cookies, bool preserve_formatting) {
  const TranscriptList transcript_list =
      list_transcripts(video_id, proxies, cookies);
  return transcript_list
      .find_transcript(languages.value_or(LanguageCodes::default_codes()))
      .fetch(preserve_formatting);
}

std::pair<tsl::ordered_map<std::string, std::vector<TranscriptEntry>>,
          std::vector<std::string>>
Sublimo::get_transcripts(const std::vector<std::string>& video_ids,
                         const std::optional<LanguageCodes>& languages,
                         bool continue_after_error,
                         const std::optional<Proxies>& proxies,
                         const std::optional<std::string>& cookies,
                         bool preserve_formatting) {
  tsl::ordered_map<std::string, std::vector<TranscriptEntry>> data;
  std::vector<std::string> unretrievable_videos;
  for (const std::string& video_id : video_ids) {
    try {
      // An id stored again keeps its first position.
      data.insert_or_assign(
          video_id, get_transcript(video_id, languages, proxies, cookies,
                                   preserve_formatting));
    } catch (...) {
      if (!continue_after_error) throw;
      unretrievable_videos.push_back(video_id);
    }
  }
  return {std::move(data), std::move(unretrievable_videos)};
}

}  // namespace sublimo
