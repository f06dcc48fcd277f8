// The single-video fetch end to end against a local HTTPS service under the
// service's real host names (a 1.5 MB watch page, a 6,000-line timed-text
// document, both gzip-compressed as the service sends them), beside its two
// parts: the bare transfer of the same two bodies, and our own processing
// of the same texts without any network. The share of our processing is
// BM_OwnProcessing over BM_GetTranscript.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/fixtures.hpp"
#include "http/session.hpp"
#include "sublimo/facade.hpp"
#include "sublimo/transcripts.hpp"
#include "sublimo_internals.hpp"
#include "tests/support/support.hpp"
#include "transcript_list_fetcher.hpp"

namespace {

const std::string VIDEO_ID = "Ab3_De6-Gh9";
constexpr int ENTRIES = 6000;

struct Service {
  std::string page = bench::watch_page(VIDEO_ID);
  std::string document = bench::timed_text_document(ENTRIES);
  test_support::LocalServer youtube;
  test_support::HostRouting routing{youtube};

  Service() {
    youtube.serve_gzip("/watch", page);
    youtube.serve_gzip("/api/timedtext", document, "text/xml; charset=utf-8");
  }
};

Service& service() {
  static Service instance;
  return instance;
}

void BM_GetTranscript(benchmark::State& state) {
  service();
  for (auto _ : state) {
    const auto entries = sublimo::Sublimo::get_transcript(VIDEO_ID, {"cs"});
    if (entries.size() != ENTRIES) {
      state.SkipWithError("wrong number of entries");
      break;
    }
    benchmark::DoNotOptimize(entries);
  }
}
BENCHMARK(BM_GetTranscript)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two requests of BM_GetTranscript on a new session, closed between
// them as the facade does, and nothing else.
void BM_TransferOnly(benchmark::State& state) {
  const Service& env = service();
  const sublimo::detail::Headers headers = {{"Accept-Language", "en-US"}};
  for (auto _ : state) {
    sublimo::detail::HttpSession session;
    const auto page =
        session.get("https://www.youtube.com/watch?v=" + VIDEO_ID, headers);
    session.close();
    const auto document = session.get(
        "https://www.youtube.com/api/timedtext?v=" + VIDEO_ID + "&lang=cs",
        headers);
    if (page.text.size() != env.page.size() ||
        document.text.size() != env.document.size()) {
      state.SkipWithError("wrong body size");
      break;
    }
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(BM_TransferOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// What BM_GetTranscript does with the two texts once they have arrived:
// page decoding, the cut and parse of the description, the catalogue, the
// search, and the timed-text parse.
void BM_OwnProcessing(benchmark::State& state) {
  const std::string page = bench::watch_page(VIDEO_ID);
  const std::string document = bench::timed_text_document(ENTRIES);
  const sublimo::detail::TranscriptListFetcher fetcher(nullptr);
  for (auto _ : state) {
    const std::string html = sublimo::detail::unescape(page);
    const sublimo::TranscriptList list = sublimo::TranscriptList::build(
        nullptr, VIDEO_ID, fetcher._extract_captions_json(html, VIDEO_ID));
    benchmark::DoNotOptimize(list.find_transcript({"cs"}));
    const auto entries = sublimo::detail::TranscriptParser().parse(document);
    benchmark::DoNotOptimize(entries);
  }
}
BENCHMARK(BM_OwnProcessing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
