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
#include <utility>
#include <vector>

#include "textfs/file.hpp"
#include "textfs/utf8.hpp"

namespace front_end {

namespace {

constexpr double OVERLAP_STEP = 0.001;
constexpr double MILLISECONDS_PER_SECOND = 1000;
constexpr std::size_t WRITER_MAX_LENGTH = 42;

// One word of a text: its bytes [begin, end) and its length in code points.
struct Word {
  std::size_t begin;
  std::size_t end;
  std::size_t length;
};

// Storage that write_srt keeps from cue to cue, so that wrapping a cue
// text allocates nothing once the vectors have grown.
struct WrapScratch {
  std::vector<Word> words;
  // The index of each greedy line's first word.
  std::vector<std::size_t> line_starts;
};

// Splits `text`, valid UTF-8, into its words. ASCII bytes are classified
// without decoding, since captions are mostly ASCII.
void split_words(std::string_view text, std::vector<Word>& words) {
  words.clear();
  bool in_word = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const auto byte = static_cast<unsigned char>(text[pos]);
    char32_t cp = byte;
    if (byte < 0x80) {
      ++pos;
    } else {
      cp = sublimo::detail::next_code_point(text, pos);
    }
    if (sublimo::detail::is_white_space(cp)) {
      in_word = false;
      continue;
    }
    if (!in_word) {
      words.push_back({start, start, 0});
      in_word = true;
    }
    words.back().end = pos;
    ++words.back().length;
  }
}

// Appends the cue text of `text`: the words filled greedily into lines,
// more than two lines folded into two. The result is the words joined by
// single spaces with at most one "\n", so only the word before which the
// second output line begins has to be found.
void append_cue_text(std::string& out, std::string_view text,
                     std::size_t max_length, WrapScratch& scratch) {
  // Ill-formed bytes become U+FFFD, each counting as one code point.
  std::string repaired;
  if (!sublimo::detail::is_valid_utf8(text)) {
    repaired = sublimo::detail::to_valid_utf8(text);
    text = repaired;
  }
  split_words(text, scratch.words);
  const std::vector<Word>& words = scratch.words;
  std::vector<std::size_t>& line_starts = scratch.line_starts;
  line_starts.clear();
  std::size_t line_length = 0;  // code points of the words on the line
  std::size_t line_words = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::size_t length = words[i].length;
    if (line_length + length + line_words <= max_length) {
      if (line_words == 0) line_starts.push_back(i);
      line_length += length;
      ++line_words;
    } else {
      line_starts.push_back(i);
      line_length = length;
      line_words = 1;
    }
  }
  // Two lines break before the second; more fold so that the first output
  // line holds floor(count / 2) greedy lines.
  const std::size_t lines = line_starts.size();
  const std::size_t break_before =
      lines < 2 ? words.size() : line_starts[lines > 2 ? lines / 2 : 1];
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i != 0) out += i == break_before ? '\n' : ' ';
    out.append(text.data() + words[i].begin, words[i].end - words[i].begin);
  }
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

// Floored division of t by d (3600, 60 or 1) through fmod's exact
// remainder f, which has the sign of t: the remainder is moved into the
// divisor's sign, and the quotient (t - f) / d is lowered to match.
struct Floored {
  double quotient;
  double remainder;
};

Floored floored_divide(double t, double d) {
  const double f = std::fmod(t, d);
  const double q = (t - f) / d;
  return f < 0 ? Floored{q - 1, f + d} : Floored{q, f};
}

void append_srt_time(std::string& out, double time) {
  if (!std::isfinite(time)) {
    const char* name = std::isnan(time) ? "nan" : time > 0 ? "inf" : "-inf";
    throw std::domain_error(std::string("cannot format time ") + name +
                            " as an SRT timestamp");
  }
  const Floored hours = floored_divide(time, 3600);
  append_hours(out, std::trunc(hours.quotient));
  out += ':';
  append_small_field(
      out, std::trunc(floored_divide(hours.remainder, 60).quotient), 2);
  out += ':';
  append_small_field(out, std::trunc(floored_divide(time, 60).remainder), 2);
  out += ',';
  append_small_field(
      out,
      std::trunc(floored_divide(time, 1).remainder * MILLISECONDS_PER_SECOND),
      3);
}

using File = sublimo::detail::FilePtr;

[[noreturn]] void throw_file_error(int error, const char* what,
                                   const std::string& path) {
  // Some C libraries leave errno unset on a failed stream operation.
  if (error == 0) error = EIO;
  throw std::system_error(error, std::generic_category(),
                          std::string(what) + " file " + path);
}

// An open output stream with a buffer of its own: a whole transcript is
// often hundreds of kilobytes, and stdio's default buffer of a few
// kilobytes would cost a system call every few dozen cues. The buffer is
// declared first so that it outlives the stream that uses it.
struct OutputFile {
  static constexpr std::size_t BUFFER_SIZE = std::size_t{1} << 16;
  std::unique_ptr<char[]> buffer;
  File file;
};

// `file`, open for writing `path`, with its buffer.
OutputFile buffered(File file, const std::string& path) {
  OutputFile out{
      std::make_unique_for_overwrite<char[]>(OutputFile::BUFFER_SIZE),
      std::move(file)};
  if (std::setvbuf(out.file.get(), out.buffer.get(), _IOFBF,
                   OutputFile::BUFFER_SIZE) != 0) {
    throw_file_error(errno, "cannot open", path);
  }
  return out;
}

[[noreturn]] void throw_open_error(std::error_code error,
                                   const std::string& path) {
  if (!error) error.assign(EIO, std::generic_category());
  throw std::system_error(error, "cannot open file " + path);
}

// Created or truncated, in text mode, so "\n" becomes the platform's line
// ending.
OutputFile open_for_writing(const std::string& path) {
  std::error_code error;
  File file = sublimo::detail::open_file(path, "w", error);
  if (!file) throw_open_error(error, path);
  return buffered(std::move(file), path);
}

void write_all(std::FILE* file, std::string_view bytes,
               const std::string& path) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    throw_file_error(errno, "cannot write", path);
  }
}

// Writes the cues of `transcript` to `output` and closes it; failures name
// `path`, the file the caller writes.
void write_cues(const std::vector<sublimo::TranscriptEntry>& transcript,
                OutputFile& output, const std::string& path) {
  std::FILE* const file = output.file.get();
  double previous_end_time = 0;
  std::string cue;
  WrapScratch scratch;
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
    append_cue_text(cue, entry.text, WRITER_MAX_LENGTH, scratch);
    cue += "\n\n";
    write_all(file, cue, path);
    previous_end_time = end_time;
  }
  // Buffered bytes reach the file only here; their failure is the
  // caller's to hear about, unlike the close in FileCloser on unwinding.
  errno = 0;
  if (std::fflush(file) != 0) {
    throw_file_error(errno, "cannot write", path);
  }
  errno = 0;
  if (std::fclose(output.file.release()) != 0) {
    throw_file_error(errno, "cannot close", path);
  }
}

// The file itself, truncated and written: for what cannot be replaced by
// renaming (a device, a FIFO, a folder's name, which fails as it always
// did) and where only the file itself may be written.
void write_in_place(const std::vector<sublimo::TranscriptEntry>& transcript,
                    const std::string& path) {
  OutputFile output = open_for_writing(path);
  write_cues(transcript, output, path);
}

// A refusal that writing the file in place may not meet: the folder's
// (no new file may be made there, none renamed there) or another
// program's hold on the name (Windows).
bool is_refusal(const std::error_code& error) {
  return error == std::errc::permission_denied ||
         error == std::errc::operation_not_permitted;
}

}  // namespace

std::string split_text(std::string_view text, std::size_t max_length) {
  std::string out;
  out.reserve(text.size());
  // Kept per thread so that repeated calls allocate only their result.
  thread_local WrapScratch scratch;
  append_cue_text(out, text, max_length, scratch);
  return out;
}

std::string format_srt_time(double time) {
  std::string out;
  append_srt_time(out, time);
  return out;
}

void write_srt(const std::vector<sublimo::TranscriptEntry>& transcript,
               const std::string& output_filename) {
  namespace platform = sublimo::detail;
  // A name with a NUL byte would silently name a shorter one.
  if (output_filename.find('\0') != std::string::npos) {
    throw_file_error(EINVAL, "cannot open", output_filename);
  }
  const platform::FileTarget target = platform::examine_file(output_filename);
  if (target.kind == platform::FileKind::other) {
    write_in_place(transcript, output_filename);
    return;
  }
  const bool exists = target.kind == platform::FileKind::regular;
  std::error_code error;
  // A read-only file stays refused: renaming would replace it anyway.
  if (exists && !platform::may_write_file(target.path, error)) {
    throw_open_error(error, output_filename);
  }
  std::string written;
  File file = platform::create_file_beside(target.path, "w", written, error);
  if (!file) {
    if (exists && is_refusal(error)) {
      write_in_place(transcript, output_filename);
      return;
    }
    throw_open_error(error, output_filename);
  }
  try {
    OutputFile output = buffered(std::move(file), output_filename);
    write_cues(transcript, output, output_filename);
  } catch (...) {
    // The stream is closed by now; the old file was never touched.
    platform::remove_file(written);
    throw;
  }
  if (!platform::replace_file(written, target.path, error)) {
    platform::remove_file(written);
    if (exists && is_refusal(error)) {
      write_in_place(transcript, output_filename);
      return;
    }
    throw std::system_error(error, "cannot write file " + output_filename);
  }
}

}  // namespace front_end
