// Fakes of the video service for the reader, catalogue and facade tests:
// caption-track descriptions, watch pages, the consent interstitial,
// timed-text documents, answers of the player service, playlist pages and
// the browse service's continuation answers, and cookie files; and a local
// service under the service's real host names that answers watch-page,
// timed-text, player, playlist and browse requests from scripts, one per
// address (per token for the browse service).
#pragma once

#include <httplib.h>
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "sublimo/types.hpp"
#include "tests/support/support.hpp"

namespace youtube_fixtures {

using nlohmann::json;

inline const std::string VIDEO_ID = "abcdefghijk";
inline const std::string CONSENT_VALUE = "cb.20210328-17-p0.de+FX+123";
inline const std::string CAPTCHA = R"(<div class="g-recaptcha"></div>)";
inline const std::string PLAYABILITY = R"("playabilityStatus":{"status":"OK"})";

// The timed-text address of a track, as the service lists it.
inline std::string timed_text_url(const std::string& video_id,
                                  const std::string& code,
                                  const std::string& kind = "") {
  return "https://www.youtube.com/api/timedtext?v=" + video_id +
         (kind.empty() ? "" : "&kind=" + kind) + "&lang=" + code;
}

// One caption track of a description; "asr" as `kind` marks a generated one.
inline json track(const std::string& code, const std::string& name,
                  const std::string& kind = "", bool translatable = false,
                  const std::string& video_id = VIDEO_ID) {
  json t = {{"baseUrl", timed_text_url(video_id, code, kind)},
            {"name", {{"simpleText", name}}},
            {"languageCode", code}};
  if (!kind.empty()) t["kind"] = kind;
  if (translatable) t["isTranslatable"] = true;
  return t;
}

inline json translation_language(const std::string& code,
                                 const std::string& name) {
  return {{"languageCode", code}, {"languageName", {{"simpleText", name}}}};
}

// JSON as the service writes it into a page: "&" as \u0026, so that the
// page's character-reference decoding leaves it alone.
inline std::string page_json(const json& value) {
  std::string text;
  for (const char c : value.dump()) {
    text += c == '&' ? std::string("\\u0026") : std::string(1, c);
  }
  return text;
}

inline const std::string VIDEO_DETAILS = R"({"videoId":"x","title":"T"})";

// A watch page whose player response holds `captions`, the text that
// follows the "captions": marker up to the video details, and `details`,
// the text after the "videoDetails": marker.
inline std::string watch_page_around(std::string_view captions,
                                     std::string_view details = VIDEO_DETAILS) {
  return "<!DOCTYPE html><html lang=\"en\"><head><title>Video</title></head>"
         "<body><script>var ytInitialPlayerResponse = {\"responseContext\":"
         "{}," +
         PLAYABILITY + ",\"captions\":" + std::string(captions) +
         ",\"videoDetails\":" + std::string(details) +
         "};</script></body></html>";
}

// A watch page whose caption-track description is `description`.
inline std::string watch_page(const json& description) {
  return watch_page_around(
      page_json({{"playerCaptionsTracklistRenderer", description}}));
}

// A page without the "captions" marker; `body` goes into it as it is.
inline std::string page_without_captions(std::string_view body) {
  return "<!DOCTYPE html><html><body>" + std::string(body) + "</body></html>";
}

// The consent interstitial; `value_field` is the form's "v" field as the
// page spells it.
inline std::string consent_page(const std::string& value_field =
                                    R"(<input type="hidden" name="v" value=")" +
                                    CONSENT_VALUE + "\">") {
  return "<!DOCTYPE html><html><body><form "
         "action=\"https://consent.youtube.com/s\" method=\"POST\">"
         "<input type=\"hidden\" name=\"gl\" value=\"DE\">" +
         value_field + "<button>Accept all</button></form></body></html>";
}

// ---- the player service ----------------------------------------------------

inline const std::string API_KEY = "AIzaSyA-test_key0123456789";

// A name as the player service writes it: runs whose texts join to the
// name (split into two runs when it holds a blank).
inline json runs(const std::string& text) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return {{"runs", {{{"text", text}}}}};
  return {
      {"runs",
       {{{"text", text.substr(0, blank)}}, {{"text", text.substr(blank)}}}}};
}

// A timed-text address as the player service lists it: more parameters,
// among them fmt=srv3, which the package drops.
inline std::string player_timed_text_url(const std::string& video_id,
                                         const std::string& code,
                                         const std::string& kind = "") {
  return "https://www.youtube.com/api/timedtext?v=" + video_id +
         "&ei=abc&caps=asr&opi=112496729&xoaf=5&fmt=srv3&hl=en-GB"
         "&ip=0.0.0.0&ipbits=0&expire=1770000000&sparams=ip,ipbits,expire"
         "&signature=5A3F&key=yt8" +
         (kind.empty() ? "" : "&kind=" + kind) + "&lang=" + code;
}
// The address the package asks for that track: without fmt=srv3.
inline std::string player_document_url(const std::string& video_id,
                                       const std::string& code,
                                       const std::string& kind = "") {
  std::string url = player_timed_text_url(video_id, code, kind);
  return url.erase(url.find("&fmt=srv3"), 9);
}

// One caption track of a player answer, its names written as runs.
inline json player_track(const std::string& code, const std::string& name,
                         const std::string& kind = "",
                         bool translatable = false,
                         const std::string& video_id = VIDEO_ID) {
  json t = {{"baseUrl", player_timed_text_url(video_id, code, kind)},
            {"name", runs(name)},
            {"vssId", (kind == "asr" ? "a." : ".") + code},
            {"languageCode", code},
            {"isTranslatable", translatable},
            {"trackName", ""}};
  if (!kind.empty()) t["kind"] = kind;
  return t;
}

inline json player_translation_language(const std::string& code,
                                        const std::string& name) {
  return {{"languageCode", code}, {"languageName", runs(name)}};
}

// An answer of the player service; `renderer` goes under captions when it
// is not null, `title` into the video details when it is not empty.
inline std::string player_answer(const json& renderer,
                                 const std::string& status = "OK",
                                 const std::string& reason = "",
                                 const std::string& title = "") {
  json playability = {{"status", status}};
  if (!reason.empty()) playability["reason"] = reason;
  json answer = {{"responseContext", json::object()},
                 {"playabilityStatus", playability},
                 {"videoDetails", {{"videoId", VIDEO_ID}}}};
  if (!title.empty()) answer["videoDetails"]["title"] = title;
  if (!renderer.is_null()) {
    answer["captions"] = {{"playerCaptionsTracklistRenderer", renderer}};
  }
  return answer.dump();
}

// ---- playlists
// ---------------------------------------------------------------

inline const std::string PLAYLIST_ID = "PLrAXtmErZgOeiKm4sgNOknGvNjby9efdf";
inline const std::string PAGE_CLIENT_VERSION = "2.20261201.01.00";

// One entry of a playlist as the service writes it: the title as runs,
// the number as simpleText, and the fields a reader passes over.
inline json playlist_video(const std::string& video_id,
                           const std::string& title, std::size_t index,
                           bool playable = true) {
  json renderer = {
      {"videoId", video_id},
      {"thumbnail",
       {{"thumbnails",
         {{{"url", "https://i.ytimg.com/vi/" + video_id + "/hqdefault.jpg"},
           {"width", 168},
           {"height", 94}}}}}},
      {"title",
       {{"runs", runs(title)["runs"]},
        {"accessibility",
         {{"accessibilityData", {{"label", title + " 10 minutes"}}}}}}},
      {"index", {{"simpleText", std::to_string(index)}}},
      {"shortBylineText",
       {{"runs",
         {{{"text", "Kanál"}, {"navigationEndpoint", json::object()}}}}}},
      {"lengthSeconds", "600"},
      {"navigationEndpoint",
       {{"watchEndpoint",
         {{"videoId", video_id},
          {"playlistId", PLAYLIST_ID},
          {"index", index - 1}}}}},
      {"isPlayable", playable},
      {"menu", {{"menuRenderer", {{"items", json::array()}}}}}};
  if (!playable) {
    renderer.erase("lengthSeconds");
    renderer["title"] = {{"simpleText", title}};
  }
  return {{"playlistVideoRenderer", renderer}};
}

// Entries `first` to `last` of a long playlist: ids "vid" and the number.
inline json playlist_videos(std::size_t first, std::size_t last) {
  json videos = json::array();
  for (std::size_t i = first; i <= last; ++i) {
    std::string id = "vid" + std::to_string(i);
    id.resize(11, '_');
    videos.push_back(playlist_video(id, "Díl " + std::to_string(i), i));
  }
  return videos;
}

// The item that ends a list with more to come.
inline json continuation_item(const std::string& token) {
  return {{"continuationItemRenderer",
           {{"trigger", "CONTINUATION_TRIGGER_ON_ITEM_SHOWN"},
            {"continuationEndpoint",
             {{"clickTrackingParams", "CBkQ7zsYAC"},
              {"commandMetadata",
               {{"webCommandMetadata",
                 {{"sendPost", true}, {"apiUrl", "/youtubei/v1/browse"}}}}},
              {"continuationCommand",
               {{"token", token},
                {"request", "CONTINUATION_REQUEST_TYPE_BROWSE"}}}}}}}};
}

// `items` with the continuation item of `token` after them.
inline json with_continuation(json items, const std::string& token) {
  items.push_back(continuation_item(token));
  return items;
}

// The ytInitialData of a playlist's page whose list holds `items`, titled
// `title` in its metadata and header.
inline json playlist_data(const json& items,
                          const std::string& title = "Přednášky") {
  const json list = {{"playlistVideoListRenderer",
                      {{"contents", items},
                       {"playlistId", PLAYLIST_ID},
                       {"isEditable", false},
                       {"canReorder", false}}}};
  const json tab = {
      {"tabRenderer",
       {{"selected", true},
        {"content",
         {{"sectionListRenderer",
           {{"contents", {{{"itemSectionRenderer", {{"contents", {list}}}}}}},
            {"trackingParams", "CBYQui8iEwi"}}}}}}}};
  return {
      {"responseContext", {{"visitorData", "Cgt2aXNpdG9y"}}},
      {"contents", {{"twoColumnBrowseResultsRenderer", {{"tabs", {tab}}}}}},
      {"header",
       {{"playlistHeaderRenderer",
         {{"playlistId", PLAYLIST_ID}, {"title", {{"simpleText", title}}}}}}},
      {"metadata", {{"playlistMetadataRenderer", {{"title", title}}}}},
      {"trackingParams", "CAAQhGciEwi"}};
}

// The ytInitialData of the page YouTube shows for a playlist it will not
// list: no list, and an alert of type ERROR with `text` (runs or
// simpleText).
inline json playlist_error_data(const json& text) {
  json section = {{"itemSectionRenderer", {{"contents", json::array()}}}};
  json tab = {
      {"tabRenderer",
       {{"selected", true},
        {"content",
         {{"sectionListRenderer", {{"contents", json::array({section})}}}}}}}};
  json info = {{"alertWithButtonRenderer",
                {{"type", "INFO"},
                 {"text", {{"simpleText", "Unavailable videos are hidden"}}}}}};
  json error = {{"alertRenderer", {{"type", "ERROR"}, {"text", text}}}};
  json data = {{"responseContext", json::object()}};
  data["contents"]["twoColumnBrowseResultsRenderer"]["tabs"] =
      json::array({tab});
  data["alerts"] = json::array({info, error});
  return data;
}

enum class InitialDataForm { var, window };

// A playlist's page: markup, the configuration with the client version
// (none when empty; `version_key` names it), and `data` assigned in a
// script in the given form, followed by more script as real pages have it.
inline std::string playlist_page(
    const json& data, InitialDataForm form = InitialDataForm::var,
    const std::string& client_version = PAGE_CLIENT_VERSION,
    const std::string& version_key = "INNERTUBE_CLIENT_VERSION") {
  std::string page =
      "<!DOCTYPE html><html lang=\"en\"><head><title>Přednášky - "
      "YouTube</title><script nonce=\"n0nce\">if (window.ytInitialData) "
      "{}</script><script nonce=\"n0nce\">ytcfg.set({\"INNERTUBE_API_KEY\":"
      "\"AIzaSyA-test\",";
  if (!client_version.empty()) {
    page += "\"" + version_key + "\":\"" + client_version + "\",";
  }
  page += "\"HL\":\"en\"});</script></head><body><script nonce=\"n0nce\">";
  page += form == InitialDataForm::var ? "var ytInitialData = "
                                       : "window[\"ytInitialData\"] = ";
  page += page_json(data);
  page +=
      ";</script><script nonce=\"n0nce\">if (window.ytcsi) "
      "{window.ytcsi.tick(\"pdr\", null, '');}</script></body></html>";
  return page;
}

// An answer of the browse service whose command (append, or reload)
// carries `items`.
inline std::string continuation_answer(
    const json& items,
    const std::string& command = "appendContinuationItemsAction") {
  json action = {{"clickTrackingParams", "CAAQhGciEwi"},
                 {command,
                  {{"continuationItems", items},
                   {"targetId", "pl-video-list" + PLAYLIST_ID}}}};
  return json({{"responseContext", {{"visitorData", "Cgt2aXNpdG9y"}}},
               {"onResponseReceivedActions", {action}},
               {"trackingParams", "CAAQhGciEwi"}})
      .dump();
}

// A timed-text document holding `entries`, their texts escaped for XML.
inline std::string timed_text(
    const std::vector<sublimo::TranscriptEntry>& entries) {
  std::ostringstream document;
  document.precision(std::numeric_limits<double>::max_digits10);
  document << "<?xml version=\"1.0\" encoding=\"utf-8\" ?><transcript>";
  for (const sublimo::TranscriptEntry& entry : entries) {
    document << "<text start=\"" << entry.start << "\" dur=\"" << entry.duration
             << "\">";
    for (const char c : entry.text) {
      switch (c) {
        case '&':
          document << "&amp;";
          break;
        case '<':
          document << "&lt;";
          break;
        case '>':
          document << "&gt;";
          break;
        default:
          document << c;
      }
    }
    document << "</text>";
  }
  document << "</transcript>";
  return document.str();
}

// A cookie file in the Netscape format with one line per cookie of the
// service's domain: {name, value, expiry}.
struct CookieLine {
  std::string name;
  std::string value;
  std::string expires = "4102444800";  // 2100-01-01
};
inline std::string cookie_file(const std::vector<CookieLine>& cookies) {
  std::string text = "# Netscape HTTP Cookie File\n";
  for (const CookieLine& cookie : cookies) {
    text += ".youtube.com\tTRUE\t/\tTRUE\t" + cookie.expires + "\t" +
            cookie.name + "\t" + cookie.value + "\n";
  }
  return text;
}

// The readable name of a type, and of the exception `action` throws
// ("no exception" when it returns): lets a table of cases name the failure
// it expects.
inline std::string demangle(const char* mangled) {
#if __has_include(<cxxabi.h>)
  struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
  };
  int status = 0;
  const std::unique_ptr<char, FreeDeleter> name(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status));
  if (status == 0 && name) return name.get();
#endif
  return mangled;  // already readable where there is no demangler
}
template <class T>
std::string type_name() {
  return demangle(typeid(T).name());
}
inline std::string thrown_type(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& failure) {
    return demangle(typeid(failure).name());
  }
  return "no exception";
}

// The video service on a local HTTPS server: www.youtube.com and its
// siblings lead to it for the object's lifetime. Each watch page (by video
// id) and each timed-text document (by address) answers from a script, one
// answer per request in turn, the last one repeating; an address without
// a script gets 404.
class FakeYouTube {
 public:
  struct Answer {
    std::string body;  // for a 3xx status: where it redirects to
    int status = 200;
  };

  FakeYouTube() {
    _server.on_get("/watch", [this](const httplib::Request& request,
                                    httplib::Response& response) {
      answer(request, response, "text/html; charset=utf-8");
    });
    _server.on_get("/api/timedtext", [this](const httplib::Request& request,
                                            httplib::Response& response) {
      answer(request, response, "text/xml; charset=utf-8");
    });
    _server.on_post(PLAYER_PATH, [this](const httplib::Request& request,
                                        httplib::Response& response) {
      answer(request, response, "application/json; charset=UTF-8", PLAYER_PATH);
    });
    _server.on_get("/playlist", [this](const httplib::Request& request,
                                       httplib::Response& response) {
      answer(request, response, "text/html; charset=utf-8");
    });
    _server.on_post(BROWSE_PATH, [this](const httplib::Request& request,
                                        httplib::Response& response) {
      // The answer is the one scripted for the request's token.
      const json body = json::parse(request.body, nullptr, false);
      const std::string token = body.is_object() &&
                                        body.contains("continuation") &&
                                        body["continuation"].is_string()
                                    ? body["continuation"].get<std::string>()
                                    : "(none)";
      answer(request, response, "application/json; charset=UTF-8",
             "browse:" + token);
    });
  }

  void watch(const std::string& video_id, std::vector<Answer> answers) {
    script("/watch?v=" + video_id, std::move(answers));
  }
  // `url` is the address a transcript requests: a track's baseUrl, with
  // "&tlang=" and a code for a translation.
  void timed_text(const std::string& url, std::vector<Answer> answers) {
    script(url.substr(url.find("/api/timedtext")), std::move(answers));
  }

  // Answers of the player service, whatever the query (the API key).
  void player(std::vector<Answer> answers) {
    script(PLAYER_PATH, std::move(answers));
  }

  // The page of a playlist, by its id.
  void playlist(const std::string& playlist_id, std::vector<Answer> answers) {
    script("/playlist?list=" + playlist_id, std::move(answers));
  }
  // Answers of the browse service to requests for the page of `token`.
  void browse(const std::string& token, std::vector<Answer> answers) {
    script("browse:" + token, std::move(answers));
  }

  std::vector<test_support::RecordedRequest> requests() const {
    return _server.requests();
  }
  std::vector<test_support::RecordedRequest> watch_requests() const {
    return _server.requests_for("/watch");
  }
  std::vector<test_support::RecordedRequest> timed_text_requests() const {
    return _server.requests_for("/api/timedtext");
  }
  std::vector<test_support::RecordedRequest> player_requests() const {
    return _server.requests_for(PLAYER_PATH);
  }
  std::vector<test_support::RecordedRequest> playlist_requests() const {
    return _server.requests_for("/playlist");
  }
  std::vector<test_support::RecordedRequest> browse_requests() const {
    return _server.requests_for(BROWSE_PATH);
  }
  // "page", "player", "document", "playlist" and "browse", in the order the
  // requests came.
  std::vector<std::string> request_sequence() const {
    std::vector<std::string> sequence;
    for (const auto& request : _server.requests()) {
      sequence.push_back(request.path == "/watch"           ? "page"
                         : request.path == PLAYER_PATH      ? "player"
                         : request.path == "/api/timedtext" ? "document"
                         : request.path == "/playlist"      ? "playlist"
                         : request.path == BROWSE_PATH      ? "browse"
                                                            : request.path);
    }
    return sequence;
  }
  void clear_requests() { _server.clear_requests(); }
  const test_support::LocalServer& server() const { return _server; }

 private:
  struct Script {
    std::vector<Answer> answers;
    std::size_t served = 0;
  };

  void script(const std::string& target, std::vector<Answer> answers) {
    const std::lock_guard lock(_mutex);
    _scripts[target] = Script{std::move(answers), 0};
  }

  static constexpr const char* PLAYER_PATH = "/youtubei/v1/player";
  static constexpr const char* BROWSE_PATH = "/youtubei/v1/browse";

  // Answers from the script under `key`, the request's target by default.
  void answer(const httplib::Request& request, httplib::Response& response,
              const std::string& content_type, std::string key = "") {
    if (key.empty()) key = request.target;
    Answer next{"no script for " + request.target, 404};
    {
      const std::lock_guard lock(_mutex);
      const auto found = _scripts.find(key);
      if (found != _scripts.end() && !found->second.answers.empty()) {
        Script& script = found->second;
        next =
            script.answers[std::min(script.served, script.answers.size() - 1)];
        ++script.served;
      }
    }
    if (next.status >= 300 && next.status < 400) {
      response.set_redirect(next.body, next.status);
      return;
    }
    response.status = next.status;
    test_support::send_exactly(response, std::move(next.body), content_type);
  }

  // The server stops before the scripts its handlers read go away.
  std::mutex _mutex;
  std::map<std::string, Script> _scripts;
  test_support::LocalServer _server;
  test_support::HostRouting _routing{_server};
};

}  // namespace youtube_fixtures

namespace sublimo {
// Readable entries in test failure messages.
inline void PrintTo(const TranscriptEntry& entry, std::ostream* out) {
  *out << "{\"" << entry.text << "\", " << entry.start << ", " << entry.duration
       << "}";
}
}  // namespace sublimo
