// A playlist of 200 videos into a folder, through the program's own action
// and the real library, against a local HTTPS service that answers every
// request after 50 ms, as a distant server does: two videos at a time
// against one after another. Each run also reports the memory the process
// holds afterwards, which must not grow with the list beyond its entries.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/list_service.hpp"
#include "front_end/list_work.hpp"
#include "front_end/srt_writer.hpp"
#include "front_end/youtube_service.hpp"
#include "tests/support/support.hpp"

namespace {

bench::ListService& service() {
  static bench::ListService instance;
  return instance;
}

// The user of the run: no questions, files written as the windows write
// them.
class QuietChannel final : public front_end::Channel {
 public:
  void progress(const front_end::Progress&) override {}
  bool ask(const front_end::MessageBox&) override { return false; }
  std::optional<std::string> ask_file_name(const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> ask_folder(const std::string&) override {
    return std::nullopt;
  }
  bool stop_requested() override { return false; }
  void write(const std::vector<sublimo::TranscriptEntry>& transcript,
             const std::string& file,
             front_end::SubtitleFormat format) override {
    front_end::write_subtitles(transcript, file, format);
  }
};

// The memory the process holds now, in MiB.
double resident_mib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) *
         static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_PlaylistOf200(benchmark::State& state) {
  service();
  const test_support::TempDir folder;
  const auto lanes = static_cast<std::size_t>(state.range(0));
  std::size_t saved = 0;
  for (auto _ : state) {
    front_end::ListWork work(std::make_shared<front_end::YouTubeService>(), {},
                             folder.path().string(), std::string("PLabc"));
    work.set_lanes(lanes);
    QuietChannel channel;
    work.run(channel);
    saved = work.outcome().saved;
  }
  if (saved != 200) state.SkipWithError("not every video was saved");
  state.counters["videos"] = static_cast<double>(saved);
  state.counters["resident_MiB"] = resident_mib();
}
// One after another (1), then two at a time (2).
BENCHMARK(BM_PlaylistOf200)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
