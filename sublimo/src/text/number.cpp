// The number reader: validates the accepted forms itself and leaves the
// correctly rounded conversion to std::from_chars, which ignores the locale.
#include "text/number.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "text/quote.hpp"
#include "textfs/ascii.hpp"
#include "textfs/utf8.hpp"

namespace sublimo::detail {

using textfs::iequals;
using textfs::trim_white_space;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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

[[noreturn]] void fail(std::string_view text) {
  throw NumberFormatError("could not convert string to float: " + quote(text));
}

}  // namespace

double read_double(std::string_view text) {
  std::string_view body = trim_white_space(text);
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  const auto sign = [&](double value) { return negative ? -value : value; };

  if (iequals(body, "inf") || iequals(body, "infinity")) {
    return sign(std::numeric_limits<double>::infinity());
  }
  if (iequals(body, "nan")) {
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
