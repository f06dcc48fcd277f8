// The SRT writer: transcript entries become numbered, timed cues whose text
// is wrapped greedily and folded into at most two lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// Writes one numbered cue per entry to `output_filename` (a UTF-8 path),
// UTF-8 without a byte-order mark; "\n" becomes the platform's line ending.
// A start before the previous cue's end is moved 0.001 s after it.
//
// Writing never destroys the old file: the cues go to a new file beside
// it (a short name of its own, created exclusively), which replaces it by
// a rename only once complete. On any failure (a time that is not finite,
// a full disk) the new file is removed and an existing file stays as it
// was, byte for byte. A symbolic link stays a link, to the file replaced;
// a read-only file is refused as before; on Linux the file keeps its
// permission bits (not its owner, ACLs or other hard links). Written in
// place, truncated first, as before: a name that exists and is no regular
// file (a device such as /dev/full, a FIFO), and a file whose folder takes
// no new file, or that another program keeps from being replaced.
//
// Throws std::system_error naming `output_filename` ("cannot open file
// x.srt: No such file or directory", "cannot write file x.srt: ..."), and
// std::domain_error for a time that is not finite. The file is closed on
// every path.
void write_srt(const std::vector<sublimo::TranscriptEntry>& transcript,
               const std::string& output_filename);

}  // namespace front_end
