// The facade: one HTTP session per listing call, cookies from a cookie file,
// the proxy map, and the single and batch fetches built on the listing; a
// playlist's listing on a session of its own in the same way.
#include "sublimo/facade.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "http/cookie_file.hpp"
#include "http/session.hpp"
#include "sublimo/errors.hpp"
#include "transcript_list_fetcher.hpp"

namespace sublimo {

namespace detail {

std::vector<Cookie> _load_cookies(const std::string& cookies,
                                  const std::string& id,
                                  CouldNotRetrieveTranscript::Subject subject) {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  Cookies loaded;
  try {
    loaded = read_cookie_file(cookies, now);
  } catch (const CookieFileNotFound&) {
    throw CookiePathInvalid(id, subject);
  } catch (const CookieFileFormatError&) {
    throw CookiePathInvalid(id, subject);
  }
  // A file whose cookies have all expired ends up here.
  if (loaded.empty()) throw CookiesInvalid(id, subject);
  return loaded;
}

namespace {

// Runs `listing` with a fetcher on a new session that holds the cookie
// file's cookies and the proxies, and closes the session on every path.
// `id` and `subject` serve the cookie file's failures.
template <typename Listing>
auto with_session(const std::string& id,
                  CouldNotRetrieveTranscript::Subject subject,
                  const std::optional<Proxies>& proxies,
                  const std::optional<std::string>& cookies, Listing listing) {
  const auto http_client = std::make_shared<HttpSession>();
  std::optional<decltype(listing(std::declval<TranscriptListFetcher&>()))>
      result;
  try {
    if (cookies && !cookies->empty()) {
      http_client->set_cookies(_load_cookies(*cookies, id, subject));
    }
    http_client->set_proxies(proxies.value_or(Proxies{}));
    TranscriptListFetcher fetcher(http_client);
    result.emplace(listing(fetcher));
  } catch (...) {
    try {
      http_client->close();
    } catch (...) {
      // The failure that ended the listing is the one the caller needs;
      // a failed close on top of it adds nothing.
    }
    throw;
  }
  // A catalogue's transcripts keep using the session, closed.
  http_client->close();
  return std::move(*result);
}

}  // namespace

}  // namespace detail

TranscriptList Sublimo::list_transcripts(
    const std::string& video_id, const std::optional<Proxies>& proxies,
    const std::optional<std::string>& cookies) {
  return detail::with_session(
      video_id, CouldNotRetrieveTranscript::Subject::video, proxies, cookies,
      [&](const detail::TranscriptListFetcher& fetcher) {
        return fetcher.fetch(video_id);
      });
}

Playlist Sublimo::list_playlist(const std::string& playlist_id,
                                const std::optional<Proxies>& proxies,
                                const std::optional<std::string>& cookies) {
  return detail::with_session(
      playlist_id, CouldNotRetrieveTranscript::Subject::playlist, proxies,
      cookies, [&](const detail::TranscriptListFetcher& fetcher) {
        return fetcher.fetch_playlist(playlist_id);
      });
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
