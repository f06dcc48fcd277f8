// The playlist reader: the page's ytInitialData cut out and parsed once,
// keeping only what the reader looks at (playlist_shapes.hpp), the list of
// videos and the title found in it, and the continuation requests for the
// rest.
#include "youtube/playlist_page.hpp"

#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "addresses.hpp"
#include "sublimo/errors.hpp"
#include "youtube/json.hpp"
#include "youtube/json_shape.hpp"
#include "youtube/playlist_shapes.hpp"
#include "youtube/request.hpp"
#include "youtube/settings.hpp"
#include "youtube/watch_page.hpp"

namespace sublimo::detail {

using nlohmann::json;

namespace {

constexpr std::string_view INITIAL_DATA_NAME = "ytInitialData";
constexpr std::string_view CAPTCHA_MARKER = R"(class="g-recaptcha")";
constexpr std::string_view CLIENT_VERSION_STARTS[] = {
    R"("INNERTUBE_CLIENT_VERSION":")",
    R"("INNERTUBE_CONTEXT_CLIENT_VERSION":")"};
constexpr std::size_t MAX_CLIENT_VERSION_LENGTH = 64;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the value assigned to ytInitialData starts: after
// `var ytInitialData =` or `window["ytInitialData"] =` (blanks around "="
// optional); npos without one. A mention of the name that assigns nothing
// (a test, a comparison) is passed over.
std::size_t initial_data_start(std::string_view page) {
  for (std::size_t at = page.find(INITIAL_DATA_NAME);
       at != std::string_view::npos;
       at = page.find(INITIAL_DATA_NAME, at + 1)) {
    std::size_t next = at + INITIAL_DATA_NAME.size();
    if (page.substr(next, 2) == "\"]" || page.substr(next, 2) == "']") {
      next += 2;
    }
    while (next < page.size() && is_blank(page[next])) ++next;
    if (next >= page.size() || page[next] != '=') continue;
    ++next;
    while (next < page.size() && is_blank(page[next])) ++next;
    if (next < page.size() && page[next] == '{') return next;
  }
  return std::string_view::npos;
}

// The member `key` of `value` when `value` is an object that has it (and it
// is not null); none otherwise. For the paths through the page's data,
// where renderers of other kinds stand beside the ones wanted.
const json* member(const json* value, const char* key) {
  if (value == nullptr || !value->is_object()) return nullptr;
  const auto found = value->find(key);
  if (found == value->end() || found->is_null()) return nullptr;
  return &*found;
}

// The elements of `value` when it is an array; none otherwise.
const json::array_t* elements(const json* value) {
  if (value == nullptr || !value->is_array()) return nullptr;
  return value->get_ptr<const json::array_t*>();
}

// A text as the service writes it: {"simpleText": …} or {"runs": [{"text":
// …}, …]}, the runs joined. Empty for neither.
std::string text_of(const json* text) {
  if (const json* simple = member(text, "simpleText")) {
    return simple->get<std::string>();
  }
  std::string joined;
  if (member(text, "runs") != nullptr) {
    for (const json& run : array_member(*text, "runs")) {
      joined += require_object(run).at("text").get<std::string>();
    }
  }
  return joined;
}

// The playlistVideoListRenderer of the page's data: under
// contents.twoColumnBrowseResultsRenderer.tabs[].tabRenderer.content
// .sectionListRenderer.contents[].itemSectionRenderer.contents[]; the first
// one found, none without one.
const json* video_list(const json& data) {
  const json* tabs = member(
      member(member(&data, "contents"), "twoColumnBrowseResultsRenderer"),
      "tabs");
  const json::array_t* tab_list = elements(tabs);
  if (tab_list == nullptr) return nullptr;
  for (const json& tab : *tab_list) {
    const json* sections =
        member(member(member(member(&tab, "tabRenderer"), "content"),
                      "sectionListRenderer"),
               "contents");
    const json::array_t* section_list = elements(sections);
    if (section_list == nullptr) continue;
    for (const json& section : *section_list) {
      const json::array_t* items =
          elements(member(member(&section, "itemSectionRenderer"), "contents"));
      if (items == nullptr) continue;
      for (const json& item : *items) {
        if (const json* list = member(&item, "playlistVideoListRenderer")) {
          return list;
        }
      }
    }
  }
  return nullptr;
}

// The text of the page's first alert of type ERROR (alertRenderer or
// alertWithButtonRenderer); none without one.
std::optional<std::string> error_alert(const json& data) {
  const json::array_t* alerts = elements(member(&data, "alerts"));
  if (alerts == nullptr) return std::nullopt;
  for (const json& alert : *alerts) {
    const json* renderer = member(&alert, "alertRenderer");
    if (renderer == nullptr)
      renderer = member(&alert, "alertWithButtonRenderer");
    const json* type = member(renderer, "type");
    if (type != nullptr && *type == "ERROR") {
      return text_of(member(renderer, "text"));
    }
  }
  return std::nullopt;
}

// The playlist's title: the metadata's (a plain string, which stays when
// the page's header is redesigned), else the header's, older or newer
// form; empty when the page has none. The second value tells whether the
// page has the playlist's metadata or header at all.
std::pair<std::string, bool> playlist_title(const json& data) {
  const json* metadata =
      member(member(&data, "metadata"), "playlistMetadataRenderer");
  const json* header = member(&data, "header");
  const json* old_header = member(header, "playlistHeaderRenderer");
  const json* new_header = member(header, "pageHeaderRenderer");
  const bool found =
      metadata != nullptr || old_header != nullptr || new_header != nullptr;
  if (const json* title = member(metadata, "title")) {
    return {title->get<std::string>(), found};
  }
  if (const json* title = member(old_header, "title")) {
    return {text_of(title), found};
  }
  if (const json* title = member(new_header, "pageTitle")) {
    return {title->get<std::string>(), found};
  }
  return {std::string(), found};
}

// YouTube's number of an entry ("17"; "1,234" with separators); none when
// the text is no such number, or 0, since YouTube counts from 1.
std::optional<std::size_t> entry_number(std::string_view text) {
  std::size_t number = 0;
  bool digits = false;
  for (const char c : text) {
    if (c == ',' && digits) continue;
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::size_t>(c - '0');
    if (number > (static_cast<std::size_t>(-1) - digit) / 10) {
      return std::nullopt;
    }
    number = number * 10 + digit;
    digits = true;
  }
  if (!digits || number == 0) return std::nullopt;
  return number;
}

PlaylistVideo read_video(const json& renderer, std::size_t place) {
  require_object(renderer);
  PlaylistVideo video;
  video.video_id = renderer.at("videoId").get<std::string>();
  video.title = text_of(member(&renderer, "title"));
  // An entry without a number that reads takes its place in the list.
  const json* index = member(member(&renderer, "index"), "simpleText");
  const std::optional<std::size_t> number =
      index != nullptr ? entry_number(index->get<std::string>()) : std::nullopt;
  video.position = number.value_or(place);
  if (const json* playable = member(&renderer, "isPlayable")) {
    video.is_playable = playable->get<bool>();
  }
  return video;
}

// The continuation token under `endpoint` (deciding_continuation_token):
// a wrapper (a command that runs several) does not lose it.
std::optional<std::string> continuation_token(const json* endpoint) {
  const json* token = deciding_continuation_token(endpoint);
  if (token == nullptr) return std::nullopt;
  return token->get<std::string>();
}

// Appends the videos of `items` (a list's contents, or an answer's
// continuation items) and gives the token of the continuation item among
// them, the last one where there are several. Items of other kinds are
// passed over.
std::optional<std::string> read_items(const json& items,
                                      std::vector<PlaylistVideo>& videos) {
  std::optional<std::string> token;
  for (const json& item : items) {
    require_object(item);
    if (const json* video = member(&item, "playlistVideoRenderer")) {
      videos.push_back(read_video(*video, videos.size() + 1));
    } else if (const json* more = member(&item, "continuationItemRenderer")) {
      if (std::optional<std::string> found =
              continuation_token(member(more, "continuationEndpoint"))) {
        token = std::move(found);
      }
    }
  }
  return token;
}

bool is_version_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
         (c >= 'A' && c <= 'Z') || c == '.' || c == '_' || c == '-';
}

}  // namespace

PlaylistPage read_playlist_page(std::string_view page,
                                const std::string& playlist_id) {
  const std::size_t start = initial_data_start(page);
  if (start == std::string_view::npos) {
    if (page.find(CAPTCHA_MARKER) != std::string_view::npos) {
      throw TooManyRequests(playlist_id, Subject::playlist);
    }
    throw json::parse_error::create(101, 0, "the page holds no ytInitialData",
                                    nullptr);
  }
  const json data =
      parse_leading_service_json(page.substr(start), PLAYLIST_PAGE_SHAPE);
  require_object(data);

  PlaylistPage result;
  auto [title, has_playlist] = playlist_title(data);
  result.title = std::move(title);
  result.client_version = innertube_client_version(page);
  if (const json* list = video_list(data)) {
    if (list->contains("contents")) {
      result.continuation =
          read_items(array_member(*list, "contents"), result.videos);
    }
    return result;
  }
  if (std::optional<std::string> alert = error_alert(data)) {
    throw PlaylistUnavailable(playlist_id, alert->empty()
                                               ? PlaylistUnavailable::NO_REASON
                                               : std::move(*alert));
  }
  // A playlist without videos shows its header but no list; a page with
  // neither is not one this reader knows.
  if (!has_playlist) {
    throw json::out_of_range::create(
        403, "key 'playlistVideoListRenderer' not found", &data);
  }
  return result;
}

std::optional<std::string> read_continuation_answer(
    std::string_view answer, std::vector<PlaylistVideo>& videos) {
  const json parsed = parse_service_json(answer, CONTINUATION_ANSWER_SHAPE);
  std::optional<std::string> token;
  for (const json& action :
       array_member(require_object(parsed), "onResponseReceivedActions")) {
    const json* command = member(&action, "appendContinuationItemsAction");
    if (command == nullptr) {
      command = member(&action, "reloadContinuationItemsCommand");
    }
    if (command == nullptr || !command->contains("continuationItems")) continue;
    if (std::optional<std::string> found =
            read_items(array_member(*command, "continuationItems"), videos)) {
      token = std::move(found);
    }
  }
  return token;
}

std::string innertube_client_version(std::string_view page) {
  for (const std::string_view start : CLIENT_VERSION_STARTS) {
    const std::size_t at = page.find(start);
    if (at == std::string_view::npos) continue;
    const std::size_t begin = at + start.size();
    const std::size_t end = page.find('"', begin);
    if (end == std::string_view::npos || end == begin ||
        end - begin > MAX_CLIENT_VERSION_LENGTH) {
      continue;
    }
    const std::string_view version = page.substr(begin, end - begin);
    bool readable = true;
    for (const char c : version) readable = readable && is_version_character(c);
    if (readable) return std::string(version);
  }
  return std::string(BROWSE_CLIENT_VERSION);
}

std::string continuation_request_body(std::string_view client_version,
                                      std::string_view token) {
  const json body = {{"context",
                      {{"client",
                        {{"clientName", BROWSE_CLIENT_NAME},
                         {"clientVersion", client_version},
                         {"hl", "en"},
                         {"gl", "US"}}}}},
                     {"continuation", token}};
  // A token that is not UTF-8 cannot come from the service's JSON; it is
  // sent with U+FFFD instead of failing here.
  return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

Playlist fetch_playlist(HttpSession& http_client,
                        const std::string& playlist_id) {
  if (playlist_id.starts_with("RD")) {
    throw PlaylistUnavailable(playlist_id, PlaylistUnavailable::MIX_REASON);
  }
  const ServicePage page = fetch_page_past_consent(
      http_client, playlist_url(playlist_id), playlist_id, Subject::playlist);
  PlaylistPage first = read_playlist_page(page.text, playlist_id);

  Playlist playlist{playlist_id, std::move(first.title),
                    std::move(first.videos)};
  std::optional<std::string> token = std::move(first.continuation);
  std::set<std::string> asked;
  for (std::size_t pages = 1; token && pages < MAX_PLAYLIST_PAGES; ++pages) {
    // A token that comes again would only give the same page again.
    if (!asked.insert(*token).second) break;
    const Response response = http_client.post(
        std::string(BROWSE_URL),
        continuation_request_body(first.client_version, *token),
        "application/json", REQUEST_HEADERS);
    _raise_http_errors(response, playlist_id, Subject::playlist);
    token = read_continuation_answer(response.text, playlist.videos);
  }
  return playlist;
}

}  // namespace sublimo::detail
