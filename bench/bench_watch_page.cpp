// From the text of a 1.5 MB watch page to the finished catalogue: the
// whole-page decoding, the cut of the caption-track description, the JSON
// parse and the build.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "bench/fixtures.hpp"
#include "sublimo/transcripts.hpp"
#include "sublimo_internals.hpp"
#include "transcript_list_fetcher.hpp"

namespace {

void BM_PageToCatalogue(benchmark::State& state) {
  const std::string video_id = "Ab3_De6-Gh9";
  const std::string page = bench::watch_page(video_id);
  const sublimo::detail::TranscriptListFetcher fetcher(nullptr);
  for (auto _ : state) {
    const std::string html = sublimo::detail::unescape(page);
    benchmark::DoNotOptimize(sublimo::TranscriptList::build(
        nullptr, video_id, fetcher._extract_captions_json(html, video_id)));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(page.size()));
}

}  // namespace

BENCHMARK(BM_PageToCatalogue)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
