// What the two start-up probes share: their arguments, the order of the
// runs (a warm-up of each, then the two programs by turns), the medians
// and the report. Each probe supplies only how one start is timed on its
// platform.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace startup {

struct Program {
  std::string path;   // UTF-8
  std::string title;  // of the top-level window that counts as shown
};

struct Arguments {
  int runs = 11;         // of each program, after the warm-up run
  bool verbose = false;  // print every run's time too
  // Before each run, so that it does not meet the teardown of the program
  // before it (under Wine that made starts up to three times slower).
  int pause_ms = 500;
  Program measured;
  Program baseline;
};

// "[--runs N] [--pause MS] [--verbose] PROGRAM TITLE BASELINE_PROGRAM
// BASELINE_TITLE"; nothing, after a message on `errors`, when they do not fit.
std::optional<Arguments> parse_arguments(const std::vector<std::string>& args,
                                         std::ostream& errors);

// Milliseconds from just before `program` is started to the moment its
// window is shown; the program is ended before it returns. Throws when the
// program fails to start or to show its window.
using MeasureOnce = std::function<double(const Program& program)>;

// The middle value; the mean of the two middle ones for an even count.
double median(std::vector<double> values);

// Runs both programs once unmeasured, then `runs` times each by turns, and
// prints each one's median, minimum and maximum (and with `verbose` every
// time) and the ratio of the medians (measured / baseline) on `out`.
void run_and_report(const Arguments& arguments, const MeasureOnce& measure,
                    std::ostream& out);

}  // namespace startup
