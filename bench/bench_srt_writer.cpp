// Benchmarks of the SRT writer over realistic Czech caption lines: the
// cue-text wrapper (goal: at least 50 MB/s), the timestamp formatter, and a
// whole 10,000-cue file (goal: a median under 10 ms).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "front_end/srt_writer.hpp"

namespace {

// Lines as automatic and manual Czech captions carry them: mostly short,
// some long enough to wrap or fold, a few with a line break or a
// no-break space inside.
const char* const CAPTION_LINES[] = {
    "Dobrý den, vítejte u dalšího dílu.",
    "Dnes si ukážeme, jak z videa získat titulky a uložit je do souboru.",
    "V dnešním díle se podíváme, jak připravit titulky k videu, jak je "
    "uložit do souboru a jak je potom nahrát zpět.",
    "Začínáme.",
    "[hudba]",
    "takže když se podíváte sem,\ntak tady vidíte tu nabídku",
    "a teď klikneme na tlačítko Uložit",
    "Příliš žluťoučký kůň úpěl ďábelské ódy.",
    "No a to je vlastně všechno, co jsem vám dneska chtěl ukázat.",
    "Nezapomeňte odebírat kanál a dát like, pokud se vám video líbilo.",
    "Cena je 1\u00A0299\u00A0Kč včetně DPH.",
    "ehm",
    "a to je ta důležitá věc, kterou si musíte zapamatovat, protože bez "
    "ní to prostě nebude fungovat, a pak se budete divit, proč vám to "
    "nejde",
    "Teplota dnes vystoupá až na 28 °C.",
    "Děkuji za pozornost a uvidíme se příště!",
    "„Tohle je citace,“ řekl a odešel.",
};

std::vector<std::string> caption_lines(std::size_t count) {
  std::vector<std::string> lines;
  lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    lines.emplace_back(CAPTION_LINES[i % std::size(CAPTION_LINES)]);
  }
  return lines;
}

void BM_SplitText(benchmark::State& state) {
  const std::vector<std::string> lines = caption_lines(1000);
  std::size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size();
  for (auto _ : state) {
    for (const std::string& line : lines) {
      benchmark::DoNotOptimize(front_end::split_text(line));
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_SplitText);

void BM_FormatSrtTime(benchmark::State& state) {
  std::vector<double> times;
  for (int i = 0; i < 1000; ++i) times.push_back(i * 3.217 + 0.001 * i);
  for (auto _ : state) {
    for (double time : times) {
      benchmark::DoNotOptimize(front_end::format_srt_time(time));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(times.size()));
}
BENCHMARK(BM_FormatSrtTime);

// 10,000 cues written in the format of the argument (0 SRT, 1 WebVTT,
// 2 text), the whole file composed in memory first.
void BM_WriteSubtitles(benchmark::State& state) {
  constexpr front_end::SubtitleFormat formats[] = {
      front_end::SubtitleFormat::srt, front_end::SubtitleFormat::vtt,
      front_end::SubtitleFormat::txt};
  const front_end::SubtitleFormat format =
      formats[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(std::string(front_end::name_of(format)));
  const std::vector<std::string> lines = caption_lines(10000);
  std::vector<sublimo::TranscriptEntry> transcript;
  transcript.reserve(lines.size());
  double start = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Overlapping entries now and then, as automatic captions have them.
    const double duration = 1.5 + static_cast<double>(i % 7) * 0.37;
    transcript.push_back({lines[i], start, duration});
    start += i % 5 == 0 ? duration * 0.8 : duration;
  }
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("titulky-bench-writer" + std::string(front_end::suffix_of(format)));
  const std::string name = file.string();
  for (auto _ : state) {
    front_end::write_subtitles(transcript, name, format);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(transcript.size()));
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}
BENCHMARK(BM_WriteSubtitles)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
