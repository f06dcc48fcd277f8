// Composing subtitle files: cue texts, timestamps, and the three formats
// over the same timed cues.
#include "front_end/subtitle_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "front_end/cue_markup.hpp"
#include "textfs/utf8.hpp"

namespace front_end {

namespace {

constexpr double OVERLAP_STEP = 0.001;
constexpr double MILLISECONDS_PER_SECOND = 1000;
constexpr std::size_t WRITER_MAX_LENGTH = 42;
// A pause this long before a cue starts a new paragraph of a transcript.
constexpr double PARAGRAPH_PAUSE = 3;

// One word of a text: its bytes [begin, end) and its length in code points.
struct Word {
  std::size_t begin;
  std::size_t end;
  std::size_t length;
};

// Storage kept from cue to cue, so that wrapping a cue text allocates
// nothing once the vectors have grown.
struct WrapScratch {
  std::vector<Word> words;
  // The index of each greedy line's first word.
  std::vector<std::size_t> line_starts;
};

// Splits `text`, valid UTF-8, into its words. ASCII bytes are classified
// without decoding, since captions are mostly ASCII. With `markup` (text
// from vtt_cue_markup) a word's length is what a viewer sees: a tag counts
// nothing and an escape ("&amp;") one character.
void split_words(std::string_view text, bool markup, std::vector<Word>& words) {
  words.clear();
  bool in_word = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const auto byte = static_cast<unsigned char>(text[pos]);
    char32_t cp = byte;
    std::size_t length = 1;
    if (markup && (byte == '<' || byte == '&')) {
      // Neither a tag nor an escape holds white space.
      pos = std::min(text.find(byte == '<' ? '>' : ';', pos), text.size() - 1) +
            1;
      length = byte == '<' ? 0 : 1;
    } else if (byte < 0x80) {
      ++pos;
    } else {
      cp = textfs::next_code_point(text, pos);
    }
    if (textfs::is_white_space(cp)) {
      in_word = false;
      continue;
    }
    if (!in_word) {
      words.push_back({start, start, 0});
      in_word = true;
    }
    words.back().end = pos;
    words.back().length += length;
  }
}

// Appends the cue text of `text`: the words filled greedily into lines,
// more than two lines folded into two. The result is the words joined by
// single spaces with at most one "\n", so only the word before which the
// second output line begins has to be found.
void append_cue_text(std::string& out, std::string_view text,
                     std::size_t max_length, WrapScratch& scratch,
                     bool markup = false) {
  // Ill-formed bytes become U+FFFD, each counting as one code point.
  std::string repaired;
  if (!textfs::is_valid_utf8(text)) {
    repaired = textfs::to_valid_utf8(text);
    text = repaired;
  }
  split_words(text, markup, scratch.words);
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

// A time as a file shows it: whole hours (as many as it takes), minutes,
// seconds and milliseconds, each floored. Ordered as the times they show.
struct Timestamp {
  double hours = 0;
  int minutes = 0;
  int seconds = 0;
  int milliseconds = 0;

  auto operator<=>(const Timestamp&) const = default;

  // One millisecond later.
  Timestamp next() const {
    Timestamp t = *this;
    if (++t.milliseconds < 1000) return t;
    t.milliseconds = 0;
    if (++t.seconds < 60) return t;
    t.seconds = 0;
    if (++t.minutes < 60) return t;
    t.minutes = 0;
    t.hours += 1;
    return t;
  }
};

std::string time_name(double time) {
  if (std::isnan(time)) return "nan";
  if (std::isinf(time)) return time > 0 ? "inf" : "-inf";
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, time);
  return std::string(buffer, result.ptr);
}

[[noreturn]] void throw_time_error(double time, const char* as) {
  throw std::domain_error("cannot format time " + time_name(time) + " as " +
                          as);
}

Timestamp timestamp(double time, const char* as) {
  if (!std::isfinite(time)) throw_time_error(time, as);
  const Floored hours = floored_divide(time, 3600);
  return {std::trunc(hours.quotient),
          static_cast<int>(
              std::trunc(floored_divide(hours.remainder, 60).quotient)),
          static_cast<int>(std::trunc(floored_divide(time, 60).remainder)),
          static_cast<int>(std::trunc(floored_divide(time, 1).remainder *
                                      MILLISECONDS_PER_SECOND))};
}

// "HH:MM:SS" and `separator` and "mmm".
void append_timestamp(std::string& out, const Timestamp& t, char separator) {
  append_hours(out, t.hours);
  out += ':';
  append_small_field(out, t.minutes, 2);
  out += ':';
  append_small_field(out, t.seconds, 2);
  out += separator;
  append_small_field(out, t.milliseconds, 3);
}

constexpr const char* SRT_TIME = "an SRT timestamp";
constexpr const char* VTT_TIME = "a WebVTT timestamp";
constexpr const char* TEXT_TIME = "a pause in a transcript";

void append_srt_time(std::string& out, double time) {
  append_timestamp(out, timestamp(time, SRT_TIME), ',');
}

// Calls `cue(entry, start, end)` for each entry in turn with its cue's
// times: a start before the previous cue's end moved 0.001 s after it.
template <typename Cue>
void for_each_cue(const std::vector<sublimo::TranscriptEntry>& transcript,
                  Cue cue) {
  double previous_end_time = 0;
  for (const sublimo::TranscriptEntry& entry : transcript) {
    double start_time = entry.start;
    const double end_time = entry.start + entry.duration;
    if (start_time < previous_end_time) {
      start_time = previous_end_time + OVERLAP_STEP;
    }
    cue(entry, start_time, end_time);
    previous_end_time = end_time;
  }
}

std::string srt_file(const std::vector<sublimo::TranscriptEntry>& transcript) {
  std::string out;
  WrapScratch scratch;
  std::size_t index = 0;
  for_each_cue(transcript, [&](const sublimo::TranscriptEntry& entry,
                               double start, double end) {
    char number[24];
    const auto result = std::to_chars(number, number + sizeof number, ++index);
    out.append(number, result.ptr);
    out += '\n';
    append_srt_time(out, start);
    out += " --> ";
    append_srt_time(out, end);
    out += '\n';
    append_cue_text(out, entry.text, WRITER_MAX_LENGTH, scratch);
    out += "\n\n";
  });
  return out;
}

// A cue's start in WebVTT, which has no times before the video's start.
Timestamp vtt_timestamp(double time) {
  if (time < 0) throw_time_error(time, VTT_TIME);
  return timestamp(time, VTT_TIME);
}

std::string vtt_file(const std::vector<sublimo::TranscriptEntry>& transcript) {
  struct Cue {
    Timestamp start;
    Timestamp end;
    const std::string* text;
  };
  std::vector<Cue> cues;
  cues.reserve(transcript.size());
  for_each_cue(transcript, [&](const sublimo::TranscriptEntry& entry,
                               double start, double end) {
    Cue cue{vtt_timestamp(start), {}, &entry.text};
    if (!std::isfinite(end)) throw_time_error(end, VTT_TIME);
    // An end at or before the start (a negative one too) is moved.
    if (end >= 0) cue.end = timestamp(end, VTT_TIME);
    if (cue.end <= cue.start) cue.end = cue.start.next();
    cues.push_back(cue);
  });
  std::stable_sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) {
    return a.start < b.start;
  });
  std::string out = "WEBVTT\n\n";
  WrapScratch scratch;
  for (const Cue& cue : cues) {
    append_timestamp(out, cue.start, '.');
    out += " --> ";
    append_timestamp(out, cue.end, '.');
    out += '\n';
    const std::size_t text_start = out.size();
    const std::string marked = vtt_cue_markup(textfs::to_valid_utf8(*cue.text));
    append_cue_text(out, marked, WRITER_MAX_LENGTH, scratch, /*markup=*/true);
    // An empty text ends the cue at once: a line of its own would end it
    // too, and a second blank line is not wanted.
    if (out.size() != text_start) out += '\n';
    out += '\n';
  }
  return out;
}

std::string text_file(const std::vector<sublimo::TranscriptEntry>& transcript) {
  std::string out;
  std::string line;
  std::string previous_line;
  WrapScratch scratch;
  bool paragraph_ends = false;
  double previous_end = 0;
  bool first = true;
  for_each_cue(transcript, [&](const sublimo::TranscriptEntry& entry,
                               double start, double end) {
    if (!std::isfinite(start)) throw_time_error(start, TEXT_TIME);
    if (!std::isfinite(end)) throw_time_error(end, TEXT_TIME);
    if (!first && start - previous_end >= PARAGRAPH_PAUSE) {
      paragraph_ends = true;
    }
    first = false;
    previous_end = end;
    line.clear();
    append_cue_text(line, without_markup(textfs::to_valid_utf8(entry.text)),
                    std::numeric_limits<std::size_t>::max(), scratch);
    if (line.empty() || line == previous_line) return;
    if (paragraph_ends && !out.empty()) out += '\n';
    paragraph_ends = false;
    out += line;
    out += '\n';
    std::swap(previous_line, line);
  });
  return out;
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

std::string format_subtitles(
    const std::vector<sublimo::TranscriptEntry>& transcript,
    SubtitleFormat format) {
  switch (format) {
    case SubtitleFormat::vtt:
      return vtt_file(transcript);
    case SubtitleFormat::txt:
      return text_file(transcript);
    case SubtitleFormat::srt:
      break;
  }
  return srt_file(transcript);
}

}  // namespace front_end
