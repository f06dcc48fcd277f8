// The text of a subtitle file: cue texts wrapped into lines, timestamps,
// and a whole transcript composed as SRT, WebVTT or plain text. Pure
// functions; the file writer (srt_writer.hpp) writes what they compose.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "front_end/subtitle_format.hpp"
#include "sublimo/sublimo.hpp"

namespace front_end {

// The cue text: words (split at the 29 white-space code points) wrapped
// greedily into lines of at most `max_length` code points, more than two
// lines folded into two, joined by "\n". A word longer than `max_length`
// stands alone and is never broken. Ill-formed UTF-8 in `text` is read as
// U+FFFD. Never throws except for lack of memory.
std::string split_text(std::string_view text, std::size_t max_length = 42);

// "HH:MM:SS,mmm" from floored fields, the milliseconds truncated; the hours
// take as many digits as they need, exactly, and a negative time gives
// negative hours ("-1:59:59,500" for -0.5). Throws std::domain_error
// ("cannot format time nan as an SRT timestamp") for NaN and infinities.
std::string format_srt_time(double time);

// The whole file for `transcript` in `format`, with "\n" line ends (the
// writer makes them the platform's), UTF-8 without a byte-order mark.
// The cues' times are those of SRT: a start before the previous cue's end
// is moved 0.001 s after it, and times are cut to whole milliseconds.
// - SRT: a numbered cue per entry: its times, its text wrapped (42
//   characters, two lines), a blank line.
// - WebVTT: "WEBVTT" and a blank line, then a cue per entry:
//   "HH:MM:SS.mmm --> HH:MM:SS.mmm", its text wrapped as in SRT with the
//   markup of vtt_cue_markup (a text holds no blank line and no "-->"),
//   a blank line. The cues in the order of their starts (stable), and
//   each ends after it starts (1 ms after, where SRT's rules give an end
//   at or before the start), as WebVTT requires.
// - Text: each cue's text on one line without markup, a cue equal to the
//   one before it written once, cues without text left out, and a blank
//   line before a cue that starts 3 s or more after the previous cue's end.
// Throws std::domain_error for a time that is not finite ("cannot format
// time nan as a WebVTT timestamp", "... as a pause in a transcript"), and
// for a WebVTT cue that would start before 0 (after negative durations).
std::string format_subtitles(
    const std::vector<sublimo::TranscriptEntry>& transcript,
    SubtitleFormat format);

}  // namespace front_end
