// The watch-page reader: one page request (two behind the consent
// interstitial), then the caption-track description cut out of the page.
#include "sublimo/_watch_page.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

#include "sublimo/_errors.hpp"
#include "sublimo/_html_unescaping.hpp"
#include "sublimo/_http.hpp"
#include "sublimo/_json.hpp"
#include "sublimo/_player.hpp"
#include "sublimo/_settings.hpp"
#include "sublimo/_transcripts.hpp"

namespace sublimo::detail {

using nlohmann::json;

namespace {

constexpr std::string_view CONSENT_VALUE_START = R"(name="v" value=")";
constexpr std::string_view CAPTIONS_START = R"("captions":)";
constexpr std::string_view CAPTIONS_END = R"(,"videoDetails)";
constexpr std::string_view CAPTCHA_MARKER = R"(class="g-recaptcha")";
constexpr std::string_view PLAYABILITY_MARKER = R"("playabilityStatus":)";

std::string consent_marker() {
  return "action=\"" + std::string(CONSENT_FORM_ACTION) + "\"";
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The consent value: what follows the first `name="v" value="` that is
// closed by a quotation mark before the next line feed. This is the
// leftmost match of `name="v" value="(.*?)"` with "." not matching a line
// feed, found by a plain scan.
std::optional<std::string_view> consent_value(std::string_view html) {
  for (std::size_t at = html.find(CONSENT_VALUE_START);
       at != std::string_view::npos;
       at = html.find(CONSENT_VALUE_START, at + 1)) {
    const std::size_t begin = at + CONSENT_VALUE_START.size();
    const std::size_t end = html.find_first_of("\"\n", begin);
    if (end != std::string_view::npos && html[end] == '"') {
      return html.substr(begin, end - begin);
    }
  }
  return std::nullopt;
}

}  // namespace

TranscriptListFetcher::TranscriptListFetcher(
    std::shared_ptr<HttpSession> http_client)
    : _http_client(std::move(http_client)) {}

TranscriptList TranscriptListFetcher::fetch(const std::string& video_id) const {
  const std::string html = _fetch_video_html(video_id);
  const auto player = std::make_shared<PlayerCaptions>(_http_client, video_id,
                                                       innertube_api_key(html));
  try {
    return TranscriptList::build(
        _http_client, video_id, _extract_captions_json(html, video_id), player);
  } catch (const TranscriptsDisabled&) {
    // The player service may list tracks that the page leaves out; when it
    // gives nothing usable, the page's own answer stands.
    std::optional<TranscriptList> list =
        _fetch_player_transcript_list(video_id, player);
    if (!list) throw;
    return std::move(*list);
  }
}

std::optional<TranscriptList>
TranscriptListFetcher::_fetch_player_transcript_list(
    const std::string& video_id,
    const std::shared_ptr<PlayerCaptions>& player) const {
  try {
    const PlayerAnswer& answer = player->answer();
    if (!answer.refusal.empty() || !answer.captions) return std::nullopt;
    TranscriptList list =
        TranscriptList::build(_http_client, video_id, *answer.captions, player);
    // An empty list explains nothing that the page's answer does not.
    if (list.begin() == list.end()) return std::nullopt;
    return list;
  } catch (const TransportError&) {
  } catch (const json::exception&) {
  }
  return std::nullopt;
}

std::string TranscriptListFetcher::_fetch_video_html(
    const std::string& video_id) const {
  std::string html = _fetch_html(video_id);
  const std::string marker = consent_marker();
  if (!contains(html, marker)) return html;
  _create_consent_cookie(html, video_id);
  html = _fetch_html(video_id);
  if (contains(html, marker)) throw FailedToCreateConsentCookie(video_id);
  return html;
}

std::string TranscriptListFetcher::_fetch_html(
    const std::string& video_id) const {
  const Response response =
      _request(*_http_client, watch_url(video_id), video_id);
  // Every later search, and the JSON parse, see the decoded page.
  return unescape(response.text);
}

void TranscriptListFetcher::_create_consent_cookie(
    const std::string& html, const std::string& video_id) const {
  const std::optional<std::string_view> value = consent_value(html);
  if (!value) throw FailedToCreateConsentCookie(video_id);
  _http_client->set_cookie("CONSENT", "YES+" + std::string(*value),
                           std::string(CONSENT_COOKIE_DOMAIN));
}

json TranscriptListFetcher::_extract_captions_json(
    const std::string& html, const std::string& video_id) const {
  const std::string_view page = html;
  const std::size_t start = page.find(CAPTIONS_START);
  if (start == std::string_view::npos) {
    if (video_id.starts_with("http://") || video_id.starts_with("https://")) {
      throw InvalidVideoId(video_id);
    }
    if (contains(page, CAPTCHA_MARKER)) throw TooManyRequests(video_id);
    if (!contains(page, PLAYABILITY_MARKER)) throw VideoUnavailable(video_id);
    throw TranscriptsDisabled(video_id);
  }

  // The text between the first marker and the second (or the page's end),
  // cut before the video details.
  std::string_view piece = page.substr(start + CAPTIONS_START.size());
  piece = piece.substr(0, piece.find(CAPTIONS_START));
  piece = piece.substr(0, piece.find(CAPTIONS_END));

  std::string captions(piece);
  std::erase(captions, '\n');
  const json parsed = json::parse(captions);

  const json& object = require_object(parsed);
  const auto renderer = object.find("playerCaptionsTracklistRenderer");
  if (renderer == object.end() || renderer->is_null()) {
    throw TranscriptsDisabled(video_id);
  }
  if (!require_object(*renderer).contains("captionTracks")) {
    throw NoTranscriptAvailable(video_id);
  }
  return *renderer;
}

}  // namespace sublimo::detail
