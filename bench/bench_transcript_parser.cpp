// Parsing the timed-text document of a three-hour video: 6,000 caption
// lines with the escapes the service writes (&amp;#39; and the like).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/fixtures.hpp"
#include "sublimo_internals.hpp"

namespace {

void parse(benchmark::State& state, bool preserve_formatting) {
  const std::string doc = bench::timed_text_document();
  const sublimo::detail::TranscriptParser parser(preserve_formatting);
  for (auto _ : state) {
    benchmark::DoNotOptimize(parser.parse(doc));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(doc.size()));
}

void BM_ParseThreeHours(benchmark::State& state) { parse(state, false); }
void BM_ParseThreeHoursPreservingFormatting(benchmark::State& state) {
  parse(state, true);
}

}  // namespace

BENCHMARK(BM_ParseThreeHours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseThreeHoursPreservingFormatting)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
