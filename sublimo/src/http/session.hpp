// The HTTP session over libcurl: a cookie store and a proxy map that apply
// to every request, GET and POST with extra headers, and a status test. One
// session serves one thread at a time; it is shared by std::shared_ptr between
// the watch-page reader and the transcripts built from the page.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sublimo/failures.hpp"
#include "sublimo/types.hpp"

namespace sublimo::detail {

// One cookie of the store.
struct Cookie {
  std::string domain;  // lower case; a leading "." also matches subdomains
  std::string path = "/";
  bool secure = false;
  bool http_only = false;
  std::optional<std::int64_t> expires;  // seconds since 1970; none: session
  std::string name;
  std::optional<std::string> value;  // none: a cookie without a value

  friend bool operator==(const Cookie&, const Cookie&) = default;
};

using Cookies = std::vector<Cookie>;
using Headers = std::vector<std::pair<std::string, std::string>>;

struct Response {
  long status_code = 0;
  // "Not Found", as the final status line has it; the standard phrase when
  // it has none (HTTP/2 sends none), empty for an unknown status.
  std::string reason;
  std::string url;   // the final address, after redirects
  std::string text;  // the body decoded by its charset, valid UTF-8
};

// The status test's failure, for a 4xx or 5xx response. Its text reads
// "404 Client Error: Not Found for url: https://…" ("Server Error" for 5xx).
class HttpError : public std::runtime_error {
 public:
  explicit HttpError(const Response& response);
  long status_code() const noexcept { return _status_code; }

 private:
  long _status_code;
};

// The transport's failures are public (sublimo/failures.hpp): a
// TransportError, or one of its kinds NoConnection, TransferStalled and
// AnswerTooLarge.
using sublimo::AnswerTooLarge;
using sublimo::NoConnection;
using sublimo::TransferStalled;
using sublimo::TransportError;

// The most bytes an answer's body may hold once decoded: far above a
// watch page (1 to 2 MB), far below what a compression bomb makes of a few
// megabytes. Tests lower it through the transport overrides only.
inline constexpr std::size_t MAX_ANSWER_SIZE = std::size_t{64} << 20;

// A transfer that moves less than a byte a second for this long has
// stalled and fails with curl's "Operation too slow" (TransferStalled).
// A slow answer that keeps moving has no limit on its total time.
inline constexpr std::chrono::seconds LOW_SPEED_TIME{30};

// The longest a connection may take to be made: the name lookup, the TCP
// connection, a proxy's answer to CONNECT and the TLS handshake, where no
// transfer has begun for LOW_SPEED_TIME to watch. Past it the request fails
// with curl's time-out (a TransportError).
inline constexpr std::chrono::seconds CONNECT_TIME{30};

// Throws HttpError for a 4xx or 5xx status; otherwise does nothing.
void raise_for_status(const Response& response);

class HttpSession {
 public:
  HttpSession();
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  // Replaces the whole cookie store. A cookie whose domain starts with "."
  // also goes to the subdomains; one without a value is sent as "name=" and
  // reads back with an empty value; an expired one is dropped. Throws
  // std::invalid_argument, leaving the store as it was, for a cookie that
  // would break the store or a request: empty name or domain, a control
  // character in any text, a blank in the domain. No failure text shows a
  // value.
  void set_cookies(const Cookies& cookies);
  // Sets one cookie (path "/", no expiry, not secure) into the store,
  // replacing one of the same name, domain and path; same checks.
  void set_cookie(const std::string& name, const std::string& value,
                  const std::string& domain);
  // The store as it is now, cookies set by servers included, in no
  // particular order.
  Cookies cookies() const;

  // URL scheme ("http", "https") to proxy address (any form curl takes:
  // "http://host:3128", "socks5://host"). Each request picks the entry of
  // its own URL's scheme, and that proxy also serves the redirects it
  // follows; a scheme without an entry goes direct. Proxy settings of the
  // environment (http_proxy, NO_PROXY...) are never used. An https request
  // through a proxy goes in a CONNECT tunnel, which carries no cookie and
  // none of the request's headers.
  void set_proxies(Proxies proxies);
  const Proxies& proxies() const;

  // GET `url` with `headers` added ("Name", "" sends an empty header).
  // Redirects are followed (at most 30), compressed bodies accepted, TLS
  // verified, TCP keep-alive on (probes after 30 s without traffic, then
  // every 15 s); no limit on the total time, but a transfer that stalls
  // (LOW_SPEED_TIME) fails. Every byte that may not stand in an
  // address (blanks, controls, non-ASCII, and the rest outside RFC 3986's
  // characters; '%' stays) is percent-encoded first, so nothing can be
  // injected through a part of `url`. The body is decoded by the charset of
  // the Content-Type (UTF-8 when it names none, or one the platform's
  // converter does not know); bytes the charset cannot read become U+FFFD.
  // Throws TransportError, with the text "cannot get URL: " and curl's
  // description ("cannot get https://www.youtube.com/watch?v=x: Failed to
  // connect to 127.0.0.1 port 443 after 0 ms: Couldn't connect to server"),
  // as NoConnection when no connection was made, TransferStalled for a
  // stall, and AnswerTooLarge for a body that decodes to more than
  // MAX_ANSWER_SIZE bytes;
  // std::invalid_argument for a header name or value that holds a control
  // character, or a name with ':', ';' or a blank. An error status is
  // returned, not thrown.
  Response get(const std::string& url, const Headers& headers = {});

  // POST `body`, sent byte for byte as a body of type `content_type`
  // ("application/json"), to `url`; otherwise as get: the same headers,
  // checks, escaping of the address, redirects (a 301, 302 or 303 after a
  // POST continues with GET, as browsers do), decoding and failures, whose
  // text begins "cannot post URL: ". The content type is checked as a
  // header value.
  Response post(const std::string& url, std::string body,
                const std::string& content_type, const Headers& headers = {});

  // Drops pooled connections; cookies and proxies stay, and the session
  // remains usable (the next request opens a new connection).
  void close();

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace sublimo::detail
