// UTF-8 decoding with WHATWG-style replacement of ill-formed sequences.
#include "textfs/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace textfs {

namespace {

// Length of the well-formed sequence at `pos`, or 0 when the bytes there
// are ill-formed; `bad_length` then receives the length of the maximal
// subpart (at least 1) that one U+FFFD replaces.
std::size_t sequence_length(std::string_view s, std::size_t pos,
                            std::size_t& bad_length, char32_t& cp) {
  // Callers must pass pos < s.size(): the lead byte is read without a bounds check, and every
  // caller in this file loops only while pos is below the size.
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint8_t>(s[pos + i]);
  };
  const std::uint8_t b0 = byte(0);
  bad_length = 1;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t need;
  std::uint8_t lower = 0x80, upper = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lower = 0xA0;
    if (b0 == 0xED) upper = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lower = 0x90;
    if (b0 == 0xF4) upper = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i <= need; ++i) {
    // A sequence cut off by the end of the text is ill-formed. For "E2 82" at the end, byte 1
    // passes (bad_length 2), then byte 2 is past the end, so one U+FFFD covers both bytes.
    if (pos + i >= s.size()) return 0;
    const std::uint8_t b = byte(i);
    if (b < lower || b > upper) return 0;
    lower = 0x80;
    upper = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    bad_length = i + 1;
  }
  return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // ASCII runs are the common case; skip them eight bytes at a time.
    while (pos + 8 <= bytes.size()) {
      std::uint64_t block;
      std::memcpy(&block, bytes.data() + pos, 8);
      if (block & 0x8080808080808080ULL) break;
      pos += 8;
    }
    if (pos >= bytes.size()) break;
    std::size_t bad;
    char32_t cp;
    const std::size_t n = sequence_length(bytes, pos, bad, cp);
    if (n == 0) return false;
    pos += n;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  // Well-formed input comes back unchanged, so only ill-formed text pays for the byte-by-byte
  // rebuild below.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 16);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t bad;
    char32_t cp;
    const std::size_t n = sequence_length(bytes, pos, bad, cp);
    if (n == 0) {
      append_utf8(out, REPLACEMENT_CHARACTER);
      pos += bad;
    } else {
      out.append(bytes.data() + pos, n);
      pos += n;
    }
  }
  return out;
}

// Takes a code point up to U+10FFFF. For example, U+00E9 gives 0xC0|(0xE9>>6) = C3, then
// 0x80|(0xE9&0x3F) = A9.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char32_t next_code_point(std::string_view text, std::size_t& pos) {
  std::size_t bad;
  char32_t cp;
  const std::size_t n = sequence_length(text, pos, bad, cp);
  if (n == 0) {
    pos += bad;
    return REPLACEMENT_CHARACTER;
  }
  pos += n;
  return cp;
}

std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  // One count per call of next_code_point, so each maximal ill-formed subpart counts as one
  // character, as it would once replaced.
  for (std::size_t pos = 0; pos < text.size(); ++count) {
    next_code_point(text, pos);
  }
  return count;
}

std::string_view trim_white_space(std::string_view text) {
  // begin starts past the end and end at zero, so text that is empty or all white space gives
  // begin >= end and an empty view. For "  a b ", begin is 2 and end is 5, giving "a b".
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    if (!is_white_space(next_code_point(text, pos))) {
      begin = std::min(begin, start);
      end = pos;
    }
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

}  // namespace textfs
