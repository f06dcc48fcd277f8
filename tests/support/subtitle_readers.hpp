// Other programs' readers of the subtitle files the tests write: the W3C's
// WebVTT parser (w3c/webvtt.js under node, tests/webvtt/check.js) and
// ffmpeg. Both are installed by scripts/install-deps --dev; a reader that
// is missing fails the test that needs it. Linux only; a target gets the
// readers' paths by linking `subtitle_readers`.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

// What a shell command printed (standard error too) and its exit status.
struct CommandOutput {
  std::string text;
  int status = -1;
};

inline std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline CommandOutput run_command(const std::string& command) {
  struct Closer {
    void operator()(std::FILE* pipe) const { ::pclose(pipe); }
  };
  CommandOutput out;
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t read;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    out.text.append(buffer, read);
  }
  const int status = ::pclose(pipe);
  out.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
  return out;
}

// The number of cues the W3C's parser finds in each of `files`; a test
// failure, with the parser's errors, when it reports any (strictly: cue
// texts too), or when the parser cannot run.
inline std::vector<std::size_t> webvtt_cue_counts(
    const std::vector<std::string>& files) {
  std::string command =
      shell_quoted(TITULKY_NODE) + " " + shell_quoted(TITULKY_WEBVTT_CHECK);
  for (const std::string& file : files) command += " " + shell_quoted(file);
  const CommandOutput run = run_command(command);
  if (run.status == 127 ||
      run.text.find("Cannot find module") != std::string::npos) {
    ADD_FAILURE() << "the WebVTT parser cannot run (scripts/install-deps "
                     "--dev installs node and, with npm ci, the parser in "
                     "tests/webvtt):\n"
                  << run.text;
    return {};
  }
  EXPECT_EQ(run.status, 0) << "the WebVTT parser's errors:\n" << run.text;
  std::vector<std::size_t> counts;
  std::istringstream lines(run.text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() &&
        line.find_first_not_of("0123456789") == std::string::npos) {
      counts.push_back(std::stoul(line));
    }
  }
  EXPECT_EQ(counts.size(), files.size()) << run.text;
  return counts;
}

// The number of cues (subtitle packets) ffmpeg reads in `file`, an SRT or
// WebVTT file; a test failure when it cannot read it. ffmpeg passes over
// an SRT cue without text.
inline std::size_t ffmpeg_cue_count(const std::string& file) {
  const CommandOutput run = run_command(
      shell_quoted(TITULKY_FFPROBE) +
      " -v error -show_entries packet=pts -of csv=p=0 " + shell_quoted(file));
  if (run.status != 0) {
    ADD_FAILURE() << "ffprobe cannot read " << file
                  << " (scripts/install-deps --dev installs ffmpeg):\n"
                  << run.text;
    return 0;
  }
  std::size_t count = 0;
  std::istringstream lines(run.text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty()) ++count;
  }
  return count;
}

}  // namespace test_support
