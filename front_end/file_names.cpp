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

std::size_t utf16_units(char32_t cp) { return cp > 0xFFFF ? 2 : 1; }

void trim_end(std::string& text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
}

// `text` with refused and control characters made spaces, white space runs
// folded into one space, and no space or dot at the end.
std::string cleaned(std::string_view text) {
  const std::string valid = sublimo::detail::to_valid_utf8(text);
  std::string out;
  out.reserve(valid.size());
  bool space = true;  // drops white space at the start
  for (std::size_t pos = 0; pos < valid.size();) {
    const std::size_t begin = pos;
    const char32_t cp = sublimo::detail::next_code_point(valid, pos);
    if (is_control(cp) || is_refused_character(cp) ||
        sublimo::detail::is_white_space(cp)) {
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

// `stem` cut, at a character boundary, so that with `reserve` characters
// (and bytes and UTF-16 units) after it the name fits every limit.
std::string fitted(std::string stem, std::size_t reserve) {
  std::size_t characters = 0;
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < stem.size()) {
    std::size_t next = pos;
    const char32_t cp = sublimo::detail::next_code_point(stem, next);
    if (characters + 1 + reserve > MAX_TITLE_FILE_NAME ||
        units + utf16_units(cp) + reserve > MAX_NAME_UTF16_UNITS ||
        next + reserve > MAX_NAME_BYTES) {
      stem.resize(pos);
      trim_end(stem);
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
  if (!sublimo::detail::windows_refuses_file_name(probe)) return stem;
  std::size_t end = std::min(stem.find('.'), stem.size());
  while (end > 0 && stem[end - 1] == ' ') --end;
  stem.insert(end, "_");
  return stem;
}

std::string folded(std::string_view name) {
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(),
                 sublimo::detail::ascii_lower);
  return out;
}

}  // namespace

std::string with_srt_suffix(std::string output_filename) {
  const std::string_view name = output_filename;
  const bool has_suffix =
      name.size() >= SRT_SUFFIX.size() &&
      (sublimo::detail::FILE_NAMES_IGNORE_CASE
           ? sublimo::detail::iequals(name.substr(name.size() - 4), SRT_SUFFIX)
           : name.ends_with(SRT_SUFFIX));
  if (!has_suffix) output_filename += SRT_SUFFIX;
  return output_filename;
}

std::string title_file_name(std::string_view stem, std::string_view fallback) {
  std::string name = cleaned(stem);
  if (name.empty()) name = cleaned(fallback);
  if (name.empty()) name = "titulky";
  name = without_device_name(fitted(std::move(name), SRT_SUFFIX.size()));
  // The device's "_" may need one character more than the cut left.
  return fitted(std::move(name), SRT_SUFFIX.size()) + std::string(SRT_SUFFIX);
}

std::string padded_position(std::size_t position, std::size_t highest) {
  const std::size_t width =
      std::max<std::size_t>(2, std::to_string(highest).size());
  std::string digits = std::to_string(position);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string FileNames::claim(const std::string& name) {
  const std::lock_guard lock(_mutex);
  if (_taken.insert(folded(name)).second) return name;
  const std::string stem =
      name.ends_with(SRT_SUFFIX) ? name.substr(0, name.size() - 4) : name;
  for (std::size_t number = 2;; ++number) {
    const std::string mark = " (" + std::to_string(number) + ")";
    std::string candidate = fitted(stem, mark.size() + SRT_SUFFIX.size()) +
                            mark + std::string(SRT_SUFFIX);
    if (_taken.insert(folded(candidate)).second) return candidate;
  }
}

}  // namespace front_end
