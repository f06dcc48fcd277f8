// The HTTP session over libcurl: one easy handle per session (its cookie
// engine is the cookie store, its pool the session's connections), joined
// to the process-wide curl share and CA certificates; the response is read
// by http/response.hpp.
#include "http/session.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "http/process_state.hpp"
#include "http/response.hpp"
#include "textfs/ascii.hpp"

namespace sublimo::detail {

using textfs::ascii_lower;

namespace {

constexpr long MAX_REDIRECTS = 30;
constexpr const char* USER_AGENT = "sublimo/0.1";
// Bytes a second under which a transfer counts as stalled (LOW_SPEED_TIME).
constexpr long LOW_SPEED_LIMIT = 1;
// TCP keep-alive: the first probe after this long without traffic, then
// one every KEEPALIVE_INTERVAL_SECONDS, so that a connection whose other
// end has gone (a sleeping laptop, a dropped NAT entry) is noticed.
constexpr long KEEPALIVE_IDLE_SECONDS = 30;
constexpr long KEEPALIVE_INTERVAL_SECONDS = 15;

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

// The cookie store of `handle`, one line a cookie in that format.
Slist cookie_lines(CURL* handle) {
  return Slist(
      get_info<curl_slist*>(handle, CURLINFO_COOKIELIST, "the cookie store"));
}

// ---- headers ---------------------------------------------------------------

// The header lines of a request to `target`. A header that could break the
// request (a control character, a name with ':', ';' or a blank) is refused.
Slist header_list(const Headers& headers, const std::string& target) {
  Slist list;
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
    append(list, value.empty() ? name + ";" : name + ": " + value);
  }
  return list;
}

// ---- the easy handle's callbacks -------------------------------------------

// Room given to a body before its first bytes arrive: growing a large
// buffer step by step costs more than receiving it (copies, and page faults
// on every new block). Guessed from the Content-Length (for a compressed
// body, the usual ratio of a page) and from the session's last body, and
// capped so that a false Content-Length cannot make it absurd. The buffer
// never grows past the answer's bound.
constexpr std::size_t COMPRESSION_GUESS = 5;
constexpr std::size_t MAX_BODY_RESERVE = std::size_t{32} << 20;

struct Transfer {
  std::string body;
  std::size_t max_body = MAX_ANSWER_SIZE;  // of the request being made
  bool too_large = false;          // the body would have grown past max_body
  std::size_t last_body_size = 0;  // of this session's previous request
  ResponseHead head;               // of the response being received
  std::exception_ptr failure;
  std::array<char, CURL_ERROR_SIZE> error_buffer{};

  std::size_t expected_body_size() const {
    const std::size_t length = std::min(head.content_length, MAX_BODY_RESERVE);
    const std::size_t guess =
        head.encoded ? length * COMPRESSION_GUESS : length;
    return std::min(
        {std::max(guess, last_body_size), MAX_BODY_RESERVE, max_body});
  }

  void reset() {
    body = std::string();
    too_large = false;
    head = ResponseHead();
    failure = nullptr;
    error_buffer[0] = '\0';
  }
};

// Takes the decoded bytes as curl passes them. The bound is kept here, as
// they arrive, so that neither the body nor its buffer ever grows past it.
std::size_t receive_body(char* data, std::size_t size, std::size_t count,
                         void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  std::string& body = transfer.body;
  if (bytes > transfer.max_body - body.size()) {
    transfer.too_large = true;
    return 0;  // curl stops the transfer
  }
  try {
    const std::size_t needed = body.size() + bytes;
    if (needed > body.capacity()) {
      const std::size_t room =
          body.empty() ? transfer.expected_body_size() : 2 * body.capacity();
      body.reserve(std::min(std::max(needed, room), transfer.max_body));
    }
    body.append(data, bytes);
    return bytes;
  } catch (...) {
    transfer.failure = std::current_exception();
    return 0;
  }
}

std::size_t receive_header(char* data, std::size_t size, std::size_t count,
                           void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  try {
    transfer.head.read(line);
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

// "64 MiB", or "1000 bytes" for a bound that is no whole number of MiB.
std::string size_text(std::size_t bytes) {
  constexpr std::size_t MIB = std::size_t{1} << 20;
  if (bytes != 0 && bytes % MIB == 0) {
    return std::to_string(bytes / MIB) + " MiB";
  }
  return std::to_string(bytes) + " bytes";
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
  // Lists and the trust that the handle points to during a request; kept
  // here so that they outlive every use curl makes of them.
  Slist request_headers;
  Slist connect_to;
  TlsTrustRef trust;
  std::string request_body;

  EasyHandle make_handle();
  // Runs the request that get or post has prepared on the handle; `verb`
  // names it in a transport failure.
  Response perform(const std::string& target, Slist headers,
                   std::string_view verb);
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
  // The time a transfer may stall and the time a connection may take are
  // set for each request (the tests' overrides may shorten them); there is
  // no limit on the total time.
  set_option(h, CURLOPT_LOW_SPEED_LIMIT, LOW_SPEED_LIMIT);
  set_option(h, CURLOPT_TCP_KEEPALIVE, 1L);
  set_option(h, CURLOPT_TCP_KEEPIDLE, KEEPALIVE_IDLE_SECONDS);
  set_option(h, CURLOPT_TCP_KEEPINTVL, KEEPALIVE_INTERVAL_SECONDS);
  set_option(h, CURLOPT_USERAGENT, USER_AGENT);
  // An empty cookie file only switches the cookie engine on.
  set_option(h, CURLOPT_COOKIEFILE, "");
  set_option(h, CURLOPT_SSL_VERIFYPEER, 1L);
  set_option(h, CURLOPT_SSL_VERIFYHOST, 2L);
  configure_tls(h);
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
  const Slist lines = cookie_lines(_impl->handle.get());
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
  Slist request_headers = header_list(headers, target);
  // The handle may have posted before.
  set_option(_impl->handle.get(), CURLOPT_HTTPGET, 1L);
  return _impl->perform(target, std::move(request_headers), "get");
}

Response HttpSession::post(const std::string& url, std::string body,
                           const std::string& content_type,
                           const Headers& headers) {
  const std::string target = percent_encode(url);
  Headers all = headers;
  all.emplace_back("Content-Type", content_type);
  Slist request_headers = header_list(all, target);
  // Without this, curl would wait for a "100 Continue" before a large body.
  append(request_headers, "Expect:");
  if (body.size() > static_cast<std::size_t>(LONG_MAX)) {
    throw std::length_error("cannot post " + target + ": body too large");
  }
  // curl reads the body from here while the request runs.
  _impl->request_body = std::move(body);
  CURL* h = _impl->handle.get();
  set_option(h, CURLOPT_POSTFIELDSIZE,
             static_cast<long>(_impl->request_body.size()));
  set_option(h, CURLOPT_POSTFIELDS, _impl->request_body.data());
  return _impl->perform(target, std::move(request_headers), "post");
}

Response HttpSession::Impl::perform(const std::string& target, Slist headers,
                                    std::string_view verb) {
  Transport current = current_transport();
  const auto proxy = proxies.find(scheme_of(target));
  const std::string proxy_address = proxy != proxies.end() ? proxy->second : "";

  CURL* h = handle.get();
  request_headers = std::move(headers);
  connect_to = std::move(current.connect_to);
  trust = std::move(current.trust);
  set_option(h, CURLOPT_URL, target.c_str());
  set_option(h, CURLOPT_HTTPHEADER, request_headers.get());
  set_option(h, CURLOPT_CONNECT_TO, connect_to.get());
  use_tls_trust(h, *trust);
  set_option(h, CURLOPT_PROXY, proxy_address.c_str());
  set_option(h, CURLOPT_LOW_SPEED_TIME,
             static_cast<long>(
                 current.low_speed_time.value_or(LOW_SPEED_TIME).count()));
  set_option(
      h, CURLOPT_CONNECTTIMEOUT,
      static_cast<long>(current.connect_time.value_or(CONNECT_TIME).count()));

  transfer.reset();
  transfer.max_body = current.max_answer_size.value_or(MAX_ANSWER_SIZE);
  const CURLcode code = curl_library().easy_perform(h);
  // The body leaves the transfer, so that a failure below frees it.
  std::string body = std::exchange(transfer.body, std::string());
  if (transfer.failure) std::rethrow_exception(transfer.failure);
  const char* effective =
      get_info<char*>(h, CURLINFO_EFFECTIVE_URL, "the final address");
  const std::string final_url = effective != nullptr ? effective : target;
  if (transfer.too_large) {
    throw AnswerTooLarge("cannot " + std::string(verb) + " " + final_url +
                         ": answer too large (more than " +
                         size_text(transfer.max_body) + ")");
  }
  if (code != CURLE_OK) {
    std::string description = transfer.error_buffer.data();
    if (description.empty()) description = curl_library().easy_strerror(code);
    std::replace_if(
        description.begin(), description.end(),
        [](char c) { return c == '\r' || c == '\n'; }, ' ');
    while (!description.empty() && description.back() == ' ') {
      description.pop_back();
    }
    std::string text =
        "cannot " + std::string(verb) + " " + final_url + ": " + description;
    switch (code) {
      case CURLE_COULDNT_RESOLVE_PROXY:
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_CONNECT:
        throw NoConnection(std::move(text));
      case CURLE_OPERATION_TIMEDOUT:
        // Timed out before the transfer could begin (the TCP connection, a
        // proxy's CONNECT, the TLS handshake): no connection was made.
        if (get_info<curl_off_t>(h, CURLINFO_PRETRANSFER_TIME_T,
                                 "the time to the transfer") == 0) {
          throw NoConnection(std::move(text));
        }
        throw TransferStalled(std::move(text));
      default:
        throw TransportError(std::move(text));
    }
  }

  Response response;
  response.status_code =
      get_info<long>(h, CURLINFO_RESPONSE_CODE, "the response status");
  response.reason = reason_of(transfer.head.status_line);
  if (response.reason.empty()) {
    response.reason = standard_reason(response.status_code);
  }
  response.url = final_url;
  const char* content_type =
      get_info<char*>(h, CURLINFO_CONTENT_TYPE, "the content type");
  transfer.last_body_size = body.size();
  response.text =
      decode_body(std::move(body), content_type != nullptr ? content_type : "");
  return response;
}

void HttpSession::close() {
  // A new handle has an empty pool; the cookie store moves over line by
  // line, in the format curl lists it in.
  EasyHandle fresh = _impl->make_handle();
  const Slist lines = cookie_lines(_impl->handle.get());
  for (const curl_slist* line = lines.get(); line != nullptr;
       line = line->next) {
    set_option(fresh.get(), CURLOPT_COOKIELIST, line->data);
  }
  _impl->handle = std::move(fresh);  // the old handle closes its connections
}

}  // namespace sublimo::detail
