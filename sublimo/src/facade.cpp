// The facade: each call through a client made for it, closed when the call
// returns, so that nothing is kept between calls. A listed catalogue's
// transcripts fetch later on a new connection, with the listing's cookies
// and proxies; the batch fetches each video as get_transcript does.
#include "sublimo/facade.hpp"

#include <utility>

#include "sublimo/client.hpp"

namespace sublimo {

namespace {

Client client_for_call(const std::optional<Proxies>& proxies,
                       const std::optional<std::string>& cookies) {
  return Client(ClientSettings{proxies, cookies});
}

}  // namespace

TranscriptList Sublimo::list_transcripts(
    const std::string& video_id, const std::optional<Proxies>& proxies,
    const std::optional<std::string>& cookies) {
  return client_for_call(proxies, cookies).list_transcripts(video_id);
}

Playlist Sublimo::list_playlist(const std::string& playlist_id,
                                const std::optional<Proxies>& proxies,
                                const std::optional<std::string>& cookies) {
  return client_for_call(proxies, cookies).list_playlist(playlist_id);
}

std::vector<TranscriptEntry> Sublimo::get_transcript(
    const std::string& video_id, const std::optional<LanguageCodes>& languages,
    const std::optional<Proxies>& proxies,
    const std::optional<std::string>& cookies, bool preserve_formatting) {
  // The listing's client is closed before the document is fetched.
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
