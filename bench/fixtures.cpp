// Realistic inputs for the benchmarks.
#include "bench/fixtures.hpp"

#include <array>
#include <cstdio>
#include <string_view>

namespace bench {

namespace {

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

}  // namespace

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
  for (int i = 0; i < 120; ++i) {
    const std::string code(
        LANGUAGES[static_cast<std::size_t>(i) % LANGUAGES.size()]);
    if (i > 0) json += ',';
    json += R"J({"languageCode":")J" + code + std::to_string(i) +
            R"J(","languageName":{"simpleText":"Language )J" +
            std::to_string(i) + R"J("}})J";
  }
  json += R"J(],"defaultAudioTrackIndex":0}})J";
  return json;
}

std::string watch_page(const std::string& video_id, std::size_t size) {
  std::string page =
      "<!DOCTYPE html><html lang=\"cs-CZ\"><head><title>Video</title>";
  page.reserve(size + 16384);
  const auto fill_to = [&](std::size_t target) {
    while (page.size() < target) {
      page += MARKUP_PIECE;
      page += SCRIPT_PIECE;
    }
  };
  fill_to(size / 2);
  page +=
      "<script>var ytInitialPlayerResponse = {\"responseContext\":{},"
      "\"playabilityStatus\":{\"status\":\"OK\"},\"captions\":";
  page += captions_json(video_id);
  page += ",\"videoDetails\":{\"videoId\":\"" + video_id +
          "\",\"title\":\"Dnešní díl\",\"lengthSeconds\":\"10800\"}};"
          "</script>";
  fill_to(size);
  page += "</body></html>";
  return page;
}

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
  constexpr double LENGTH = 3 * 60 * 60;
  std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><transcript>";
  char attributes[96];
  for (int i = 0; i < entries; ++i) {
    const double start = LENGTH * i / entries;
    std::snprintf(attributes, sizeof attributes,
                  "<text start=\"%.3f\" dur=\"%.3f\">", start + 0.08, 2.73);
    doc += attributes;
    doc += LINES[static_cast<std::size_t>(i) % LINES.size()];
    doc += "</text>";
  }
  doc += "</transcript>";
  return doc;
}

}  // namespace bench
