// The client: one session for all its calls, the cookie file loaded into
// it with the first call, and the JSON reader's failures turned into the
// library's own public type on the way out.
#include "sublimo/client.hpp"

#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include "http/cookie_file.hpp"
#include "http/session.hpp"
#include "sublimo/errors.hpp"
#include "sublimo/failures.hpp"
#include "transcript_list_fetcher.hpp"

namespace sublimo {

namespace {

using Subject = CouldNotRetrieveTranscript::Subject;

// The cookie file `cookies` for a session's store; `id` (a video's or a
// playlist's) serves only the failures' messages. CookiePathInvalid,
// CookiesInvalid, or the platform's failure for other read problems.
std::vector<detail::Cookie> load_cookies(const std::string& cookies,
                                         const std::string& id,
                                         Subject subject) {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  detail::Cookies loaded;
  try {
    loaded = detail::read_cookie_file(cookies, now);
  } catch (const detail::CookieFileNotFound&) {
    throw CookiePathInvalid(id, subject);
  } catch (const detail::CookieFileFormatError&) {
    throw CookiePathInvalid(id, subject);
  }
  // A file whose cookies have all expired ends up here.
  if (loaded.empty()) throw CookiesInvalid(id, subject);
  return loaded;
}

// Runs `listing`, with the JSON reader's failures (thrown deep in the
// page readers) given as JsonError with the same text.
template <typename Listing>
auto readable(Listing listing) {
  try {
    return listing();
  } catch (const nlohmann::json::exception& failure) {
    throw JsonError(failure.what());
  }
}

}  // namespace

struct Client::State {
  explicit State(ClientSettings given)
      : settings(std::move(given)),
        session(std::make_shared<detail::HttpSession>()) {
    session->set_proxies(settings.proxies.value_or(Proxies{}));
  }

  // The fetcher on the session, once the cookie file is in it.
  detail::TranscriptListFetcher fetcher(const std::string& id,
                                        Subject subject) {
    if (!cookies_loaded && settings.cookies && !settings.cookies->empty()) {
      session->set_cookies(load_cookies(*settings.cookies, id, subject));
    }
    cookies_loaded = true;
    return detail::TranscriptListFetcher(session);
  }

  ClientSettings settings;
  std::shared_ptr<detail::HttpSession> session;
  bool cookies_loaded = false;
};

Client::Client(ClientSettings settings)
    : _state(std::make_unique<State>(std::move(settings))) {}

Client::~Client() {
  if (!_state) return;
  try {
    _state->session->close();
  } catch (...) {
    // Nothing is left to report it to; the connections go with the
    // session once its transcripts are gone.
  }
}

Client::Client(Client&&) noexcept = default;
Client& Client::operator=(Client&&) noexcept = default;

TranscriptList Client::list_transcripts(const std::string& video_id) {
  return readable([&] {
    return _state->fetcher(video_id, Subject::video).fetch(video_id);
  });
}

std::vector<TranscriptEntry> Client::get_transcript(
    const std::string& video_id,
    const std::optional<LanguageCodes>& languages) {
  return list_transcripts(video_id)
      .find_transcript(languages.value_or(LanguageCodes::default_codes()))
      .fetch(_state->settings.preserve_formatting);
}

std::pair<tsl::ordered_map<std::string, std::vector<TranscriptEntry>>,
          std::vector<std::string>>
Client::get_transcripts(const std::vector<std::string>& video_ids,
                        const std::optional<LanguageCodes>& languages,
                        bool continue_after_error) {
  tsl::ordered_map<std::string, std::vector<TranscriptEntry>> data;
  std::vector<std::string> unretrievable_videos;
  for (const std::string& video_id : video_ids) {
    try {
      // An id stored again keeps its first position.
      data.insert_or_assign(video_id, get_transcript(video_id, languages));
    } catch (...) {
      if (!continue_after_error) throw;
      unretrievable_videos.push_back(video_id);
    }
  }
  return {std::move(data), std::move(unretrievable_videos)};
}

Playlist Client::list_playlist(const std::string& playlist_id) {
  return readable([&] {
    return _state->fetcher(playlist_id, Subject::playlist)
        .fetch_playlist(playlist_id);
  });
}

const ClientSettings& Client::settings() const noexcept {
  return _state->settings;
}

void Client::close() { _state->session->close(); }

}  // namespace sublimo
