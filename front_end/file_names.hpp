// The names of the files the action writes: the format's suffix of a typed
// name, and names made from video titles, valid on Windows whatever system
// writes them, since a folder of subtitles often travels between systems.
#pragma once

#include <cstddef>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "front_end/subtitle_format.hpp"
#include "sublimo/sublimo.hpp"

namespace front_end {

// Whether `name` ends in the format's suffix (".srt", ".vtt", ".txt"):
// exactly on Linux; without regard to case on Windows, whose file names
// ignore case ("Film.SRT" ends in ".srt" there).
bool has_format_suffix(std::string_view name, SubtitleFormat format);

// `output_filename` with the format's suffix appended unless it already
// ends with it (has_format_suffix).
std::string with_format_suffix(std::string output_filename,
                               SubtitleFormat format);

// The longest file name made from a title, in characters (code points),
// the suffix included. A name is also kept within 255 UTF-8 bytes and 255
// UTF-16 units, the limits of Linux and Windows file systems for one name.
inline constexpr std::size_t MAX_TITLE_FILE_NAME = 150;

// A file name for a video: `stem` (a position and a title, or a title) made
// valid on Windows, then the format's suffix. Control characters and
// < > : " / \ | ? * become spaces, runs of white space one space, white
// space and dots at the end (and white space and dots at the start: no
// hidden file) go, bidi controls (U+202A-U+202E, U+2066-U+2069) and
// zero-width characters (U+200B-U+200F, U+2060, U+FEFF) are dropped, so
// the name reads as it is stored, a reserved device name (CON, NUL.txt,
// COM1, ...) gets "_" after its device part, and the name is cut to
// MAX_TITLE_FILE_NAME characters, less `room` characters kept for a
// language mark (language_mark_room), never between a character and the
// marks that go with it. `fallback` stands in for a stem that comes out
// empty.
std::string title_file_name(std::string_view stem, std::string_view fallback,
                            SubtitleFormat format = SubtitleFormat::srt,
                            std::size_t room = 0);

// The room a language mark (".en") of any of `languages` takes in a name:
// none when they are Czech alone, so that Czech names stay as they were.
std::size_t language_mark_room(const sublimo::LanguageCodes& languages);

// `name` (ending in the format's suffix) with the language code before
// the suffix when the language is not Czech: "01 Úvod.en.srt",
// "Přednáška (2).sk.vtt". Video players find a language's subtitles
// beside a video by this mark. A code that is empty, Czech ("cs"), or
// holds anything but ASCII letters, digits, '-' and '_' adds nothing. A
// name that would grow past the limits is cut before its " (n)".
std::string with_language_mark(std::string name, std::string_view code,
                               SubtitleFormat format);

// "07" for position 7 in a list whose highest position is 120 has three
// digits: "007". At least two digits.
std::string padded_position(std::size_t position, std::size_t highest);

// Names handed out for one folder: a name that comes out equal to one
// handed out before, as the platform's file systems compare names (on
// Windows without regard to case, Unicode letters included; on Linux byte
// for byte), gets " (2)", " (3)", ... before its suffix. Safe to use from
// several threads.
class FileNames {
 public:
  // `name`, or its first free numbered form. `suffix` is the end of `name`
  // that follows its stem (".srt", ".en.vtt"): the number goes before it.
  std::string claim(const std::string& name, std::string_view suffix);

 private:
  std::mutex _mutex;
  std::set<std::string> _taken;  // as textfs::file_name_key gives
};

}  // namespace front_end
