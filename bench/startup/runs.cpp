// The runs of the start-up probes and their report.
#include "bench/startup/runs.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace startup {

namespace {

// Fewer runs would let a few slow starts move the median.
constexpr int MINIMUM_RUNS = 9;

// Keeps what follows the last "/" or "\", so paths from either platform lose their folders; a path
// with neither comes back whole, and "dir/" gives an empty name.
std::string base_name(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path
                                                     : path.substr(slash + 1));
}

std::optional<int> parse_number(const std::string& text) {
  int number = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be the number: "12x" leaves end short of the text's end and gives none, as
  // do an empty text and a value beyond int's range.
  if (error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return number;
}

std::string milliseconds(double value) {
  char text[32];
  // Seven columns with one decimal, so "  123.4" and "    5.0" line up in the report's rows.
  std::snprintf(text, sizeof text, "%7.1f", value);
  return text;
}

}  // namespace

std::optional<Arguments> parse_arguments(const std::vector<std::string>& args,
                                         std::ostream& errors) {
  Arguments parsed;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // An option given as the last argument has no value after it, so it falls through to the
    // positional list and makes the count of four fail.
    if ((args[i] == "--runs" || args[i] == "--pause") && i + 1 < args.size()) {
      const bool runs = args[i] == "--runs";
      // A pause of 0 is allowed; fewer than MINIMUM_RUNS runs is refused.
      const int minimum = runs ? MINIMUM_RUNS : 0;
      const std::optional<int> number = parse_number(args[i + 1]);
      if (!number || *number < minimum) {
        errors << args[i] << " takes a number of at least " << minimum << '\n';
        return std::nullopt;
      }
      (runs ? parsed.runs : parsed.pause_ms) = *number;
      // Steps over the value just consumed.
      ++i;
    } else if (args[i] == "--verbose") {
      parsed.verbose = true;
    } else {
      // Any unknown "--" option lands here too and shows up as a wrong count of positional
      // arguments.
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 4) {
    errors << "usage: startup_probe [--runs N] [--pause MS] [--verbose] "
              "PROGRAM TITLE BASELINE_PROGRAM BASELINE_TITLE\n";
    return std::nullopt;
  }
  parsed.measured = {positional[0], positional[1]};
  parsed.baseline = {positional[2], positional[3]};
  return parsed;
}

double median(std::vector<double> values) {
  if (values.empty()) throw std::invalid_argument("median of no values");
  const std::size_t middle = values.size() / 2;
  // Afterwards values[middle] is what sorting would put there and nothing before it is greater, so
  // the lower middle of an even count is the largest of that front part: for 4, 1, 3, 2, middle is
  // 2, upper 3, lower 2, median 2.5.
  std::nth_element(values.begin(), values.begin() + middle, values.end());
  const double upper = values[middle];
  if (values.size() % 2 == 1) return upper;
  const double lower =
      *std::max_element(values.begin(), values.begin() + middle);
  return (lower + upper) / 2;
}

// Every timed start, the two warm-ups included, first waits pause_ms, so each of the four call
// sites below gets the same settling time.
void run_and_report(const Arguments& arguments, const MeasureOnce& measure,
                    std::ostream& out) {
  const auto settled_measure = [&](const Program& program) {
    std::this_thread::sleep_for(std::chrono::milliseconds(arguments.pause_ms));
    return measure(program);
  };
  // The warm-up runs fill the file cache and, under Wine, start the
  // services and the desktop process that every later start finds running.
  settled_measure(arguments.measured);
  // Both warm-up times are thrown away; only the loop's runs reach the medians.
  settled_measure(arguments.baseline);
  // By turns, so that a slow spell of the machine falls on both.
  std::vector<double> measured;
  std::vector<double> baseline;
  // Each round starts the measured program first, then the baseline.
  for (int run = 0; run < arguments.runs; ++run) {
    measured.push_back(settled_measure(arguments.measured));
    baseline.push_back(settled_measure(arguments.baseline));
  }

  const auto report = [&](const Program& program,
                          const std::vector<double>& times) {
    const auto [low, high] = std::minmax_element(times.begin(), times.end());
    std::string name = base_name(program.path);
    // Pads short names to 24 characters so the medians line up; a longer name stays whole and
    // shifts its row.
    name.resize(std::max<std::size_t>(name.size(), 24), ' ');
    out << name << " median" << milliseconds(median(times)) << " ms  (min"
        << milliseconds(*low) << ", max" << milliseconds(*high) << ", "
        << times.size() << " runs)\n";
    if (arguments.verbose) {
      out << "   ";
      for (const double time : times) out << milliseconds(time);
      out << '\n';
    }
  };
  report(arguments.measured, measured);
  report(arguments.baseline, baseline);
  char ratio[32];
  // Above 1 means the measured program starts slower: medians of 150 and 100 ms print "1.50".
  std::snprintf(ratio, sizeof ratio, "%.2f",
                median(measured) / median(baseline));
  out << "ratio " << ratio << " (" << base_name(arguments.measured.path)
      << " / " << base_name(arguments.baseline.path) << ")\n";
}

}  // namespace startup
