// The number reader: validates the accepted forms itself and leaves the
// correctly rounded conversion to std::from_chars, which ignores the locale.
#include "sublimo/_number.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "sublimo/_utf8.hpp"

namespace sublimo::detail {

namespace {

// The white space that surrounds a number: ASCII white space (with the
// information separators U+001C..U+001F) and the Unicode spaces, in UTF-8.
constexpr std::array<std::string_view, 19> WIDE_SPACES = {
    "\xC2\x85",      // U+0085 next line
    "\xC2\xA0",      // U+00A0 no-break space
    "\xE1\x9A\x80",  // U+1680 ogham space mark
    "\xE2\x80\x80",  // U+2000..U+200A, en quad to hair space
    "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84",
    "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
    "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8",  // U+2028 line separator
    "\xE2\x80\xA9",  // U+2029 paragraph separator
    "\xE2\x80\xAF",  // U+202F narrow no-break space
    "\xE2\x81\x9F",  // U+205F medium mathematical space
    "\xE3\x80\x80",  // U+3000 ideographic space
};

bool is_ascii_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1C' && c <= '\x1F');
}

// Byte length of the white space at the front (or back) of `text`, 0 if none.
std::size_t space_length(std::string_view text, bool at_back) {
  if (text.empty()) return 0;
  const char edge = at_back ? text.back() : text.front();
  if (is_ascii_space(edge)) return 1;
  if (static_cast<unsigned char>(edge) < 0x80) return 0;  // the usual case
  const auto fits = [&](std::string_view space) {
    return at_back ? text.ends_with(space) : text.starts_with(space);
  };
  for (const std::string_view space : WIDE_SPACES) {
    if (fits(space)) return space.size();
  }
  return 0;
}

std::string_view strip(std::string_view text) {
  while (const std::size_t n = space_length(text, false)) text.remove_prefix(n);
  while (const std::size_t n = space_length(text, true)) text.remove_suffix(n);
  return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char folded = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    if (folded != lower[i]) return false;
  }
  return true;
}

// The shape of an unsigned decimal number, or none when `text` is not one.
struct Decimal {
  std::string_view integer_digits;
  std::string_view fraction_digits;
  std::string_view exponent;  // with its sign, without the "e"
};

std::optional<Decimal> scan_decimal(std::string_view text) {
  Decimal decimal;
  std::size_t i = 0;
  const auto digits_from = [&](std::size_t from) {
    while (i < text.size() && is_digit(text[i])) ++i;
    return text.substr(from, i - from);
  };
  decimal.integer_digits = digits_from(i);
  if (i < text.size() && text[i] == '.') {
    ++i;
    decimal.fraction_digits = digits_from(i);
  }
  if (decimal.integer_digits.empty() && decimal.fraction_digits.empty()) {
    return std::nullopt;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    const std::size_t exponent_start = ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits_from(i).empty()) return std::nullopt;
    decimal.exponent = text.substr(exponent_start, i - exponent_start);
  }
  if (i != text.size()) return std::nullopt;
  return decimal;
}

// Whether a nonzero decimal that from_chars found out of range is too large
// (rather than too small) for a double: its decimal order of magnitude,
// the exponent included, is positive.
bool is_too_large(const Decimal& decimal) {
  std::int64_t magnitude;
  const std::size_t first = decimal.integer_digits.find_first_not_of('0');
  if (first != std::string_view::npos) {
    magnitude =
        static_cast<std::int64_t>(decimal.integer_digits.size() - first);
  } else {
    const std::size_t fraction_first =
        decimal.fraction_digits.find_first_not_of('0');
    magnitude = -static_cast<std::int64_t>(fraction_first);
  }
  // Saturate: any exponent beyond a billion decides the matter alone.
  constexpr std::int64_t LIMIT = 1'000'000'000;
  std::int64_t exponent = 0;
  std::string_view digits = decimal.exponent;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
    digits.remove_prefix(1);
  }
  for (const char c : digits) {
    exponent = std::min(LIMIT, exponent * 10 + (c - '0'));
  }
  return magnitude + (negative ? -exponent : exponent) > 0;
}

// Python's repr of a string, closely enough for a failure text: quoted,
// with backslashes, the quote, control characters and bytes that are not
// UTF-8 escaped, so the text stays one line of valid UTF-8.
std::string quote(std::string_view text) {
  const bool has_single = text.find('\'') != std::string_view::npos;
  const bool has_double = text.find('"') != std::string_view::npos;
  const char quote_char = (has_single && !has_double) ? '"' : '\'';
  std::string out(1, quote_char);
  const auto escape_bytes = [&](std::string_view bytes) {
    constexpr char HEX[] = "0123456789abcdef";
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      out += "\\x";
      out += HEX[byte >> 4];
      out += HEX[byte & 0xF];
    }
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t begin = pos;
    const char32_t cp = next_code_point(text, pos);
    const std::string_view bytes = text.substr(begin, pos - begin);
    if (cp == REPLACEMENT_CHARACTER && bytes != "\uFFFD") {
      escape_bytes(bytes);
    } else if (cp == static_cast<unsigned char>(quote_char) || cp == '\\') {
      out += '\\';
      out += bytes;
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
      escape_bytes(std::string(1, static_cast<char>(cp)));
    } else {
      out += bytes;
    }
  }
  out += quote_char;
  return out;
}

[[noreturn]] void fail(std::string_view text) {
  throw NumberFormatError("could not convert string to float: " + quote(text));
}

}  // namespace

double read_double(std::string_view text) {
  std::string_view body = strip(text);
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  const auto sign = [&](double value) { return negative ? -value : value; };

  if (equals_ignoring_case(body, "inf") ||
      equals_ignoring_case(body, "infinity")) {
    return sign(std::numeric_limits<double>::infinity());
  }
  if (equals_ignoring_case(body, "nan")) {
    return sign(std::numeric_limits<double>::quiet_NaN());
  }

  const std::optional<Decimal> decimal = scan_decimal(body);
  if (!decimal) fail(text);
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(body.data(), body.data() + body.size(), value,
                      std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // from_chars leaves the value alone beyond the range of a double;
    // overflow gives infinity and underflow zero, as in every other reader.
    value =
        is_too_large(*decimal) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc() || end != body.data() + body.size()) {
    fail(text);
  }
  return sign(value);
}

}  // namespace sublimo::detail
