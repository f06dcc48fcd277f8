// The watch-page reader: one page request (two behind the consent
// interstitial), then the caption-track description cut out of the page.
#include "youtube/watch_page.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <utility>

#include "addresses.hpp"
#include "sublimo/errors.hpp"
#include "text/character_references.hpp"
#include "youtube/json.hpp"
#include "youtube/request.hpp"
#include "youtube/settings.hpp"

namespace sublimo::detail {

using nlohmann::json;

namespace {

constexpr std::string_view CONSENT_VALUE_START = R"(name="v" value=")";
constexpr std::string_view CAPTIONS_START = R"("captions":)";
constexpr std::string_view CAPTIONS_END = R"(,"videoDetails)";
constexpr std::string_view CAPTCHA_MARKER = R"(class="g-recaptcha")";
constexpr std::string_view PLAYABILITY_MARKER = R"("playabilityStatus":)";
constexpr std::string_view VIDEO_DETAILS_START = R"("videoDetails":)";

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

ServicePage fetch_page_past_consent(HttpSession& http_client,
                                    const std::string& url,
                                    const std::string& id, Subject subject) {
  const auto fetch = [&] {
    ServicePage page{_request(http_client, url, id, subject).text, {}};
    page.decoded = unescape(page.text);
    return page;
  };
  ServicePage page = fetch();
  const std::string marker = consent_marker();
  if (!contains(page.decoded, marker)) return page;
  create_consent_cookie(http_client, page.decoded, id, subject);
  page = fetch();
  if (contains(page.decoded, marker)) {
    throw FailedToCreateConsentCookie(id, subject);
  }
  return page;
}

std::string fetch_video_html(HttpSession& http_client,
                             const std::string& video_id) {
  return fetch_page_past_consent(http_client, watch_url(video_id), video_id,
                                 Subject::video)
      .decoded;
}

std::string fetch_html(HttpSession& http_client, const std::string& video_id) {
  const Response response =
      _request(http_client, watch_url(video_id), video_id);
  // Every later search, and the JSON parse, see the decoded page.
  return unescape(response.text);
}

void create_consent_cookie(HttpSession& http_client, const std::string& html,
                           const std::string& id, Subject subject) {
  const std::optional<std::string_view> value = consent_value(html);
  if (!value) throw FailedToCreateConsentCookie(id, subject);
  http_client.set_cookie("CONSENT", "YES+" + std::string(*value),
                         std::string(CONSENT_COOKIE_DOMAIN));
}

json extract_captions_json(const std::string& html,
                           const std::string& video_id) {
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
  json parsed = parse_service_json(captions);

  require_object(parsed);
  const auto renderer = parsed.find("playerCaptionsTracklistRenderer");
  if (renderer == parsed.end() || renderer->is_null()) {
    throw TranscriptsDisabled(video_id);
  }
  if (!require_object(*renderer).contains("captionTracks")) {
    throw NoTranscriptAvailable(video_id);
  }
  return std::move(*renderer);
}

std::string extract_video_title(std::string_view html) {
  const std::size_t start = html.find(VIDEO_DETAILS_START);
  if (start == std::string_view::npos) return {};
  return leading_object_string(html.substr(start + VIDEO_DETAILS_START.size()),
                               "title")
      .value_or("");
}

}  // namespace sublimo::detail
