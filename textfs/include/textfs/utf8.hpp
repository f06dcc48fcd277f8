// UTF-8 helpers: bytes from outside become valid UTF-8 at the boundary, and
// code points are counted and walked inside. Shared with the front end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace textfs {

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

// True when `bytes` is well-formed UTF-8 (no surrogates, no overlongs).
bool is_valid_utf8(std::string_view bytes);

// `bytes` with every ill-formed sequence replaced by U+FFFD, one replacement
// per maximal subpart as the WHATWG decoder does. Valid input is returned
// unchanged.
std::string to_valid_utf8(std::string_view bytes);

// Appends the UTF-8 form of `code_point` (which must be a scalar value).
void append_utf8(std::string& out, char32_t code_point);

// Decodes the code point that starts at `pos` and advances `pos` past it.
// Ill-formed input yields U+FFFD and advances past the maximal subpart, so
// a loop over any bytes always ends.
char32_t next_code_point(std::string_view text, std::size_t& pos);

// Number of code points, counting each ill-formed subpart as one.
std::size_t code_point_count(std::string_view text);

// White space as caption texts, numbers and cookie files count it: the 29
// code points of general category Zs or bidirectional class WS, B or S
// (U+0009..U+000D, U+001C..U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F and U+3000).
constexpr bool is_white_space(char32_t cp) {
  if (cp <= 0x20) return (cp >= 0x09 && cp <= 0x0D) || cp >= 0x1C;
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

// `text` without the white space at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace textfs
