// Netscape cookie files: reading the file and accepting its lines.
#include "http/cookie_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "textfs/ascii.hpp"
#include "textfs/file.hpp"
#include "textfs/utf8.hpp"

namespace sublimo::detail {

using textfs::ascii_lower;
using textfs::file_path;
using textfs::FilePtr;
using textfs::is_valid_utf8;
using textfs::is_white_space;
using textfs::next_code_point;
using textfs::open_file;
using textfs::read_rest;

namespace {

// Both headers are matched as prefixes of the first line, case-sensitively, so trailing text after
// them is accepted.
constexpr std::string_view NETSCAPE_HEADER = "# Netscape HTTP Cookie File";
constexpr std::string_view PLAIN_HEADER = "# HTTP Cookie File";
// Checked before the comment test, since the '#' would otherwise make the whole line a skipped
// comment.
constexpr std::string_view HTTP_ONLY_PREFIX = "#HttpOnly_";
constexpr std::size_t FIELD_COUNT = 7;

// The result carries only the file name, the line number and the fault, never field contents.
CookieFileFormatError format_error(std::string_view file_name,
                                   std::size_t line_number,
                                   std::string_view what) {
  std::string text = "invalid cookie file ";
  text += file_name;
  text += ", line ";
  text += std::to_string(line_number);
  text += ": ";
  text += what;
  return CookieFileFormatError(text);
}

// Hands out the lines of a text one by one, each without its line end.
class LineReader {
 public:
  // Keeps only a view, so the text must outlive the reader.
  explicit LineReader(std::string_view text) : _text(text) {}

  // Reports false once the position reaches the end, so a text ending in a line end yields no
  // empty last line. "a\r\nb\rc\n" gives "a", "b", "c". An empty text gives no line at all.
  bool next(std::string_view& line) {
    if (_pos >= _text.size()) return false;
    // A plain loop: find_first_of calls memchr for every byte it passes.
    std::size_t end = _pos;
    while (end < _text.size() && _text[end] != '\n' && _text[end] != '\r') {
      ++end;
    }
    if (end == _text.size()) {
      line = _text.substr(_pos);
      _pos = _text.size();
      return true;
    }
    line = _text.substr(_pos, end - _pos);
    // A CR counts as CR LF only when an LF directly follows it. A lone CR ends its line by itself,
    // and the next call then starts after it.
    const bool crlf =
        _text[end] == '\r' && end + 1 < _text.size() && _text[end + 1] == '\n';
    _pos = end + (crlf ? 2 : 1);
    return true;
  }

 private:
  std::string_view _text;
  std::size_t _pos = 0;
};

// Blank lines and comments; only the start of the trimmed line decides.
bool is_skipped(std::string_view line) {
  std::size_t pos = 0;
  // Steps by code point so that multibyte white space is passed over. The first non-white code
  // point decides by its first byte; a line of only white space is skipped.
  while (pos < line.size()) {
    const std::size_t start = pos;
    const char32_t c = next_code_point(line, pos);
    if (!is_white_space(c)) return line[start] == '#' || line[start] == '$';
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The whole seconds of a decimal number, or nothing when `field` is not one
// (see the header for what is accepted).
std::optional<std::int64_t> read_expiry(std::string_view field) {
  constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
  std::size_t pos = 0;
  bool negative = false;
  if (pos < field.size() && (field[pos] == '+' || field[pos] == '-')) {
    negative = field[pos] == '-';
    ++pos;
  }
  bool any_digit = false;
  bool saturated = false;
  std::int64_t value = 0;
  for (; pos < field.size() && is_digit(field[pos]); ++pos) {
    any_digit = true;
    const int digit = field[pos] - '0';
    // This detects overflow before it happens: value * 10 + digit exceeds max exactly when value >
    // (max - digit) / 10. With value 922337203685477580, digit 7 still fits and gives max, while
    // digit 8 saturates. Once saturated, later digits are still scanned for validity.
    if (saturated || value > (max - digit) / 10) {
      saturated = true;
    } else {
      value = value * 10 + digit;
    }
  }
  // Fraction digits count toward the required digit but are dropped, so "1.9" gives 1 and ".5"
  // gives 0.
  if (pos < field.size() && field[pos] == '.') {
    for (++pos; pos < field.size() && is_digit(field[pos]); ++pos) {
      any_digit = true;
    }
  }
  // Leftover characters or a lone sign such as "+" reject the field. "-9223372036854775808"
  // saturates on its last digit and so yields the minimum.
  if (pos != field.size() || !any_digit) return std::nullopt;
  if (saturated) {
    return negative ? std::numeric_limits<std::int64_t>::min() : max;
  }
  return negative ? -value : value;
}

}  // namespace

Cookies parse_cookie_text(std::string_view text, std::int64_t now,
                          std::string_view file_name) {
  LineReader lines(text);
  std::string_view line;
  std::size_t line_number = 1;
  constexpr std::string_view missing_header =
      "missing the header \"# Netscape HTTP Cookie File\" or \"# HTTP "
      "Cookie File\"";
  // An empty text has no header line.
  if (!lines.next(line)) throw format_error(file_name, 1, missing_header);
  if (!is_valid_utf8(line)) {
    throw format_error(file_name, 1, "not valid UTF-8");
  }
  if (!line.starts_with(NETSCAPE_HEADER) && !line.starts_with(PLAIN_HEADER)) {
    throw format_error(file_name, 1, missing_header);
  }

  Cookies cookies;
  // Position in `cookies` by domain, path and name, joined with tabs (no
  // field holds a tab).
  std::unordered_map<std::string, std::size_t> positions;
  while (lines.next(line)) {
    ++line_number;
    if (!is_valid_utf8(line)) {
      throw format_error(file_name, line_number, "not valid UTF-8");
    }
    // After the prefix is stripped, a bare "#HttpOnly_" line is empty and is skipped.
    bool http_only = false;
    if (line.starts_with(HTTP_ONLY_PREFIX)) {
      line.remove_prefix(HTTP_ONLY_PREFIX.size());
      http_only = true;
    }
    if (is_skipped(line)) continue;

    // Only the first seven fields are stored, but counting goes on so that the error reports the
    // real number. "a\tb" leaves count at 1 in the loop, and the final increment makes it 2.
    std::string_view fields[FIELD_COUNT];
    std::size_t count = 0;
    for (std::size_t start = 0;; ++count) {
      const std::size_t tab = line.find('\t', start);
      const std::string_view field =
          line.substr(start, tab == std::string_view::npos ? tab : tab - start);
      if (count < FIELD_COUNT) fields[count] = field;
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    ++count;
    if (count != FIELD_COUNT) {
      throw format_error(
          file_name, line_number,
          "expected 7 tab-separated fields, found " + std::to_string(count));
    }
    const auto& [domain, domain_flag, path, secure, expiry, name, value] =
        fields;

    // Only the exact text "TRUE" is true; "true" or " TRUE" is false.
    const bool domain_wide = domain_flag == "TRUE";
    if (domain_wide != domain.starts_with('.')) {
      throw format_error(
          file_name, line_number,
          domain_wide
              ? "the domain flag is TRUE but the domain does not begin with "
                "\".\""
              : "the domain begins with \".\" but the domain flag is not "
                "TRUE");
    }
    // Session cookies are dropped only after the field count and the domain flag have passed, so a
    // malformed session line still fails the file.
    if (expiry.empty()) continue;  // a session cookie
    const std::optional<std::int64_t> expires = read_expiry(expiry);
    if (!expires) {
      throw format_error(file_name, line_number,
                         "the expiry is not a decimal number");
    }
    // Expired cookies are dropped before the duplicate check, so an expired later line leaves an
    // earlier cookie with the same key in place.
    if (*expires <= now) continue;

    Cookie cookie;
    cookie.domain = domain;
    // Only ASCII letters change case; bytes of multibyte characters pass through unchanged.
    std::transform(cookie.domain.begin(), cookie.domain.end(),
                   cookie.domain.begin(), ascii_lower);
    cookie.path = path;
    cookie.secure = secure == "TRUE";
    cookie.http_only = http_only;
    cookie.expires = *expires;
    if (name.empty()) {
      cookie.name = value;
    } else {
      cookie.name = name;
      cookie.value = std::string(value);
    }

    // Fields come from splitting on tabs and so contain none, which keeps distinct triples from
    // colliding in the joined key.
    std::string key = cookie.domain;
    key += '\t';
    key += cookie.path;
    key += '\t';
    key += cookie.name;
    // try_emplace keeps the first index for a key, so a duplicate overwrites that slot. Lines A=1,
    // B, A=2 give [A=2, B]: the order follows first appearance, the contents the last line.
    const auto [at, inserted] =
        positions.try_emplace(std::move(key), cookies.size());
    if (inserted) {
      cookies.push_back(std::move(cookie));
    } else {
      cookies[at->second] = std::move(cookie);
    }
  }
  return cookies;
}

Cookies read_cookie_file(const std::string& path, std::int64_t now) {
  std::error_code open_error;
  // Binary mode keeps CR bytes, which LineReader then treats as line ends.
  const FilePtr file = open_file(path, "rb", open_error);
  if (!file) {
    // Only a missing file maps to CookieFileNotFound; any other open failure becomes a
    // std::system_error.
    if (open_error == std::errc::no_such_file_or_directory) {
      throw CookieFileNotFound("cannot open cookie file " + path + ": " +
                               open_error.message());
    }
    throw std::system_error(open_error, "cannot open cookie file " + path);
  }
  // The size is only a hint that spares regrowing the buffer; the reads
  // decide what the file holds.
  std::string content;
  std::error_code size_error;
  const std::uintmax_t size =
      std::filesystem::file_size(file_path(path), size_error);
  // A size error is ignored. Only sizes below 1 GiB reserve, adding 64 KiB of slack.
  if (!size_error && size < (std::uintmax_t{1} << 30)) {
    content.reserve(static_cast<std::size_t>(size) + (std::size_t{1} << 16));
  }
  if (!read_rest(file.get(), content)) {
    // errno is copied at once, before building the message can change it.
    const int error = errno;
    throw std::system_error(error, std::generic_category(),
                            "cannot read cookie file " + path);
  }
  // The path doubles as the file name in format errors.
  return parse_cookie_text(content, now, path);
}

}  // namespace sublimo::detail
