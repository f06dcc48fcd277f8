// UTF-8 helpers: bytes from outside become valid UTF-8 at the boundary, and
// code points are counted and walked inside. Shared with the front end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sublimo::detail {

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

}  // namespace sublimo::detail
