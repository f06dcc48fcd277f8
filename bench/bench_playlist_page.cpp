// Reading a playlist: a 1 MB page with its first 100 videos (finding
// ytInitialData, the scan for its end, the parse, the list and the title),
// and an answer of the browse service with 100 more.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/fixtures.hpp"
#include "youtube/playlist_page.hpp"

namespace {

void BM_PlaylistPage(benchmark::State& state) {
  const std::string page = bench::playlist_page();
  for (auto _ : state) {
    const sublimo::detail::PlaylistPage read =
        sublimo::detail::read_playlist_page(page, "PLabc");
    if (read.videos.size() != 100 || !read.continuation) {
      state.SkipWithError("the page did not read");
    }
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(page.size()));
}

void BM_ContinuationAnswer(benchmark::State& state) {
  const std::string answer = bench::continuation_answer();
  for (auto _ : state) {
    std::vector<sublimo::PlaylistVideo> videos;
    benchmark::DoNotOptimize(
        sublimo::detail::read_continuation_answer(answer, videos));
    if (videos.size() != 100) state.SkipWithError("the answer did not read");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(answer.size()));
}

}  // namespace

BENCHMARK(BM_PlaylistPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContinuationAnswer)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
