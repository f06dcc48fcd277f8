// The SRT writer: cue texts, timestamps and the file that holds the cues.
#include "front_end/srt_writer.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <filesystem>
#endif

#include "sublimo/_utf8.hpp"

namespace front_end {

namespace {

constexpr double OVERLAP_STEP = 0.001;
constexpr double MILLISECONDS_PER_SECOND = 1000;
constexpr std::size_t WRITER_MAX_LENGTH = 42;

// U+0009..U+000D, U+001C..U+001F and U+0020.
bool is_ascii_white_space(unsigned char byte) {
  constexpr std::uint64_t MASK = (std::uint64_t{0x1F} << 0x09) |
                                 (std::uint64_t{0xF} << 0x1C) |
                                 (std::uint64_t{1} << 0x20);
  return byte < 64 && ((MASK >> byte) & 1) != 0;
}

// The code points of general category Zs or bidirectional class WS, B or S.
bool is_white_space(char32_t cp) {
  if (cp < 0x80) return is_ascii_white_space(static_cast<unsigned char>(cp));
  switch (cp) {
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

// Calls on_word(word, length in code points) for each run of non-white
// space in `text`, which must be valid UTF-8. ASCII bytes are classified
// without decoding, since captions are mostly ASCII.
template <typename OnWord>
void for_each_word(std::string_view text, OnWord&& on_word) {
  std::size_t pos = 0;
  std::size_t word_start = 0;
  std::size_t length = 0;
  while (pos < text.size()) {
    const std::size_t here = pos;
    const auto byte = static_cast<unsigned char>(text[pos]);
    bool white;
    if (byte < 0x80) {
      white = is_ascii_white_space(byte);
      ++pos;
    } else {
      white = is_white_space(sublimo::detail::next_code_point(text, pos));
    }
    if (white) {
      if (length != 0) {
        on_word(text.substr(word_start, here - word_start), length);
        length = 0;
      }
    } else {
      if (length == 0) word_start = here;
      ++length;
    }
  }
  if (length != 0) on_word(text.substr(word_start), length);
}

// The greedy fill: calls on_word(word, starts_line) for each word, where
// starts_line tells that the word opens a new greedy line.
template <typename OnWord>
void fill_greedily(std::string_view text, std::size_t max_length,
                   OnWord&& on_word) {
  std::size_t line_length = 0;  // code points of the words on the line
  std::size_t line_words = 0;
  for_each_word(text, [&](std::string_view word, std::size_t length) {
    if (line_length + length + line_words <= max_length) {
      on_word(word, line_words == 0);
      line_length += length;
      ++line_words;
    } else {
      on_word(word, true);
      line_length = length;
      line_words = 1;
    }
  });
}

// Appends the cue text of `text`. The result is the words joined by single
// spaces with at most one "\n", so instead of building lines we count the
// greedy lines first and then emit the words with the break at the line
// where the second output line begins; this keeps the work free of
// allocations.
void append_cue_text(std::string& out, std::string_view text,
                     std::size_t max_length) {
  std::string repaired;
  if (!sublimo::detail::is_valid_utf8(text)) {
    repaired = sublimo::detail::to_valid_utf8(text);
    text = repaired;
  }
  std::size_t lines = 0;
  fill_greedily(text, max_length, [&](std::string_view, bool starts_line) {
    lines += starts_line ? 1 : 0;
  });
  // Two lines break before the second; more fold so that the first output
  // line holds floor(lines / 2) greedy lines.
  const std::size_t break_before = lines > 2 ? lines / 2 + 1 : 2;
  std::size_t line = 0;
  bool first = true;
  fill_greedily(text, max_length, [&](std::string_view word, bool starts_line) {
    if (starts_line) ++line;
    if (!first) out += starts_line && line == break_before ? '\n' : ' ';
    first = false;
    out += word;
  });
}

// Appends `digits` (an optional minus sign, then digits) zero-padded to
// `width` characters, the sign counting toward the width as in printf.
void append_padded(std::string& out, std::string_view digits, int width) {
  std::size_t sign = 0;
  if (!digits.empty() && digits.front() == '-') {
    out += '-';
    sign = 1;
  }
  const auto w = static_cast<std::size_t>(width);
  if (digits.size() < w) out.append(w - digits.size(), '0');
  out.append(digits.substr(sign));
}

// A field of at most a few digits; -0.0 prints as 0.
void append_small_field(std::string& out, double value, int width) {
  char buffer[16];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<int>(value));
  append_padded(out, std::string_view(buffer, result.ptr - buffer), width);
}

// The hours can be as large as the greatest double / 3600. An integral
// double is printed exactly with fixed notation and no fraction digits, so
// no integer conversion can overflow.
void append_hours(std::string& out, double hours) {
  char buffer[330];  // 309 digits of the greatest double, a sign, slack
  std::to_chars_result result;
  if (std::fabs(hours) < 1e18) {
    result = std::to_chars(buffer, buffer + sizeof buffer,
                           static_cast<long long>(hours));
  } else {
    result = std::to_chars(buffer, buffer + sizeof buffer, hours,
                           std::chars_format::fixed, 0);
  }
  append_padded(out, std::string_view(buffer, result.ptr - buffer), 2);
}

// The floored remainder: fmod's exact remainder, which has the sign of t,
// moved into the divisor's sign.
double floored_mod(double t, double d) {
  const double f = std::fmod(t, d);
  return f < 0 ? f + d : f;
}

// The floored quotient, computed from the same remainder.
double floored_div(double t, double d) {
  const double f = std::fmod(t, d);
  const double q = (t - f) / d;
  return f < 0 ? q - 1 : q;
}

void append_srt_time(std::string& out, double time) {
  if (!std::isfinite(time)) {
    const char* name = std::isnan(time) ? "nan" : time > 0 ? "inf" : "-inf";
    throw std::domain_error(std::string("cannot format time ") + name +
                            " as an SRT timestamp");
  }
  append_hours(out, std::trunc(floored_div(time, 3600)));
  out += ':';
  append_small_field(out, std::trunc(floored_div(floored_mod(time, 3600), 60)),
                     2);
  out += ':';
  append_small_field(out, std::trunc(floored_mod(time, 60)), 2);
  out += ',';
  append_small_field(
      out, std::trunc(floored_mod(time, 1) * MILLISECONDS_PER_SECOND), 3);
}

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void throw_file_error(int error, const char* what,
                                   const std::string& path) {
  // Some C libraries leave errno unset on a failed stream operation.
  if (error == 0) error = EIO;
  throw std::system_error(error, std::generic_category(),
                          std::string(what) + " file " + path);
}

// Created or truncated, in text mode, so "\n" becomes the platform's line
// ending.
File open_for_writing(const std::string& path) {
  // A name with a NUL byte would silently open a shorter name.
  if (path.find('\0') != std::string::npos) {
    throw_file_error(EINVAL, "cannot open", path);
  }
  errno = 0;
#ifdef _WIN32
  // The narrow fopen would read the name in the ANSI code page.
  const std::filesystem::path native(std::u8string(path.begin(), path.end()));
  std::FILE* file = ::_wfopen(native.c_str(), L"w");
#else
  std::FILE* file = std::fopen(path.c_str(), "w");
#endif
  if (file == nullptr) throw_file_error(errno, "cannot open", path);
  return File(file);
}

void write_all(std::FILE* file, std::string_view bytes,
               const std::string& path) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    throw_file_error(errno, "cannot write", path);
  }
}

}  // namespace

std::string split_text(std::string_view text, std::size_t max_length) {
  std::string out;
  out.reserve(text.size());
  append_cue_text(out, text, max_length);
  return out;
}

std::string format_srt_time(double time) {
  std::string out;
  append_srt_time(out, time);
  return out;
}

void write_srt(const std::vector<sublimo::TranscriptEntry>& transcript,
               const std::string& output_filename) {
  File file = open_for_writing(output_filename);
  double previous_end_time = 0;
  std::string cue;
  std::size_t index = 0;
  for (const sublimo::TranscriptEntry& entry : transcript) {
    double start_time = entry.start;
    const double end_time = entry.start + entry.duration;
    if (start_time < previous_end_time) {
      start_time = previous_end_time + OVERLAP_STEP;
    }
    // The whole cue is composed before any of it is written, so a time
    // that cannot be formatted leaves the file ending with a complete cue.
    cue.clear();
    char number[24];
    const auto result = std::to_chars(number, number + sizeof number, ++index);
    cue.append(number, result.ptr);
    cue += '\n';
    append_srt_time(cue, start_time);
    cue += " --> ";
    append_srt_time(cue, end_time);
    cue += '\n';
    append_cue_text(cue, entry.text, WRITER_MAX_LENGTH);
    cue += "\n\n";
    write_all(file.get(), cue, output_filename);
    previous_end_time = end_time;
  }
  // Buffered bytes reach the file only here; their failure is the
  // caller's to hear about, unlike the close in FileCloser on unwinding.
  errno = 0;
  if (std::fflush(file.get()) != 0) {
    throw_file_error(errno, "cannot write", output_filename);
  }
  errno = 0;
  if (std::fclose(file.release()) != 0) {
    throw_file_error(errno, "cannot close", output_filename);
  }
}

}  // namespace front_end
