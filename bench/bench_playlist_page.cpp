// Reading a playlist: a 1 MB page with its first 100 videos (finding
// ytInitialData, the scan for its end, the parse, the list and the title),
// and an answer of the browse service with 100 more; and hostile pages near
// the 64 MiB bound on answers, whose cost is the reader's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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

// The benchmark page with `filler` repeated in front of its data
// (`"hostile":[filler,filler,…],`) until the page holds about 57 MiB.
std::string hostile_page(const std::string& filler) {
  constexpr std::size_t SIZE = 57u << 20;
  const std::string page = bench::playlist_page();
  const std::string opening = "var ytInitialData = {";
  const std::size_t at = page.find(opening) + opening.size();
  std::string hostile;
  hostile.reserve(SIZE + page.size());
  hostile.append(page, 0, at);
  hostile += "\"hostile\":[";
  while (hostile.size() < SIZE) hostile += filler + ",";
  hostile += filler + "],";
  hostile.append(page, at);
  return hostile;
}

// Builds and reads the page of `filler` in a child process, so that the
// child's peak resident set is the reader's (the page itself included);
// reports it, the peak before reading (the page alone) and the reading's
// time. The child's status tells whether the page read as a list of 100
// videos.
void read_hostile_page(benchmark::State& state, const std::string& filler) {
  double peak_mib = 0;
  double page_mib = 0;
  double seconds = 0;
  for (auto _ : state) {
    int times[2];
    if (pipe(times) != 0) state.SkipWithError("no pipe");
    const pid_t child = fork();
    if (child == 0) {
      const std::string page = hostile_page(filler);
      rusage before{};
      getrusage(RUSAGE_SELF, &before);
      const auto start = std::chrono::steady_clock::now();
      int status = 0;
      try {
        const auto read = sublimo::detail::read_playlist_page(page, "PLabc");
        status = read.videos.size() == 100 ? 0 : 2;
      } catch (...) {
        status = 3;
      }
      const double figures[2] = {
          std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                        start)
              .count(),
          static_cast<double>(before.ru_maxrss) / 1024.0};
      [[maybe_unused]] const auto written =
          write(times[1], figures, sizeof figures);
      _exit(status);
    }
    close(times[1]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    double figures[2] = {0, 0};
    if (read(times[0], figures, sizeof figures) == sizeof figures) {
      seconds = figures[0];
      page_mib = figures[1];
    }
    close(times[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the hostile page did not read as the list");
    }
    peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  }
  state.counters["peak_MiB"] = peak_mib;
  state.counters["page_MiB"] = page_mib;
  state.counters["read_s"] = seconds;
}

// About 20 million empty objects.
void BM_HostilePageEmptyObjects(benchmark::State& state) {
  read_hostile_page(state, "{}");
}

// Arrays nested 250 deep, under the nesting bound, again and again.
void BM_HostilePageDeepNesting(benchmark::State& state) {
  read_hostile_page(state, std::string(250, '[') + std::string(250, ']'));
}

}  // namespace

BENCHMARK(BM_PlaylistPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContinuationAnswer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostilePageEmptyObjects)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_HostilePageDeepNesting)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

BENCHMARK_MAIN();
