// titulky-cli's command line: the options in the usual GNU forms ("-o X",
// "-oX", "--output X", "--output=X", "-qv", "--" ending the options),
// read into one record, and the Czech help text.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "front_end/generate_action.hpp"

namespace front_end::cli {

struct Options {
  // A video's or a playlist's address; empty with `input`.
  std::string address;
  // -i: the file listing addresses, one a line; "-" for standard input.
  std::optional<std::string> input;
  // -o: a video's file, or a list's folder; as typed.
  std::optional<std::string> output;
  // --lang: the priority list.
  std::vector<std::string> languages = {"cs"};
  // -f: the form of the files.
  SubtitleFormat format = SubtitleFormat::srt;
  // --translate / --no-translate (the last given counts); ask otherwise.
  Translation translation = Translation::ask;
  std::optional<std::string> cookies;
  std::optional<std::string> proxy;  // for http and https alike
  bool keep_markup = false;
  bool quiet = false;
  bool verbose = false;

  friend bool operator==(const Options&, const Options&) = default;
};

struct ShowHelp {
  friend bool operator==(const ShowHelp&, const ShowHelp&) = default;
};
struct ShowVersion {
  friend bool operator==(const ShowVersion&, const ShowVersion&) = default;
};
// What is wrong with the command line, in Czech, without a final stop.
struct UsageError {
  std::string message;
  friend bool operator==(const UsageError&, const UsageError&) = default;
};

using Parsed = std::variant<Options, ShowHelp, ShowVersion, UsageError>;

// `arguments` without the program's name. --help and --version win over
// anything else on the line, as in GNU programs.
Parsed parse_options(const std::vector<std::string>& arguments);

// The text of --help (ends with a line end).
std::string help_text();
// "titulky-cli 0.1.0" and a line end.
std::string version_text();

}  // namespace front_end::cli
