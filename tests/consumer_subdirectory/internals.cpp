// Reads a timed-text document through the library's internal entries,
// reached through the tree's internal target from a project that added
// the tree with add_subdirectory.
#include <iostream>

#include "sublimo_internals.hpp"

int main() {
  const auto entries = sublimo::detail::TranscriptParser().parse(
      R"(<transcript><text start="1.5" dur="2">a &amp;amp; b</text></transcript>)");
  for (const sublimo::TranscriptEntry& entry : entries) {
    std::cout << entry.start << ' ' << entry.duration << ' ' << entry.text
              << '\n';
  }
  return entries.size() == 1 ? 0 : 1;
}
