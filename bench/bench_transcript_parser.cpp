// Parsing the timed-text document of a three-hour video: 6,000 caption
// lines with the escapes the service writes (&amp;#39; and the like).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "sublimo/_transcript_parser.hpp"

namespace {

std::string three_hour_document() {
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
  constexpr int ENTRIES = 6000;
  constexpr double LENGTH = 3 * 60 * 60;
  std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><transcript>";
  char attributes[96];
  for (int i = 0; i < ENTRIES; ++i) {
    const double start = LENGTH * i / ENTRIES;
    std::snprintf(attributes, sizeof attributes,
                  "<text start=\"%.3f\" dur=\"%.3f\">", start + 0.08, 2.73);
    doc += attributes;
    doc += LINES[static_cast<std::size_t>(i) % LINES.size()];
    doc += "</text>";
  }
  doc += "</transcript>";
  return doc;
}

void parse(benchmark::State& state, bool preserve_formatting) {
  const std::string doc = three_hour_document();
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
