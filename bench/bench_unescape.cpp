// Throughput of unescape on watch-page-sized text: with a character
// reference every ~100 bytes, and with none at all.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "sublimo_internals.hpp"

namespace {

constexpr std::size_t PAGE_SIZE = 1500 * 1000;

// Markup and script data in the proportions of a watch page: about one
// reference per 100 bytes, most of them the common ones, a few legacy
// names without ";", a bare ampersand, and long stretches of plain script.
constexpr std::array<std::string_view, 9> CHUNKS = {
    R"page(<link rel="alternate" href="https://www.youtube.com/watch?v=dQw4w9WgXcQ&amp;feature=share&amp;t=42"><meta property="og:title" content="Rick&#39;s video">)page",
    R"page(var ytInitialData = {"contents":{"twoColumnWatchNextResults":{"results":{"results":{"contents":[{"videoPrimaryInfoRenderer":{"title":{"runs":[{"text":"Never Gonna Give You Up"}]},"viewCount":{"videoViewCountRenderer":{"viewCount":{"simpleText":"1 612 345 678 zhlédnutí"},"shortViewCount":{"simpleText":"1,6 mld. zhlédnutí"}}},"videoActions":{"menuRenderer":{"items":[{"menuServiceItemRenderer":{"text":{"runs":[{"text":"Nahlásit"}]},"icon":{"iconType":"FLAG"},"trackingParams":"CPkBEMyrARgAIhMI9dTfhcGFhwMVhd9JBx0IhAgQ"}}]}}}}]}}}}};)page",
    R"page({&quot;captionTracks&quot;:[{&quot;baseUrl&quot;:&quot;https://www.youtube.com/api/timedtext?v=dQw4w9WgXcQ&amp;caps=asr&amp;xoaf=5&amp;lang=cs&quot;,)page",
    R"page("playerConfig":{"audioConfig":{"loudnessDb":1.8200006,"perceptualLoudnessDb":-12.179999,"enablePerFormatLoudness":true},"streamSelectionConfig":{"maxBitrate":"3280000"},"mediaCommonConfig":{"dynamicReadaheadConfig":{"maxReadAheadMediaTimeMs":120000,"minReadAheadMediaTimeMs":15000,"readAheadGrowthRateMs":1000}},"webPlayerConfig":{"useCobaltTvosDash":true,"webPlayerActionsPorting":{"getSharePanelCommand":{"clickTrackingParams":"CAAQu2kiEwj11N-FwYWHAxWF30kHHQiECBA=","commandMetadata":{"webCommandMetadata":{"sendPost":true,"apiUrl":"/youtubei/v1/share/get_share_panel"}}}}}},)page",
    R"page(<div class="description">Příliš žluťoučký kůň &lt;b&gt;úpěl&lt;/b&gt; ďábelské ódy &copy 2024 &mdash; AT&T &#x1F600; &#8212; konec</div>)page",
    R"page(var ytInitialPlayerResponse = {"responseContext":{"serviceTrackingParams":[{"service":"GFEEDBACK","params":[{"key":"is_viewed_live","value":"False"}, &#123;]}]}};)page",
    R"page("microformat":{"playerMicroformatRenderer":{"thumbnail":{"thumbnails":[{"url":"https://i.ytimg.com/vi/dQw4w9WgXcQ/maxresdefault.jpg","width":1280,"height":720}]},"embed":{"iframeUrl":"https://www.youtube.com/embed/dQw4w9WgXcQ","width":1280,"height":720},"title":{"simpleText":"Rick Astley - Never Gonna Give You Up (Official Music Video)"},
    "lengthSeconds" : "213",
    "ownerProfileUrl" : "http://www.youtube.com/@RickAstleyYT",
    "externalChannelId" : "UCuAXFkgsw1L7xaCfnd5JJOw",
    "isFamilySafe" : true,
    "availableCountries" : [
      "AD", "AE", "AF", "AG", "AI", "AL", "AM", "AO", "AQ",
      "AR", "AS", "AT", "AU", "AW", "AX", "AZ", "BA", "BB",
      "BD", "BE", "BF", "BG", "BH", "BI", "BJ"
    ]
}
},)page",
    R"page(<script nonce="abc123">window.ytcfg.set({"INNERTUBE_API_KEY":"AIzaSyAO_FJ2SlqU8Q4STEHLGCilw_Y9_11qcW8","LATEST_ECATCHER_SERVICE_TRACKING_PARAMS":{"client.name":"WEB"}, &quot;x&quot;:1});</script>)page",
    R"page(<span class="title" dir="auto">Never Gonna Give You Up &amp; more &#8211; Official Music Video (4K Remaster) &nbsp;&middot;&nbsp; 1,6 mld. zhlédnutí</span>)page",
};

std::string page_with_references() {
  std::string page;
  page.reserve(PAGE_SIZE + 256);
  for (std::size_t i = 0; page.size() < PAGE_SIZE; ++i) {
    page += CHUNKS[i % CHUNKS.size()];
    page += '\n';
  }
  return page;
}

std::string page_without_references() {
  std::string page = page_with_references();
  for (char& c : page) {
    if (c == '&') c = '+';
  }
  return page;
}

void run(benchmark::State& state, const std::string& page) {
  for (auto _ : state) {
    std::string decoded = sublimo::detail::unescape(page);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(page.size()));
}

void BM_unescape_page_with_references(benchmark::State& state) {
  static const std::string page = page_with_references();
  run(state, page);
}
BENCHMARK(BM_unescape_page_with_references)->Unit(benchmark::kMicrosecond);

void BM_unescape_page_without_ampersand(benchmark::State& state) {
  static const std::string page = page_without_references();
  run(state, page);
}
BENCHMARK(BM_unescape_page_without_ampersand)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
