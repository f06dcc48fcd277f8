// File names: the suffix rule, titles made into names Windows accepts, and
// numbered names for titles that come out equal.
#include "front_end/file_names.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "textfs/ascii.hpp"
#include "textfs/file.hpp"
#include "textfs/utf8.hpp"

namespace front_end {

namespace {

constexpr std::string_view SRT_SUFFIX = ".srt";
// Czech names carry no language mark, as they did before there were others.
constexpr std::string_view CZECH = "cs";
// One name's limits on the file systems the names travel to: 255 bytes on
// Linux (ext4, and the UTF-8 of a Czech title takes two bytes a letter),
// 255 UTF-16 units on Windows (an emoji takes two).
constexpr std::size_t MAX_NAME_BYTES = 255;
constexpr std::size_t MAX_NAME_UTF16_UNITS = 255;

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

bool is_refused_character(char32_t cp) {
  constexpr std::u32string_view refused = U"<>:\"/\\|?*";
  return refused.find(cp) != std::u32string_view::npos;
}

// Characters that change how a name reads without showing themselves: bidi
// embeddings, overrides and isolates ("Zprava\u202etxt.exe" shows as
// "Zpravaexe.txt"), zero-width spaces, joiners and marks, the byte-order
// mark.
bool is_invisible(char32_t cp) {
  return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) ||
         (cp >= 0x200B && cp <= 0x200F) || cp == 0x2060 || cp == 0xFEFF;
}

// Characters that belong to the character before them: combining marks,
// variation selectors, emoji skin tones, joiners. A cut keeps them with
// that character or drops both.
bool goes_with_previous(char32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
         (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
         (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xFE20 && cp <= 0xFE2F) ||
         (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0100 && cp <= 0xE01EF) ||
         cp == 0x200C || cp == 0x200D;
}

// A joiner joins to what follows: at the end of a name it is a leftover.
bool is_joiner(char32_t cp) { return cp == 0x034F || cp == 0x200D; }

std::size_t utf16_units(char32_t cp) { return cp > 0xFFFF ? 2 : 1; }

// The start of the code point that ends before `pos` in valid UTF-8.
std::size_t previous_start(std::string_view text, std::size_t pos) {
  do {
    --pos;
  } while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80);
  return pos;
}

char32_t code_point_at(std::string_view text, std::size_t pos) {
  return textfs::next_code_point(text, pos);
}

void trim_end(std::string& text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
}

// `text` with refused and control characters made spaces, white space runs
// folded into one space, invisible characters dropped, and no space at the
// start, no space or dot at either end.
std::string cleaned(std::string_view text) {
  const std::string valid = textfs::to_valid_utf8(text);
  std::string out;
  out.reserve(valid.size());
  bool space = true;  // drops white space at the start
  for (std::size_t pos = 0; pos < valid.size();) {
    const std::size_t begin = pos;
    const char32_t cp = textfs::next_code_point(valid, pos);
    if (is_invisible(cp) || (cp == '.' && out.empty())) continue;
    if (is_control(cp) || is_refused_character(cp) ||
        textfs::is_white_space(cp)) {
      if (!space) out += ' ';
      space = true;
      continue;
    }
    out.append(valid, begin, pos - begin);
    space = false;
  }
  trim_end(out);
  return out;
}

// `stem` cut so that `pos` ends it: never before a mark that goes with the
// character before it (both go), never after a joiner, nor a space or dot.
void cut(std::string& stem, std::size_t pos) {
  while (pos > 0 && goes_with_previous(code_point_at(stem, pos))) {
    pos = previous_start(stem, pos);
  }
  while (pos > 0 && is_joiner(code_point_at(stem, previous_start(stem, pos)))) {
    pos = previous_start(stem, pos);
  }
  stem.resize(pos);
  trim_end(stem);
}

// `stem` cut, at a character boundary, so that with `reserve` characters
// (and bytes and UTF-16 units) after it the name fits every limit.
std::string fitted(std::string stem, std::size_t reserve) {
  std::size_t characters = 0;
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < stem.size()) {
    std::size_t next = pos;
    const char32_t cp = textfs::next_code_point(stem, next);
    if (characters + 1 + reserve > MAX_TITLE_FILE_NAME ||
        units + utf16_units(cp) + reserve > MAX_NAME_UTF16_UNITS ||
        next + reserve > MAX_NAME_BYTES) {
      cut(stem, pos);
      break;
    }
    ++characters;
    units += utf16_units(cp);
    pos = next;
  }
  return stem;
}

// Windows opens "CON", "nul.txt" or "COM1 .x" as a device: a "_" after the
// device part makes the name a file's.
std::string without_device_name(std::string stem) {
  const std::string probe = stem + std::string(SRT_SUFFIX);
  if (!textfs::windows_refuses_file_name(probe)) return stem;
  std::size_t end = std::min(stem.find('.'), stem.size());
  while (end > 0 && stem[end - 1] == ' ') --end;
  stem.insert(end, "_");
  return stem;
}

bool is_mark_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool takes_mark(std::string_view code) {
  return !code.empty() && !textfs::iequals(code, CZECH) &&
         std::all_of(code.begin(), code.end(), is_mark_character);
}

}  // namespace

bool has_format_suffix(std::string_view name, SubtitleFormat format) {
  const std::string_view suffix = suffix_of(format);
  return name.size() >= suffix.size() &&
         (textfs::FILE_NAMES_IGNORE_CASE
              ? textfs::iequals(name.substr(name.size() - suffix.size()),
                                suffix)
              : name.ends_with(suffix));
}

std::string with_format_suffix(std::string output_filename,
                               SubtitleFormat format) {
  if (!has_format_suffix(output_filename, format)) {
    output_filename += suffix_of(format);
  }
  return output_filename;
}

std::string title_file_name(std::string_view stem, std::string_view fallback,
                            SubtitleFormat format, std::size_t room) {
  const std::string_view suffix = suffix_of(format);
  const std::size_t reserve = suffix.size() + room;
  std::string name = cleaned(stem);
  if (name.empty()) name = cleaned(fallback);
  if (name.empty()) name = "titulky";
  name = without_device_name(fitted(std::move(name), reserve));
  // The device's "_" may need one character more than the cut left.
  return fitted(std::move(name), reserve) + std::string(suffix);
}

std::size_t language_mark_room(const sublimo::LanguageCodes& languages) {
  std::size_t room = 0;
  for (const std::string& code : languages.codes()) {
    if (takes_mark(code)) room = std::max(room, code.size() + 1);
  }
  return room;
}

std::string with_language_mark(std::string name, std::string_view code,
                               SubtitleFormat format) {
  if (!takes_mark(code)) return name;
  const std::string_view suffix = suffix_of(format);
  std::string_view base = name;
  if (base.ends_with(suffix)) base.remove_suffix(suffix.size());
  const std::string mark = "." + std::string(code) + std::string(suffix);
  // A " (n)" of equal names stays whole when the name has to be cut.
  std::size_t numbered = base.size();
  if (base.ends_with(')')) {
    const std::size_t open = base.rfind(" (");
    if (open != std::string_view::npos && open + 3 < base.size() &&
        std::all_of(base.begin() + open + 2, base.end() - 1,
                    [](char c) { return c >= '0' && c <= '9'; })) {
      numbered = open;
    }
  }
  const std::string number(base.substr(numbered));
  return fitted(std::string(base.substr(0, numbered)),
                number.size() + mark.size()) +
         number + mark;
}

std::string padded_position(std::size_t position, std::size_t highest) {
  const std::size_t width =
      std::max<std::size_t>(2, std::to_string(highest).size());
  std::string digits = std::to_string(position);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string FileNames::claim(const std::string& name, std::string_view suffix) {
  const std::lock_guard lock(_mutex);
  if (_taken.insert(textfs::file_name_key(name)).second) return name;
  if (!name.ends_with(suffix)) suffix = {};
  const std::string stem = name.substr(0, name.size() - suffix.size());
  for (std::size_t number = 2;; ++number) {
    const std::string mark = " (" + std::to_string(number) + ")";
    std::string candidate =
        fitted(stem, mark.size() + suffix.size()) + mark + std::string(suffix);
    if (_taken.insert(textfs::file_name_key(candidate)).second) {
      return candidate;
    }
  }
}

}  // namespace front_end
