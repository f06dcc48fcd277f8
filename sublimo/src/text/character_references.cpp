// Decoding of HTML character references in text, by the HTML standard's
// rules: the named references of its table (legacy names also without
// ";", and as the longest leading part of an unknown name) and numeric
// references with their replacement rules.
#include "text/character_references.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "text/html_entities.hpp"
#include "textfs/utf8.hpp"

namespace sublimo::detail {

using textfs::append_utf8;
using textfs::REPLACEMENT_CHARACTER;

namespace {

// A name is looked at for at most this many code points.
constexpr std::size_t MAX_NAME_LENGTH = 32;

constexpr std::size_t longest_legacy_name() {
  std::size_t longest = 0;
  for (const HtmlEntity& entity : HTML_ENTITIES) {
    if (entity.forms & HtmlEntity::LEGACY) {
      longest = std::max(longest, entity.name.size());
    }
  }
  return longest;
}

// Only this long a leading part of an unknown name can be a legacy name.
constexpr std::size_t MAX_LEGACY_LENGTH = longest_legacy_name();

// The names live in an open-addressing hash table built at compile time:
// one hash and usually one comparison per reference, with no start-up cost.
constexpr std::uint32_t hash_name(std::string_view name) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : name) {
    hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  }
  return hash;
}

// A power of two, so a hash reduces by masking; about half filled, so
// probes stay short.
constexpr std::size_t SLOT_COUNT = 4096;
constexpr std::uint16_t EMPTY_SLOT = 0xFFFF;
static_assert(HTML_ENTITIES.size() < SLOT_COUNT * 3 / 5);

using Slots = std::array<std::uint16_t, SLOT_COUNT>;

constexpr Slots build_slots() {
  Slots slots{};
  slots.fill(EMPTY_SLOT);
  for (std::size_t i = 0; i < HTML_ENTITIES.size(); ++i) {
    std::size_t slot = hash_name(HTML_ENTITIES[i].name) & (SLOT_COUNT - 1);
    while (slots[slot] != EMPTY_SLOT) slot = (slot + 1) & (SLOT_COUNT - 1);
    slots[slot] = static_cast<std::uint16_t>(i);
  }
  return slots;
}

constexpr Slots SLOTS = build_slots();

// The entry named `name` (without ";"), or nullptr.
const HtmlEntity* find_entity(std::string_view name) {
  std::size_t slot = hash_name(name) & (SLOT_COUNT - 1);
  while (SLOTS[slot] != EMPTY_SLOT) {
    const HtmlEntity& entity = HTML_ENTITIES[SLOTS[slot]];
    if (entity.name == name) return &entity;
    slot = (slot + 1) & (SLOT_COUNT - 1);
  }
  return nullptr;
}

// Characters that end a name: they can never be part of a reference name,
// and "&", "#" and ";" start or end references themselves.
constexpr std::array<bool, 256> build_name_stops() {
  std::array<bool, 256> stops{};
  for (const unsigned char c : std::string_view("\t\n\f <&#;")) {
    stops[c] = true;
  }
  return stops;
}

constexpr std::array<bool, 256> NAME_STOPS = build_name_stops();

bool is_continuation_byte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

int digit_value(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16) {
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  }
  return -1;
}

// The numbers 128 to 159 are read as Windows-1252, as browsers have always
// done; the five it leaves unassigned keep their own (control) code point.
constexpr std::array<char16_t, 32> WINDOWS_1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Numbers beyond the last code point all decode alike, so reading stops
// growing here and a reference of any length cannot overflow.
constexpr char32_t BEYOND_UNICODE = 0x110000;

void append_numeric(std::string& out, char32_t number) {
  if (number == 0 || (number >= 0xD800 && number <= 0xDFFF) ||
      number >= BEYOND_UNICODE) {
    append_utf8(out, REPLACEMENT_CHARACTER);
  } else if (number >= 0x80 && number <= 0x9F) {
    append_utf8(out, WINDOWS_1252[number - 0x80]);
  } else if ((number >= 0x01 && number <= 0x08) || number == 0x0B ||
             (number >= 0x0E && number <= 0x1F) || number == 0x7F ||
             (number >= 0xFDD0 && number <= 0xFDEF) ||
             (number & 0xFFFE) == 0xFFFE) {
    // Control characters and non-characters are dropped.
  } else {
    append_utf8(out, number);  // 13 included: it stays a carriage return
  }
}

// Decodes the numeric reference whose "#" is at `pos` and returns the
// position after it, or returns `pos` when no digits follow.
std::size_t decode_numeric(std::string_view text, std::size_t pos,
                           std::string& out) {
  std::size_t i = pos + 1;
  int base = 10;
  if (i + 1 < text.size() && (text[i] == 'x' || text[i] == 'X') &&
      digit_value(text[i + 1], 16) >= 0) {
    base = 16;
    ++i;
  }
  const std::size_t digits_start = i;
  char32_t number = 0;
  for (int digit; i < text.size() && (digit = digit_value(text[i], base)) >= 0;
       ++i) {
    number = std::min<char32_t>(number * base + digit, BEYOND_UNICODE);
  }
  if (i == digits_start) return pos;
  if (i < text.size() && text[i] == ';') ++i;
  append_numeric(out, number);
  return i;
}

// Decodes the named reference whose name starts at `pos` and returns the
// position after what it consumed, or returns `pos` when no name matches.
std::size_t decode_named(std::string_view text, std::size_t pos,
                         std::string& out) {
  // The name runs up to a stop character or its 33rd code point.
  std::size_t end = pos;
  std::size_t code_points = 0;
  while (end < text.size()) {
    const char c = text[end];
    if (NAME_STOPS[static_cast<unsigned char>(c)]) break;
    if (!is_continuation_byte(c) && code_points++ == MAX_NAME_LENGTH) break;
    ++end;
  }
  const std::string_view name = text.substr(pos, end - pos);
  if (name.empty()) return pos;

  if (end < text.size() && text[end] == ';') {
    const HtmlEntity* entity = find_entity(name);
    if (entity != nullptr && (entity->forms & HtmlEntity::SEMICOLON)) {
      out += entity->value;
      return end + 1;
    }
  }
  // Otherwise the longest leading part that is a legacy name; the rest of
  // the name stays as plain text.
  for (std::size_t length = std::min(name.size(), MAX_LEGACY_LENGTH);
       length >= 2; --length) {
    const HtmlEntity* entity = find_entity(name.substr(0, length));
    if (entity != nullptr && (entity->forms & HtmlEntity::LEGACY)) {
      out += entity->value;
      return pos + length;
    }
  }
  return pos;
}

}  // namespace

std::string unescape(std::string_view text) {
  std::size_t amp = text.find('&');
  if (amp == std::string_view::npos) return std::string(text);

  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;  // text before this has been handled
  while (amp != std::string_view::npos) {
    out.append(text, copied, amp - copied);
    const std::size_t start = amp + 1;
    std::size_t after = start;
    if (start < text.size()) {
      after = text[start] == '#' ? decode_numeric(text, start, out)
                                 : decode_named(text, start, out);
    }
    if (after == start) {
      // Not a reference: the "&" stays, and scanning resumes behind it.
      out += '&';
    }
    copied = after;
    amp = text.find('&', after);
  }
  out.append(text, copied);
  return out;
}

}  // namespace sublimo::detail
