// The player service: its request, the reading of its answer into the
// watch page's form of a caption-track description, and the documents of
// tracks whose watch-page address is withheld.
#include "youtube/player.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "sublimo/errors.hpp"
#include "text/quote.hpp"
#include "textfs/utf8.hpp"
#include "youtube/address.hpp"
#include "youtube/json.hpp"
#include "youtube/request.hpp"
#include "youtube/settings.hpp"

namespace sublimo::detail {

using textfs::trim_white_space;

using nlohmann::json;

namespace {

constexpr std::string_view API_KEY_START = R"("INNERTUBE_API_KEY":")";

// The string under `key`; none when absent or null.
std::optional<std::string> optional_string(const json& object,
                                           const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  return found->get<std::string>();
}

// A name written as runs gets the simpleText that joins their texts, so
// that the catalogue reads it as it reads the page's names.
void add_simple_text(json& name) {
  if (!name.is_object() || name.contains("simpleText")) return;
  const auto runs = name.find("runs");
  if (runs == name.end()) return;  // the build names the missing simpleText
  std::string text;
  for (const json& run : array_member(name, "runs")) {
    text += run.at("text").get<std::string>();
  }
  name["simpleText"] = std::move(text);
}

// The player's tracklist renderer in the page's form, taken out of
// `answer`; none without "captionTracks", as the page's reader would find
// none.
std::optional<json> page_form(json& answer) {
  const auto captions = answer.find("captions");
  if (captions == answer.end() || captions->is_null()) return std::nullopt;
  require_object(*captions);
  const auto renderer = captions->find("playerCaptionsTracklistRenderer");
  if (renderer == captions->end() || renderer->is_null()) return std::nullopt;
  // Moved, not copied: a copy recurses through every level.
  require_object(*renderer);
  json description = std::move(*renderer);
  if (!description.contains("captionTracks")) return std::nullopt;
  array_member(description, "captionTracks");
  for (json& track : description["captionTracks"]) {
    if (!track.is_object()) continue;  // the build fails on it
    const auto name = track.find("name");
    if (name != track.end()) add_simple_text(*name);
    const auto url = track.find("baseUrl");
    if (url != track.end() && url->is_string()) {
      *url = without_srv3(url->get_ref<const std::string&>());
    }
  }
  const auto languages = description.find("translationLanguages");
  if (languages != description.end() && languages->is_array()) {
    for (json& language : *languages) {
      if (!language.is_object()) continue;
      const auto name = language.find("languageName");
      if (name != language.end()) add_simple_text(*name);
    }
  }
  return description;
}

// The address of the player's track with the language code and kind of
// `track`; the later one when it lists two, as the catalogue keeps them.
std::optional<std::string> player_track_url(const json& captions,
                                            const TrackKey& track) {
  std::optional<std::string> found;
  for (const json& candidate : array_member(captions, "captionTracks")) {
    const auto kind = require_object(candidate).find("kind");
    const bool is_generated = kind != candidate.end() && *kind == "asr";
    if (is_generated == track.is_generated &&
        candidate.at("languageCode").get<std::string>() ==
            track.language_code) {
      found = candidate.at("baseUrl").get<std::string>();
    }
  }
  return found;
}

std::string player_request_body(const std::string& video_id) {
  const json body = {
      {"context",
       {{"client",
         {{"clientName", std::string(PLAYER_CLIENT_NAME)},
          {"clientVersion", std::string(PLAYER_CLIENT_VERSION)}}}}},
      {"videoId", video_id}};
  // An id that is not UTF-8 cannot come from the service; it is sent with
  // U+FFFD instead of failing here.
  return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

PlayerAnswer read_player_answer(std::string_view text) {
  json answer = parse_service_json(text);
  require_object(answer);
  PlayerAnswer result;
  const auto playability = answer.find("playabilityStatus");
  if (playability == answer.end() || playability->is_null()) {
    result.refusal = "no player status";
  } else {
    require_object(*playability);
    const std::string status =
        optional_string(*playability, "status").value_or("");
    if (status != "OK") {
      result.refusal = "player status " + (status.empty() ? "none" : status);
      const std::optional<std::string> reason =
          optional_string(*playability, "reason");
      if (reason && !reason->empty()) result.refusal += ": " + *reason;
    }
  }
  result.captions = page_form(answer);
  // The title only labels the catalogue: details of another form leave it
  // empty rather than failing an answer whose tracks read.
  const auto details = answer.find("videoDetails");
  if (details != answer.end() && details->is_object()) {
    const auto title = details->find("title");
    if (title != details->end() && title->is_string()) {
      result.title = title->get<std::string>();
    }
  }
  return result;
}

std::optional<std::string> innertube_api_key(std::string_view html) {
  const std::size_t at = html.find(API_KEY_START);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t begin = at + API_KEY_START.size();
  const std::size_t end = html.find('"', begin);
  if (end == std::string_view::npos || end == begin) return std::nullopt;
  const std::string_view key = html.substr(begin, end - begin);
  for (const char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return std::nullopt;
  }
  return std::string(key);
}

bool is_withheld_address(std::string_view url) {
  return has_query_parameter(url, "exp=xpe") ||
         has_query_parameter(url, "exp=xpv");
}

std::string without_srv3(std::string_view url) {
  return without_query_parameter(url, "fmt=srv3");
}

bool is_empty_document(const Response& response) {
  return response.status_code >= 200 && response.status_code < 300 &&
         trim_white_space(response.text).empty();
}

PlayerCaptions::PlayerCaptions(std::shared_ptr<HttpSession> http_client,
                               std::string video_id,
                               std::optional<std::string> api_key)
    : _http_client(std::move(http_client)),
      _video_id(std::move(video_id)),
      _api_key(std::move(api_key)) {}

const PlayerAnswer& PlayerCaptions::answer() const {
  if (_answer) return *_answer;
  if (_failure) std::rethrow_exception(_failure);
  try {
    std::string url(PLAYER_URL);
    if (_api_key) url += "&key=" + *_api_key;
    const Response response =
        _http_client->post(url, player_request_body(_video_id),
                           "application/json", {{"Accept-Language", "en-US"}});
    try {
      raise_for_status(response);
    } catch (const HttpError& http_error) {
      _answer = PlayerAnswer{
          std::string("player request failed: ") + http_error.what(), {}, {}};
      return *_answer;
    }
    _answer = read_player_answer(response.text);
  } catch (...) {
    _failure = std::current_exception();
    throw;
  }
  return *_answer;
}

std::string PlayerCaptions::withheld_document(const TrackKey& track) const {
  const PlayerAnswer& player = answer();
  if (!player.refusal.empty()) {
    throw TranscriptWithheld(_video_id, player.refusal);
  }
  if (!player.captions) {
    throw TranscriptWithheld(_video_id, "no captions in the player's answer");
  }
  std::optional<std::string> url = player_track_url(*player.captions, track);
  if (!url) {
    throw TranscriptWithheld(
        _video_id, std::string("no ") +
                       (track.is_generated ? "generated" : "manually created") +
                       " track " + quote(track.language_code) +
                       " in the player's answer");
  }
  if (!track.translation_code.empty()) {
    *url = with_query_parameter(*url, "tlang", track.translation_code);
  }
  Response response = _request(*_http_client, *url, _video_id);
  if (is_empty_document(response)) {
    throw TranscriptWithheld(_video_id, "empty document");
  }
  return std::move(response.text);
}

}  // namespace sublimo::detail
