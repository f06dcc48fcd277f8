// Realistic inputs for the benchmarks.
#include "bench/fixtures.hpp"

#include <array>
#include <cstdio>
#include <string_view>

namespace bench {

namespace {

// Twelve codes that captions_json cycles through; it appends the entry's index to each, so its 120
// codes stay distinct (i = 13 gives "sq13").
constexpr std::array<std::string_view, 12> LANGUAGES = {
    "af", "sq", "am", "ar", "hy", "az", "bn", "eu", "be", "bs", "bg", "my"};

// Markup as a watch page has it: attributes, entities, inline styles.
constexpr std::string_view MARKUP_PIECE =
    R"J(<div class="ytd-watch-flexy style-scope" data-x="a&amp;b">)J"
    R"J(Sledujte &quot;Dnešní díl&quot; &ndash; novinky</div>)J"
    R"J(<link rel="alternate" href="https://www.youtube.com/x?a=1&amp;b=2">)J";

// Script text without references: the bulk of a real page.
constexpr std::string_view SCRIPT_PIECE =
    R"J((function(){var a={"key":"value","n":12345,"list":[1,2,3],)J"
    R"J("nested":{"clickTrackingParams":"CAAQu2kiEwj","visible":true}};)J"
    R"J(window.ytcfg.set(a);})();)J";

// One entry of a playlist as the service writes it, about 4 KB.
std::string playlist_entry(int index) {
  // 'v' plus ten zero-padded digits is 11 characters and the terminator, well inside 16; index 7
  // gives "v0000000007".
  char id[16];
  std::snprintf(id, sizeof id, "v%010d", index);
  const std::string video(id);
  const std::string number = std::to_string(index);
  std::string thumbnails;
  // Six thumbnail objects; the emptiness test puts a comma before every object but the first, so
  // the list needs no trimming.
  for (const char* size : {"default", "mqdefault", "hqdefault", "sddefault",
                           "maxresdefault", "hq720"}) {
    if (!thumbnails.empty()) thumbnails += ',';
    thumbnails +=
        R"J({"url":"https://i.ytimg.com/vi/)J" + video + "/" + size +
        R"J(.jpg?sqp=-oaymwEbCKgBEF5IVfKriqkDDggBFQAAiEIYAXABwAEG&rs=AOn4CLB","width":168,"height":94})J";
  }
  // Six menu items joined the same way, each carrying this entry's video id in its endpoint.
  std::string menu;
  for (const char* item :
       {"Add to queue", "Save to Watch later", "Save to playlist", "Download",
        "Share", "Remove from playlist"}) {
    if (!menu.empty()) menu += ',';
    menu +=
        R"J({"menuServiceItemRenderer":{"text":{"runs":[{"text":")J" +
        std::string(item) +
        R"J("}]},"icon":{"iconType":"ADD_TO_QUEUE_TAIL"},"serviceEndpoint":{"clickTrackingParams":"CJ0BEP6YBBgK","commandMetadata":{"webCommandMetadata":{"sendPost":true}},"signalServiceEndpoint":{"signal":"CLIENT_SIGNAL","actions":[{"clickTrackingParams":"CJ0BEP6YBBgK","addToPlaylistCommand":{"openMiniplayer":true,"videoId":")J" +
        video +
        R"J(","listType":"PLAYLIST_EDIT_LIST_TYPE_QUEUE"}}]}},"trackingParams":"CJ0BEP6YBBgK"}})J";
  }
  // The id appears in the thumbnails, menu, watch URL and watch endpoint, and the number in the
  // title, label, index and URL, so entries differ only in these places.
  return R"J({"playlistVideoRenderer":{"videoId":")J" + video +
         R"J(","thumbnail":{"thumbnails":[)J" + thumbnails +
         R"J(]},"title":{"runs":[{"text":"Přednáška )J" + number +
         R"J(: Úvod do kvantové mechaniky & relativity"}],"accessibility":{"accessibilityData":{"label":"Přednáška )J" +
         number +
         R"J( od Fakulta 1 hodina 2 minuty"}}},"index":{"simpleText":")J" +
         number +
         R"J("},"shortBylineText":{"runs":[{"text":"Fakulta","navigationEndpoint":{"clickTrackingParams":"CJ0BEP6YBBgK","commandMetadata":{"webCommandMetadata":{"url":"/@fakulta","webPageType":"WEB_PAGE_TYPE_CHANNEL","rootVe":3611,"apiUrl":"/youtubei/v1/browse"}},"browseEndpoint":{"browseId":"UCabcdefghijklmnopqrstuv","canonicalBaseUrl":"/@fakulta"}}}]},"lengthText":{"accessibility":{"accessibilityData":{"label":"1 hour, 2 minutes"}},"simpleText":"1:02:03"},"navigationEndpoint":{"clickTrackingParams":"CJ0BEP6YBBgK","commandMetadata":{"webCommandMetadata":{"url":"/watch?v=)J" +
         video + R"J(&list=PLabc&index=)J" + number +
         R"J(","webPageType":"WEB_PAGE_TYPE_WATCH","rootVe":3832}},"watchEndpoint":{"videoId":")J" +
         video + R"J(","playlistId":"PLabc","index":)J" + number +
         R"J(,"params":"OAE%3D","playerParams":"iAQB","loggingContext":{"vssLoggingContext":{"serializedContextData":"GgJQTA%3D%3D"}}}},"lengthSeconds":"3723","trackingParams":"CJ0BEP6YBBgK","isPlayable":true,"menu":{"menuRenderer":{"items":[)J" +
         menu +
         R"J(],"trackingParams":"CJ0BEP6YBBgK","accessibility":{"accessibilityData":{"label":"Action menu"}}}},"thumbnailOverlays":[{"thumbnailOverlayTimeStatusRenderer":{"text":{"simpleText":"1:02:03"},"style":"DEFAULT"}},{"thumbnailOverlayNowPlayingRenderer":{"text":{"runs":[{"text":"Now playing"}]}}}],"videoInfo":{"runs":[{"text":"12K views"},{"text":" • "},{"text":"2 years ago"}]}}})J";
}

// Wraps the token in the object that ends a batch of entries; the token is inserted as given,
// unescaped.
std::string continuation_item(const std::string& token) {
  return R"J({"continuationItemRenderer":{"trigger":"CONTINUATION_TRIGGER_ON_ITEM_SHOWN","continuationEndpoint":{"clickTrackingParams":"CBkQ7zsYAC","commandMetadata":{"webCommandMetadata":{"sendPost":true,"apiUrl":"/youtubei/v1/browse"}},"continuationCommand":{"token":")J" +
         token + R"J(","request":"CONTINUATION_REQUEST_TYPE_BROWSE"}}}})J";
}

// The range is inclusive: 1 to 100 gives 100 entries, and the continuation item always follows
// them after a comma.
std::string playlist_entries(int first, int last, const std::string& token) {
  std::string items;
  for (int i = first; i <= last; ++i) {
    if (!items.empty()) items += ',';
    items += playlist_entry(i);
  }
  return items + ',' + continuation_item(token);
}

}  // namespace

// Puts the head and configuration first, then filler, the script with the data, the same filler
// again, and the closing tags.
std::string playlist_page(std::size_t size) {
  std::string page =
      "<!DOCTYPE html><html lang=\"cs-CZ\"><head><title>Přednášky - "
      "YouTube</title><script nonce=\"n0nce\">ytcfg.set({\"INNERTUBE_API_"
      "KEY\":\"AIzaSyA-bench\",\"INNERTUBE_CLIENT_VERSION\":\"2.20261201."
      "01.00\",\"HL\":\"cs\"});</script>";
  const std::string data =
      R"J({"responseContext":{"visitorData":"Cgt2aXNpdG9y"},"contents":{"twoColumnBrowseResultsRenderer":{"tabs":[{"tabRenderer":{"selected":true,"content":{"sectionListRenderer":{"contents":[{"itemSectionRenderer":{"contents":[{"playlistVideoListRenderer":{"contents":[)J" +
      playlist_entries(1, 100, "4qmFsgKFARIkVkxQTGFiYw") +
      R"J(],"playlistId":"PLabc","isEditable":false,"canReorder":false}}]}}]}}}}]}},"header":{"playlistHeaderRenderer":{"title":{"simpleText":"Přednášky"}}},"metadata":{"playlistMetadataRenderer":{"title":"Přednášky"}}})J";
  // Markup and script before and after the data, as much as a real page.
  const std::size_t filler = size > data.size() + page.size()
                                 ? (size - data.size() - page.size()) / 2
                                 : 0;
  // Adds whole markup-and-script pairs until at least `amount` bytes have been added, so it can
  // overshoot by up to one pair; an amount of 0 adds nothing.
  const auto fill = [&](std::size_t amount) {
    const std::size_t target = page.size() + amount;
    while (page.size() < target) {
      page += MARKUP_PIECE;
      page += SCRIPT_PIECE;
    }
  };
  // Each side gets half of what `size` leaves after the head and the data, so the data sits near
  // the middle; the script wrapper and closing tags put the result slightly above `size`.
  fill(filler);
  // The data goes in as one script assignment, so a reader must find `ytInitialData = ` and the
  // object's end inside the markup.
  page += "<script nonce=\"n0nce\">var ytInitialData = " + data + ";</script>";
  fill(filler);
  page += "</body></html>";
  return page;
}

// Entries 101 to 200 end in a token different from the page's, so the page's continuation and this
// answer's continuation can be told apart by token.
std::string continuation_answer() {
  return R"J({"responseContext":{"visitorData":"Cgt2aXNpdG9y"},"onResponseReceivedActions":[{"clickTrackingParams":"CAAQhGciEwi","appendContinuationItemsAction":{"continuationItems":[)J" +
         playlist_entries(101, 200, "4qmFsgKFARIkVkxQTGFiYx") +
         R"J(],"targetId":"pl-video-listPLabc"}}]})J";
}

std::string captions_json(const std::string& video_id) {
  const std::string base =
      "https://www.youtube.com/api/timedtext?v=" + video_id +
      "\\u0026caps=asr\\u0026xoaf=5\\u0026hl=en"
      "\\u0026ip=0.0.0.0\\u0026ipbits=0"
      "\\u0026expire=1734220800\\u0026sparams=ip"
      "\\u0026signature=ABCDEF0123456789\\u0026key=yt8";
  std::string json =
      R"J({"playerCaptionsRenderer":{"baseUrl":")J" + base +
      R"J(","visibility":"UNIVERSAL"},"playerCaptionsTracklistRenderer":)J"
      R"J({"captionTracks":[{"baseUrl":")J" +
      base +
      R"J(\u0026lang=cs","name":{"simpleText":"Čeština"},)J"
      R"J("vssId":".cs","languageCode":"cs","isTranslatable":true,)J"
      R"J("trackName":""},{"baseUrl":")J" +
      base +
      R"J(\u0026kind=asr\u0026lang=en","name":{"simpleText":)J"
      R"J("English (auto-generated)"},"vssId":"a.en","languageCode":)J"
      R"J("en","kind":"asr","isTranslatable":true,"trackName":""}],)J"
      R"J("audioTracks":[{"captionTrackIndices":[0,1]}],)J"
      R"J("translationLanguages":[)J";
  // 120 translation languages: codes cycle through the 12 above, names are "Language 0" to
  // "Language 119".
  for (int i = 0; i < 120; ++i) {
    const std::string code(
        LANGUAGES[static_cast<std::size_t>(i) % LANGUAGES.size()]);
    if (i > 0) json += ',';
    json += R"J({"languageCode":")J" + code + std::to_string(i) +
            R"J(","languageName":{"simpleText":"Language )J" +
            std::to_string(i) + R"J("}})J";
  }
  // Closes the translation list and both open objects; the result is one JSON value the watch page
  // embeds after "captions":.
  json += R"J(],"defaultAudioTrackIndex":0}})J";
  return json;
}

// Builds header, markup up to half of `size`, the player response with the captions, markup up to
// `size`, then closing tags.
std::string watch_page(const std::string& video_id, std::size_t size) {
  std::string page =
      "<!DOCTYPE html><html lang=\"cs-CZ\"><head><title>Video</title>";
  // The extra 16 KB leaves room for the player response and the last pair's overshoot, so
  // appending should not need to reallocate.
  page.reserve(size + 16384);
  // Unlike fill in playlist_page, the target here is an absolute page size, not an amount to add.
  const auto fill_to = [&](std::size_t target) {
    while (page.size() < target) {
      page += MARKUP_PIECE;
      page += SCRIPT_PIECE;
    }
  };
  // Places the player response at about the page's middle: with the default 1,500,000, it starts
  // just past 750,000 bytes.
  fill_to(size / 2);
  page +=
      "<script>var ytInitialPlayerResponse = {\"responseContext\":{},"
      "\"playabilityStatus\":{\"status\":\"OK\"},\"captions\":";
  page += captions_json(video_id);
  page += ",\"videoDetails\":{\"videoId\":\"" + video_id +
          "\",\"title\":\"Dnešní díl\",\"lengthSeconds\":\"10800\"}};"
          "</script>";
  // Adds nothing when the page is already past `size`, which happens only if `size` is smaller
  // than the head plus the player response.
  fill_to(size);
  page += "</body></html>";
  return page;
}

// Each entry gets an evenly spaced start, a fixed 2.73 s duration, and one of eight lines in turn.
std::string timed_text_document(int entries) {
  constexpr std::array<std::string_view, 8> LINES = {
      "so I don&amp;#39;t think that&amp;#39;s what we&amp;#39;re doing here",
      "[Music]",
      "a teď se podíváme na to, jak to funguje v praxi",
      "he said &amp;quot;just ship it&amp;quot; and left",
      "&amp;lt;i&amp;gt;narrator&amp;lt;/i&amp;gt; the night was dark",
      "Tom &amp;amp; Jerry, AT&amp;amp;T and R&amp;amp;D",
      "and then we\nmove on to the next part of the talk",
      "&lt;font color=&quot;#E5E5E5&quot;&gt;okay&lt;/font&gt; right",
  };
  // Three hours, 10800 seconds, over which the starts are spread.
  constexpr double LENGTH = 3 * 60 * 60;
  std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><transcript>";
  // The longest tag, with a start near 10800.000, is under 40 characters, so 96 holds it.
  char attributes[96];
  for (int i = 0; i < entries; ++i) {
    // LENGTH is a double, so the division is not integral: with 6000 entries, i = 1 gives 1.8,
    // written as 1.880 after the 0.08 offset.
    const double start = LENGTH * i / entries;
    std::snprintf(attributes, sizeof attributes,
                  "<text start=\"%.3f\" dur=\"%.3f\">", start + 0.08, 2.73);
    doc += attributes;
    // Entry i takes line i mod 8, so every line recurs every eight entries; one holds a raw
    // newline and the last uses single rather than double entity escapes.
    doc += LINES[static_cast<std::size_t>(i) % LINES.size()];
    doc += "</text>";
  }
  // Closes the root element opened with the declaration; with 0 entries the document is just the
  // declaration and an empty transcript.
  doc += "</transcript>";
  return doc;
}

}  // namespace bench
