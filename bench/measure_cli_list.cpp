// What titulky-cli costs for 200 videos: the tests' build of the program
// (cli_under_test, the real run with its network led to a local service)
// run under /usr/bin/time -v against a service that answers every request
// after 50 ms, once with a playlist's address and once with a file of 200
// addresses. Prints each run's wall time and peak memory (maximum resident
// set size) and their medians.
//
// Usage: measure_cli_list CLI_UNDER_TEST [RUNS [ADDRESSES]]
// (ADDRESSES: how many lines the file has, 200 by default, to see how the
// peak follows the list's length)
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bench/list_service.hpp"
#include "tests/cli/child_process.hpp"

namespace {

namespace fs = std::filesystem;

struct Measured {
  double seconds = 0;
  long peak_kib = 0;
  int status = -1;
  std::size_t files = 0;
};

// "Elapsed (wall clock) time (h:mm:ss or m:ss): 0:10.53" as seconds.
double wall_seconds(const std::string& report) {
  const std::string key = "Elapsed (wall clock) time (h:mm:ss or m:ss): ";
  const std::size_t at = report.find(key);
  if (at == std::string::npos) return -1;
  std::string text = report.substr(at + key.size());
  text = text.substr(0, text.find('\n'));
  double seconds = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = text.find(':', start);
    const double part = std::stod(text.substr(start, colon - start));
    seconds = seconds * 60 + part;
    if (colon == std::string::npos) return seconds;
    start = colon + 1;
  }
}

long peak_kib(const std::string& report) {
  const std::string key = "Maximum resident set size (kbytes): ";
  const std::size_t at = report.find(key);
  return at == std::string::npos ? -1
                                 : std::stol(report.substr(at + key.size()));
}

Measured measure(const std::string& cli, const bench::ListService& service,
                 const fs::path& folder,
                 const std::vector<std::string>& arguments) {
  fs::remove_all(folder / "out");
  std::vector<std::string> command = {"/usr/bin/time",
                                      "-v",
                                      cli,
                                      std::to_string(service.youtube.port()),
                                      test_support::test_ca_file(),
                                      "-q",
                                      "-o",
                                      "out"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  test_cli::ChildProcess::Options options;
  options.folder = folder.string();
  test_cli::ChildProcess child(command, options);
  const test_cli::Finished finished = child.finish(std::chrono::seconds(300));
  Measured measured;
  measured.status = finished.status;
  measured.seconds = wall_seconds(finished.error);
  measured.peak_kib = peak_kib(finished.error);
  std::error_code error;
  for (auto entry = fs::directory_iterator(folder / "out", error);
       !error && entry != fs::directory_iterator(); entry.increment(error)) {
    ++measured.files;
  }
  if (finished.status != 0) std::cerr << finished.error;
  return measured;
}

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: measure_cli_list CLI_UNDER_TEST [RUNS [ADDRESSES]]\n";
    return 2;
  }
  // The program runs in a folder of its own.
  const std::string cli = fs::absolute(argv[1]).string();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const int addresses = argc > 3 ? std::max(1, std::atoi(argv[3])) : 200;
  const bench::ListService service;
  const test_support::TempDir folder;
  std::string list;
  for (int i = 1; i <= addresses; ++i) {
    std::string id = "vid" + std::to_string(i);
    id.resize(11, '_');
    list += "https://www.youtube.com/watch?v=" + id + "\n";
  }
  folder.write_file("adresy.txt", list);

  const std::vector<std::pair<std::string, std::vector<std::string>>> forms = {
      {"a playlist of 200 videos",
       {"https://www.youtube.com/playlist?list=PLabc"}},
      {"a file of " + std::to_string(addresses) + " addresses",
       {"-i", "adresy.txt"}},
  };
  bool ok = true;
  for (const auto& [name, arguments] : forms) {
    std::vector<double> seconds;
    std::vector<long> peaks;
    for (int run = 0; run < runs; ++run) {
      const Measured measured = measure(cli, service, folder.path(), arguments);
      std::cout << name << ", run " << run + 1 << ": " << measured.seconds
                << " s, peak " << measured.peak_kib / 1024.0 << " MiB, "
                << measured.files << " files, status " << measured.status
                << "\n";
      const std::size_t expected =
          arguments.front() == "-i" ? static_cast<std::size_t>(addresses) : 200;
      ok = ok && measured.status == 0 && measured.files == expected;
      seconds.push_back(measured.seconds);
      peaks.push_back(measured.peak_kib);
    }
    std::cout << name << ": median " << median(seconds) << " s, peak "
              << median(peaks) / 1024.0 << " MiB (50 ms per answer)\n";
  }
  return ok ? 0 : 1;
}
