// The SRT writer: transcript entries become numbered, timed cues whose text
// is wrapped greedily and folded into at most two lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "sublimo/sublimo.hpp"

namespace front_end {

// The cue text: words wrapped greedily into lines of at most `max_length`
// code points, more than two lines folded into two, joined by "\n".
std::string split_text(std::string_view text, std::size_t max_length = 42);

// "HH:MM:SS,mmm" with floored fields and truncated milliseconds. Throws
// std::domain_error for NaN and infinities.
std::string format_srt_time(double time);

// Writes the cues to `output_filename` (a UTF-8 path), created or
// truncated; "\n" becomes the platform's line ending. Throws
// std::system_error when the file cannot be opened or written.
void write_srt(const std::vector<sublimo::TranscriptEntry>& transcript,
               const std::string& output_filename);

}  // namespace front_end
