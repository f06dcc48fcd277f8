// Benchmarks of the cookie-file reader: a browser export of 100,000 lines
// (cookies, comments and HttpOnly lines, some replacing earlier ones) read
// from a real file, and the same text parsed in memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "http/cookie_file.hpp"

namespace {

constexpr std::int64_t NOW = 1'700'000'000;
constexpr int LINE_COUNT = 100'000;

std::string make_cookie_text() {
  std::string text = "# Netscape HTTP Cookie File\n";
  for (int i = 1; i < LINE_COUNT; ++i) {
    const std::string n = std::to_string(i);
    if (i % 10 == 0) {
      text += "# a comment line number " + n + "\n";
    } else if (i % 10 == 1) {
      text += "#HttpOnly_.Example" + std::to_string(i % 97) +
              ".com\tTRUE\t/\tTRUE\t2000000000\tSID" + n +
              "\tAKEyXzU8c2Vzc2lvbi10b2tlbi12YWx1ZS0" + n + "\n";
    } else {
      // Every fifth name repeats, so replacements are part of the load.
      text += "www.example" + std::to_string(i % 97) + ".com\tFALSE\t/path/" +
              std::to_string(i % 7) + "\tFALSE\t" +
              (i % 13 == 0 ? "1600000000" : "2000000000.5") + "\tname" +
              std::to_string(i % 5 == 0 ? i % 50 : i) +
              "\tvalue-of-a-typical-length-" + n + "\r\n";
    }
  }
  return text;
}

const std::string& cookie_text() {
  static const std::string text = make_cookie_text();
  return text;
}

const std::string& cookie_file() {
  static const std::string path = [] {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("bench_cookie_file." + std::to_string(::getpid()) + ".txt");
    std::ofstream out(file, std::ios::binary);
    out << cookie_text();
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file.string();
  }();
  return path;
}

void BM_ReadCookieFile(benchmark::State& state) {
  const std::string& path = cookie_file();
  for (auto _ : state) {
    benchmark::DoNotOptimize(sublimo::detail::read_cookie_file(path, NOW));
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(cookie_text().size()));
}
BENCHMARK(BM_ReadCookieFile)->Unit(benchmark::kMillisecond);

void BM_ParseCookieText(benchmark::State& state) {
  const std::string& text = cookie_text();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        sublimo::detail::parse_cookie_text(text, NOW, "cookies.txt"));
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseCookieText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(cookie_file());
  return 0;
}
