// Reading a response: the reason-phrase table, the few header lines that
// matter while receiving, and the decoding of the body, by the platform's
// converter (platform/charset.hpp) for a charset other than UTF-8.
#include "http/response.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "platform/charset.hpp"
#include "textfs/ascii.hpp"
#include "textfs/utf8.hpp"

namespace sublimo::detail {

using textfs::append_utf8;
using textfs::iequals;
using textfs::is_valid_utf8;
using textfs::to_valid_utf8;

namespace {

// Only spaces and tabs count as blanks; an all-blank text gives an empty view.
std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// The value of header line `line` when it is the header `name` (lower
// case), without surrounding blanks and line end.
std::optional<std::string_view> header_value(std::string_view line,
                                             std::string_view name) {
  // The colon must follow the name directly, so "Content-Length : 5" does not match. The name is
  // compared without regard to case, and a line no longer than the name never matches.
  if (line.size() <= name.size() || line[name.size()] != ':' ||
      !iequals(line.substr(0, name.size()), name)) {
    return std::nullopt;
  }
  std::string_view value = line.substr(name.size() + 1);
  // "Content-Length:  42\r\n" yields "42": the line end is cut first, then the blanks.
  value = value.substr(0, value.find_first_of("\r\n"));
  return trim(value);
}

bool is_charset_name(std::string_view name) {
  // iconv reads suffixes such as "//IGNORE" from the name: only plain
  // names reach it.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    // Letters, digits and "-_.:+" cover common charset names, while "/" (as in "//IGNORE"), spaces
    // and quotes make the name fail.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
           c == ':' || c == '+';
  });
}

}  // namespace

// A status line resets the length and the encoding, so the head reflects only the headers after
// the latest status line, for instance after an interim or redirect response.
void ResponseHead::read(std::string_view line) {
  if (line.starts_with("HTTP/")) {
    status_line = line.substr(0, line.find_first_of("\r\n"));
    content_length = 0;
    encoded = false;
  } else if (const auto value = header_value(line, "content-length")) {
    std::size_t length = 0;
    // The whole value must parse as an unsigned number. A sign, trailing text such as "12abc", or
    // overflow leaves content_length unchanged.
    const auto [end, error] =
        std::from_chars(value->data(), value->data() + value->size(), length);
    if (error == std::errc() && end == value->data() + value->size()) {
      content_length = length;
    }
  } else if (const auto value = header_value(line, "content-encoding")) {
    // Any value other than empty or "identity", in any case, marks the body as encoded; "gzip"
    // does.
    encoded = !value->empty() && !iequals(*value, "identity");
  }
}

// Codes not listed give an empty string, for instance 418 or 599.
std::string standard_reason(long status) {
  switch (status) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 102:
      return "Processing";
    case 103:
      return "Early Hints";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 203:
      return "Non-Authoritative Information";
    case 204:
      return "No Content";
    case 205:
      return "Reset Content";
    case 206:
      return "Partial Content";
    case 207:
      return "Multi-Status";
    case 208:
      return "Already Reported";
    case 226:
      return "IM Used";
    case 300:
      return "Multiple Choices";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 305:
      return "Use Proxy";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 407:
      return "Proxy Authentication Required";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 411:
      return "Length Required";
    case 412:
      return "Precondition Failed";
    case 413:
      return "Content Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 421:
      return "Misdirected Request";
    case 422:
      return "Unprocessable Content";
    case 423:
      return "Locked";
    case 424:
      return "Failed Dependency";
    case 425:
      return "Too Early";
    case 426:
      return "Upgrade Required";
    case 428:
      return "Precondition Required";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 451:
      return "Unavailable For Legal Reasons";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 505:
      return "HTTP Version Not Supported";
    case 506:
      return "Variant Also Negotiates";
    case 507:
      return "Insufficient Storage";
    case 508:
      return "Loop Detected";
    case 510:
      return "Not Extended";
    case 511:
      return "Network Authentication Required";
    default:
      return "";
  }
}

// "HTTP/1.1 404 Not Found\r\n" yields "Not Found"; "HTTP/2 200" has no second space and yields "".
std::string reason_of(std::string_view status_line) {
  std::size_t space = status_line.find(' ');  // after the version
  if (space == std::string_view::npos) return "";
  space = status_line.find(' ', space + 1);  // after the code
  if (space == std::string_view::npos) return "";
  std::string_view phrase = status_line.substr(space + 1);
  std::string raw;
  for (const char ch : phrase) {
    const auto c = static_cast<unsigned char>(ch);
    // Control bytes and DEL are dropped and bytes from 0x80 up are kept, so a CR LF at the end
    // disappears before the trailing spaces are trimmed.
    if (c >= 0x20 && c != 0x7F) raw += ch;
  }
  while (!raw.empty() && raw.back() == ' ') raw.pop_back();
  // When the phrase is not valid UTF-8, each byte is taken as a Latin-1 code point; ASCII bytes
  // map to themselves.
  if (is_valid_utf8(raw)) return raw;
  std::string latin1;
  for (const char ch : raw) {
    append_utf8(latin1, static_cast<unsigned char>(ch));
  }
  return latin1;
}

// The media type before the first ';' is never examined, and the first charset parameter wins.
// "text/html; charset=\"ISO-8859-1\"" yields ISO-8859-1. A text with no ';' yields "".
std::string charset_of(std::string_view content_type) {
  std::size_t semicolon = content_type.find(';');
  while (semicolon != std::string_view::npos) {
    content_type.remove_prefix(semicolon + 1);
    semicolon = content_type.find(';');
    // semicolon is found again in the shortened text, so it marks the end of this parameter or is
    // npos for the last one.
    const std::string_view parameter = content_type.substr(0, semicolon);
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) continue;
    if (!iequals(trim(parameter.substr(0, equals)), "charset")) continue;
    std::string_view value = trim(parameter.substr(equals + 1));
    // Quotes of either kind are stripped from both ends, any number of them, without requiring
    // that they pair.
    while (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
      value.remove_prefix(1);
    }
    while (!value.empty() && (value.back() == '"' || value.back() == '\'')) {
      value.remove_suffix(1);
    }
    return std::string(value);
  }
  return "";
}

std::string decode_body(std::string&& body, std::string_view content_type) {
  const std::string charset = charset_of(content_type);
  // An unnamed charset, a UTF-8 alias, or a name that fails is_charset_name is read as UTF-8, so a
  // suspicious name never reaches the converter.
  if (charset.empty() || iequals(charset, "utf-8") ||
      iequals(charset, "utf8") || !is_charset_name(charset)) {
    // A valid body is moved out without a copy; otherwise to_valid_utf8 repairs it.
    if (is_valid_utf8(body)) return std::move(body);
    return to_valid_utf8(body);
  }
  std::optional<std::string> text = convert_charset(body, charset);
  // When the conversion fails, the body falls back to the same UTF-8 repair.
  return text ? std::move(*text) : to_valid_utf8(body);
}

}  // namespace sublimo::detail
