// The HTTP session over libcurl: a cookie store and a proxy map that apply
// to every request, GET with extra headers, and a status test. One session
// serves one thread at a time; it is shared by std::shared_ptr between the
// watch-page reader and the transcripts built from the page.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "sublimo/_types.hpp"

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
  std::string reason;  // "Not Found"; the standard phrase when none was sent
  std::string url;     // the final address, after redirects
  std::string text;    // the body decoded by its charset, valid UTF-8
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

// A request that failed in transport (no connection, TLS, too many
// redirects). Its text is curl's own description followed by the address.
class TransportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws HttpError for a 4xx or 5xx status; otherwise does nothing.
void raise_for_status(const Response& response);

class HttpSession {
 public:
  HttpSession();
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  // Replaces the whole cookie store.
  void set_cookies(const Cookies& cookies);
  // Sets one cookie (path "/", no expiry) into the store, keeping the rest.
  void set_cookie(const std::string& name, const std::string& value,
                  const std::string& domain);
  // The store as it is now, cookies set by servers included.
  Cookies cookies() const;

  // URL scheme ("http", "https") to proxy address. A scheme without an
  // entry goes direct: proxy settings of the environment are never used.
  void set_proxies(Proxies proxies);
  const Proxies& proxies() const;

  // GET `url` with `headers` added. Redirects are followed, compressed
  // bodies accepted, TLS verified, no time-out. Characters that may not
  // stand in an address (blanks, controls, non-ASCII) are percent-encoded.
  // Throws TransportError; an error status is returned, not thrown.
  Response get(const std::string& url, const Headers& headers = {});

  // Drops pooled connections; cookies and proxies stay, and the session
  // remains usable (the next request opens a new connection).
  void close();

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// For tests only: where sessions connect and which CA they trust, so that a
// real session can reach a local server under the service's real host
// names. Nothing a user of the program can set reaches this.
struct TransportOverrides {
  // curl CONNECT_TO entries, "www.youtube.com:443:127.0.0.1:40123".
  std::vector<std::string> connect_to;
  // A PEM file of CA certificates trusted instead of the system's.
  std::string ca_file;
};
void set_transport_overrides_for_testing(
    std::optional<TransportOverrides> overrides);

}  // namespace sublimo::detail
