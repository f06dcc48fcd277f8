// The subtitle file writer: transcript entries composed as SRT, WebVTT or
// text (subtitle_text.hpp) and written whole, or not at all.
#pragma once

#include <string>
#include <vector>

#include "front_end/subtitle_format.hpp"
#include "front_end/subtitle_text.hpp"
#include "sublimo/sublimo.hpp"

namespace front_end {

// Writes `transcript` in `format` (format_subtitles) to `output_filename`
// (a UTF-8 path), UTF-8 without a byte-order mark; "\n" becomes the
// platform's line ending.
//
// Writing never destroys the old file: the whole file is composed first,
// so a time that cannot be written (NaN) fails before any file is touched;
// it goes to a new file beside the old one (a short name of its own,
// created exclusively), which replaces it by a rename only once complete.
// On any failure (a full disk) the new file is removed and an existing
// file stays as it was, byte for byte. A symbolic link stays a link, to
// the file replaced; a read-only file is refused as before; on Linux the
// file keeps its permission bits (not its owner, ACLs or other hard
// links). Written in place, truncated first: a name that exists and is no
// regular file (a device such as /dev/full, a FIFO), and a file whose
// folder takes no new file, or that another program keeps from being
// replaced; such a file is truncated only once the whole new file is in
// hand and fits the process's file size limit (ulimit -f), so that only a
// failure of the writing itself (a disk filling up meanwhile) can leave
// it cut short.
//
// Throws std::system_error naming `output_filename` ("cannot open file
// x.srt: No such file or directory", "cannot write file x.srt: ..."), and
// std::domain_error for a time that cannot be written. The file is closed
// on every path.
void write_subtitles(const std::vector<sublimo::TranscriptEntry>& transcript,
                     const std::string& output_filename, SubtitleFormat format);

// write_subtitles as SRT.
void write_srt(const std::vector<sublimo::TranscriptEntry>& transcript,
               const std::string& output_filename);

}  // namespace front_end
