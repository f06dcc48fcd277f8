// The HTTP session over libcurl: one easy handle per session (its cookie
// engine is the cookie store, its pool the session's connections), joined
// to the process-wide curl share and CA store of _curl.hpp.
#include "sublimo/_http.hpp"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <exception>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "sublimo/_curl.hpp"
#include "sublimo/_utf8.hpp"

namespace sublimo::detail {

namespace {

constexpr long MAX_REDIRECTS = 30;
constexpr const char* USER_AGENT = "sublimo/0.1";
constexpr const char* REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

struct IconvClose {
  void operator()(iconv_t converter) const noexcept { iconv_close(converter); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvClose>;

// ---- addresses -------------------------------------------------------------

bool may_stand_in_url(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
      (c >= '0' && c <= '9')) {
    return true;
  }
  constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=%";
  return c != '\0' && allowed.find(static_cast<char>(c)) != allowed.npos;
}

// `url` with every byte that may not stand in an address percent-encoded;
// '%' stays, so an address that is already encoded is kept as it is.
std::string percent_encode(std::string_view url) {
  constexpr std::string_view hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (const char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (may_stand_in_url(c)) {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    }
  }
  return out;
}

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

// The scheme of `url` in lower case; "http" when it names none, since curl
// then guesses http as well.
std::string scheme_of(std::string_view url) {
  const std::size_t colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return "http";
  std::string scheme;
  for (const char c : url.substr(0, colon)) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (!scheme.empty() && ((c >= '0' && c <= '9') || c == '+' ||
                                         c == '-' || c == '.'));
    if (!ok) return "http";
    scheme += ascii_lower(c);
  }
  return scheme;
}

// ---- cookies ---------------------------------------------------------------

bool has_control(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == 0x7F;
  });
}

// The cookie as a line of the Netscape cookie-file format, which curl's
// cookie engine takes. Texts that would break the line, or a header built
// from it, are refused; the value is never quoted in the failure.
std::string netscape_line(const Cookie& cookie) {
  const bool domain_ok = !cookie.domain.empty() &&
                         !has_control(cookie.domain) &&
                         cookie.domain.find(' ') == std::string::npos;
  const auto fail = [&](const std::string& what) {
    std::string text = "cannot set cookie ";
    if (!cookie.name.empty() && !has_control(cookie.name)) {
      text += cookie.name + " ";
    }
    if (domain_ok) text += "for " + cookie.domain + " ";
    text.back() = ':';
    throw std::invalid_argument(text + " " + what);
  };
  if (!domain_ok) fail("invalid domain");
  if (cookie.name.empty()) fail("empty name");
  if (has_control(cookie.name)) fail("control character in its name");
  if (cookie.path.empty() || has_control(cookie.path)) fail("invalid path");
  if (cookie.value && has_control(*cookie.value)) {
    fail("control character in its value");
  }
  std::string line;
  if (cookie.http_only) line += "#HttpOnly_";
  line += cookie.domain;
  line += cookie.domain.front() == '.' ? "\tTRUE\t" : "\tFALSE\t";
  line += cookie.path;
  line += cookie.secure ? "\tTRUE\t" : "\tFALSE\t";
  line += std::to_string(cookie.expires.value_or(0));
  line += '\t';
  line += cookie.name;
  line += '\t';
  line += cookie.value.value_or("");
  return line;
}

// One line of curl's cookie list back into a record; lines curl would not
// write are skipped.
std::optional<Cookie> parse_netscape_line(std::string_view line) {
  Cookie cookie;
  constexpr std::string_view http_only = "#HttpOnly_";
  if (line.starts_with(http_only)) {
    cookie.http_only = true;
    line.remove_prefix(http_only.size());
  }
  std::vector<std::string_view> fields;
  while (fields.size() < 6) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    fields.push_back(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  cookie.domain = fields[0];
  cookie.path = fields[2];
  cookie.secure = fields[3] == "TRUE";
  std::int64_t expires = 0;
  for (const char c : fields[4]) {
    if (c < '0' || c > '9') return std::nullopt;
    expires = expires * 10 + (c - '0');
  }
  if (expires != 0) cookie.expires = expires;
  cookie.name = fields[5];
  cookie.value = std::string(line);
  return cookie;
}

// ---- responses -------------------------------------------------------------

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

// The reason phrase of a status line ("HTTP/1.1 404 Not Found"), as text:
// UTF-8 when it is valid UTF-8, else Latin-1 as HTTP/1.1 once defined it;
// control characters are dropped. Empty when the line has none.
std::string reason_of(std::string_view status_line) {
  std::size_t space = status_line.find(' ');  // after the version
  if (space == std::string_view::npos) return "";
  space = status_line.find(' ', space + 1);  // after the code
  if (space == std::string_view::npos) return "";
  std::string_view phrase = status_line.substr(space + 1);
  std::string raw;
  for (const char ch : phrase) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7F) raw += ch;
  }
  while (!raw.empty() && raw.back() == ' ') raw.pop_back();
  if (is_valid_utf8(raw)) return raw;
  std::string latin1;
  for (const char ch : raw) {
    append_utf8(latin1, static_cast<unsigned char>(ch));
  }
  return latin1;
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// The charset parameter of a Content-Type value, without quotes; empty when
// there is none.
std::string charset_of(std::string_view content_type) {
  std::size_t semicolon = content_type.find(';');
  while (semicolon != std::string_view::npos) {
    content_type.remove_prefix(semicolon + 1);
    semicolon = content_type.find(';');
    const std::string_view parameter = content_type.substr(0, semicolon);
    const std::size_t equals = parameter.find('=');
    if (equals == std::string_view::npos) continue;
    if (!iequals(trim(parameter.substr(0, equals)), "charset")) continue;
    std::string_view value = trim(parameter.substr(equals + 1));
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

bool is_charset_name(std::string_view name) {
  // iconv reads suffixes such as "//IGNORE" from the name: only plain
  // names reach it.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
           c == ':' || c == '+';
  });
}

// `body` converted from `charset` to UTF-8 by iconv, each byte iconv cannot
// read replaced by U+FFFD. None when iconv does not know the charset.
std::optional<std::string> convert_with_iconv(std::string_view body,
                                              const std::string& charset) {
  const iconv_t opened = iconv_open("UTF-8", charset.c_str());
  if (opened == reinterpret_cast<iconv_t>(-1)) {
    if (errno == EINVAL) return std::nullopt;
    throw std::system_error(errno, std::generic_category(),
                            "cannot convert from charset " + charset);
  }
  const Converter converter(opened);
  std::string out;
  out.reserve(body.size() + body.size() / 2);
  std::array<char, 16384> buffer;
  // iconv's input is not const in its signature but is only read.
  char* in = const_cast<char*>(body.data());
  std::size_t in_left = body.size();
  bool flushed = false;
  while (!flushed) {
    char* out_at = buffer.data();
    std::size_t out_left = buffer.size();
    const bool flushing = in_left == 0;
    const std::size_t result =
        flushing ? iconv(converter.get(), nullptr, nullptr, &out_at, &out_left)
                 : iconv(converter.get(), &in, &in_left, &out_at, &out_left);
    const int error = errno;
    out.append(buffer.data(), static_cast<std::size_t>(out_at - buffer.data()));
    if (result != static_cast<std::size_t>(-1)) {
      flushed = flushing;
      continue;
    }
    if (error == E2BIG) continue;
    if (error == EILSEQ && !flushing) {
      out += REPLACEMENT;
      ++in;
      --in_left;
    } else if (error == EINVAL && !flushing) {
      out += REPLACEMENT;  // a sequence cut off by the end of the body
      in_left = 0;
    } else {
      throw std::system_error(error, std::generic_category(),
                              "cannot convert from charset " + charset);
    }
  }
  return to_valid_utf8(out);
}

// The body as text: by the charset of the Content-Type, UTF-8 when it names
// none or one that iconv does not know.
std::string decode_body(std::string&& body, std::string_view content_type) {
  const std::string charset = charset_of(content_type);
  if (charset.empty() || iequals(charset, "utf-8") ||
      iequals(charset, "utf8") || !is_charset_name(charset)) {
    if (is_valid_utf8(body)) return std::move(body);
    return to_valid_utf8(body);
  }
  std::optional<std::string> text = convert_with_iconv(body, charset);
  return text ? std::move(*text) : to_valid_utf8(body);
}

// ---- the easy handle's callbacks -------------------------------------------

// Room given to a body before its first bytes arrive: growing a large
// buffer step by step costs more than receiving it (copies, and page faults
// on every new block). Guessed from the Content-Length (for a compressed
// body, the usual ratio of a page) and from the session's last body, and
// capped so that a false Content-Length cannot make it absurd.
constexpr std::size_t COMPRESSION_GUESS = 5;
constexpr std::size_t MAX_BODY_RESERVE = std::size_t{32} << 20;

struct Transfer {
  std::string body;
  std::size_t last_body_size = 0;  // of this session's previous request
  // Of the response being received; reset by each status line.
  std::string status_line;
  std::size_t content_length = 0;  // 0: not given
  bool encoded = false;
  std::exception_ptr failure;
  std::array<char, CURL_ERROR_SIZE> error_buffer{};

  std::size_t expected_body_size() const {
    const std::size_t guess =
        encoded ? content_length * COMPRESSION_GUESS : content_length;
    return std::min(std::max(guess, last_body_size), MAX_BODY_RESERVE);
  }

  void reset() {
    body = std::string();
    status_line.clear();
    content_length = 0;
    encoded = false;
    failure = nullptr;
    error_buffer[0] = '\0';
  }
};

// The value of header line `line` when it is the header `name` (lower
// case), without surrounding blanks and line end.
std::optional<std::string_view> header_value(std::string_view line,
                                             std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':' ||
      !iequals(line.substr(0, name.size()), name)) {
    return std::nullopt;
  }
  std::string_view value = line.substr(name.size() + 1);
  value = value.substr(0, value.find_first_of("\r\n"));
  return trim(value);
}

std::size_t receive_body(char* data, std::size_t size, std::size_t count,
                         void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  try {
    if (transfer.body.empty()) {
      transfer.body.reserve(transfer.expected_body_size());
    }
    transfer.body.append(data, size * count);
    return size * count;
  } catch (...) {
    transfer.failure = std::current_exception();
    return 0;  // curl stops the transfer
  }
}

std::size_t receive_header(char* data, std::size_t size, std::size_t count,
                           void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  try {
    // Each response of a redirect chain starts with its status line.
    if (line.starts_with("HTTP/")) {
      transfer.status_line = line.substr(0, line.find_first_of("\r\n"));
      transfer.content_length = 0;
      transfer.encoded = false;
    } else if (const auto value = header_value(line, "content-length")) {
      std::size_t length = 0;
      const auto [end, error] =
          std::from_chars(value->data(), value->data() + value->size(), length);
      if (error == std::errc() && end == value->data() + value->size()) {
        transfer.content_length = length;
      }
    } else if (const auto value = header_value(line, "content-encoding")) {
      transfer.encoded = !value->empty() && !iequals(*value, "identity");
    }
    return size * count;
  } catch (...) {
    transfer.failure = std::current_exception();
    return 0;
  }
}

}  // namespace

// ---- failures --------------------------------------------------------------

namespace {
std::string status_failure_text(const Response& response) {
  const char* kind =
      response.status_code < 500 ? "Client Error" : "Server Error";
  return std::to_string(response.status_code) + " " + kind + ": " +
         response.reason + " for url: " + response.url;
}
}  // namespace

HttpError::HttpError(const Response& response)
    : std::runtime_error(status_failure_text(response)),
      _status_code(response.status_code) {}

void raise_for_status(const Response& response) {
  if (response.status_code >= 400 && response.status_code < 600) {
    throw HttpError(response);
  }
}

// ---- the session -----------------------------------------------------------

struct HttpSession::Impl {
  EasyHandle handle;
  Proxies proxies;
  Transfer transfer;
  // Lists and the store that the handle points to during a request; kept
  // here so that they outlive every use curl makes of them.
  Slist request_headers;
  Slist connect_to;
  StoreRef ca_store;

  EasyHandle make_handle();
};

EasyHandle HttpSession::Impl::make_handle() {
  EasyHandle fresh = new_easy_handle();
  CURL* h = fresh.get();
  set_option(h, CURLOPT_SHARE, process_share());
  set_option(h, CURLOPT_NOSIGNAL, 1L);
  set_option(h, CURLOPT_ERRORBUFFER, transfer.error_buffer.data());
  set_option(h, CURLOPT_WRITEFUNCTION, &receive_body);
  set_option(h, CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
  set_option(h, CURLOPT_HEADERFUNCTION, &receive_header);
  set_option(h, CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
  set_option(h, CURLOPT_PROTOCOLS_STR, "http,https");
  set_option(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set_option(h, CURLOPT_FOLLOWLOCATION, 1L);
  set_option(h, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
  set_option(h, CURLOPT_ACCEPT_ENCODING, "");  // every encoding curl decodes
  set_option(h, CURLOPT_USERAGENT, USER_AGENT);
  // An empty cookie file only switches the cookie engine on.
  set_option(h, CURLOPT_COOKIEFILE, "");
  set_option(h, CURLOPT_SSL_VERIFYPEER, 1L);
  set_option(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // No CA bundle of curl's own: install_ca_store supplies the shared one.
  set_option(h, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
  set_option(h, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  set_option(h, CURLOPT_PROXY_CAINFO, static_cast<const char*>(nullptr));
  set_option(h, CURLOPT_PROXY_CAPATH, static_cast<const char*>(nullptr));
  set_option(h, CURLOPT_SSL_CTX_FUNCTION, &install_ca_store);
  // Proxy settings of the environment never apply: an empty no-proxy list
  // overrides NO_PROXY, and every request sets CURLOPT_PROXY.
  set_option(h, CURLOPT_NOPROXY, "");
  // Headers of the request never go to a proxy in CONNECT.
  set_option(h, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
  set_option(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  return fresh;
}

HttpSession::HttpSession() : _impl(std::make_unique<Impl>()) {
  _impl->handle = _impl->make_handle();
}

HttpSession::~HttpSession() = default;

void HttpSession::set_cookies(const Cookies& cookies) {
  std::vector<std::string> lines;
  lines.reserve(cookies.size());
  for (const Cookie& cookie : cookies) lines.push_back(netscape_line(cookie));
  CURL* h = _impl->handle.get();
  set_option(h, CURLOPT_COOKIELIST, "ALL");
  for (const std::string& line : lines) {
    set_option(h, CURLOPT_COOKIELIST, line.c_str());
  }
}

void HttpSession::set_cookie(const std::string& name, const std::string& value,
                             const std::string& domain) {
  Cookie cookie;
  cookie.domain = domain;
  cookie.name = name;
  cookie.value = value;
  set_option(_impl->handle.get(), CURLOPT_COOKIELIST,
             netscape_line(cookie).c_str());
}

Cookies HttpSession::cookies() const {
  const Slist lines(get_info<curl_slist*>(
      _impl->handle.get(), CURLINFO_COOKIELIST, "the cookie store"));
  Cookies result;
  for (const curl_slist* line = lines.get(); line != nullptr;
       line = line->next) {
    if (std::optional<Cookie> cookie = parse_netscape_line(line->data)) {
      result.push_back(std::move(*cookie));
    }
  }
  return result;
}

void HttpSession::set_proxies(Proxies proxies) {
  _impl->proxies = std::move(proxies);
}

const Proxies& HttpSession::proxies() const { return _impl->proxies; }

Response HttpSession::get(const std::string& url, const Headers& headers) {
  const std::string target = percent_encode(url);
  Slist request_headers;
  for (const auto& [name, value] : headers) {
    if (name.empty() || has_control(name) || has_control(value) ||
        name.find_first_of(":; ") != std::string::npos) {
      throw std::invalid_argument(
          "cannot send header " +
          (has_control(name) ? std::string("") : name + " ") + "to " + target +
          ": invalid name or value");
    }
    // "Name;" is curl's form of a header with an empty value ("Name:"
    // would remove the header instead).
    append(request_headers, value.empty() ? name + ";" : name + ": " + value);
  }
  Transport transport = current_transport();
  const auto proxy = _impl->proxies.find(scheme_of(target));
  const std::string proxy_address =
      proxy != _impl->proxies.end() ? proxy->second : "";

  CURL* h = _impl->handle.get();
  _impl->request_headers = std::move(request_headers);
  _impl->connect_to = std::move(transport.connect_to);
  _impl->ca_store = std::move(transport.ca_store);
  set_option(h, CURLOPT_URL, target.c_str());
  set_option(h, CURLOPT_HTTPHEADER, _impl->request_headers.get());
  set_option(h, CURLOPT_CONNECT_TO, _impl->connect_to.get());
  set_option(h, CURLOPT_SSL_CTX_DATA,
             static_cast<void*>(_impl->ca_store.get()));
  set_option(h, CURLOPT_PROXY, proxy_address.c_str());

  Transfer& transfer = _impl->transfer;
  transfer.reset();
  const CURLcode code = curl_easy_perform(h);
  if (transfer.failure) std::rethrow_exception(transfer.failure);
  const char* effective =
      get_info<char*>(h, CURLINFO_EFFECTIVE_URL, "the final address");
  const std::string final_url = effective != nullptr ? effective : target;
  if (code != CURLE_OK) {
    std::string description = transfer.error_buffer.data();
    if (description.empty()) description = curl_easy_strerror(code);
    std::replace_if(
        description.begin(), description.end(),
        [](char c) { return c == '\r' || c == '\n'; }, ' ');
    while (!description.empty() && description.back() == ' ') {
      description.pop_back();
    }
    throw TransportError("cannot get " + final_url + ": " + description);
  }

  Response response;
  response.status_code =
      get_info<long>(h, CURLINFO_RESPONSE_CODE, "the response status");
  response.reason = reason_of(transfer.status_line);
  if (response.reason.empty()) {
    response.reason = standard_reason(response.status_code);
  }
  response.url = final_url;
  const char* content_type =
      get_info<char*>(h, CURLINFO_CONTENT_TYPE, "the content type");
  transfer.last_body_size = transfer.body.size();
  response.text = decode_body(std::move(transfer.body),
                              content_type != nullptr ? content_type : "");
  transfer.body = std::string();
  return response;
}

void HttpSession::close() {
  // A new handle has an empty pool; the cookie store moves over line by
  // line, in the format curl lists it in.
  EasyHandle fresh = _impl->make_handle();
  const Slist lines(get_info<curl_slist*>(
      _impl->handle.get(), CURLINFO_COOKIELIST, "the cookie store"));
  for (const curl_slist* line = lines.get(); line != nullptr;
       line = line->next) {
    set_option(fresh.get(), CURLOPT_COOKIELIST, line->data);
  }
  _impl->handle = std::move(fresh);  // the old handle closes its connections
}

}  // namespace sublimo::detail
