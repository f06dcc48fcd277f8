// Test support: local HTTP(S) servers under the service's host names, a
// local proxy, the test certificate authority and temporary folders.
//
// Everything listens on 127.0.0.1 only, on ports the system picks, and
// stops by itself when destroyed. A test that serves pages under
// https://www.youtube.com/ reads like this:
//
//   test_support::LocalServer youtube;            // HTTPS, test certificate
//   test_support::HostRouting routing(youtube);   // www/consent/m.youtube.com
//                                                 // and youtube.com:443 lead
//                                                 // to it; test CA trusted
//   youtube.serve("/watch", watch_page_html);     // 200, text/html; UTF-8
//   youtube.on_get("/api/timedtext",
//                  [](const httplib::Request& request,
//                     httplib::Response& response) {
//                    test_support::send_exactly(response, document,
//                                               "text/xml; charset=utf-8");
//                  });
//   auto entries = sublimo::Sublimo::get_transcript("abcdefghijk", {"cs"});
//   EXPECT_EQ(youtube.requests_for("/watch").at(0).query, "v=abcdefghijk");
//
// Real sessions reach the local servers through
// sublimo::detail::set_transport_overrides_for_testing (curl's connect-to
// and the test CA), which HostRouting installs and removes. Without a
// HostRouting, a session would try the real host names: never request such
// an address in a test without one.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

// ---- certificates ------------------------------------------------------
// Made at build time by tests/support/make_certs.cmake. Both server
// certificates name www.youtube.com, youtube.com, consent.youtube.com,
// *.youtube.com, localhost and 127.0.0.1.

// The authority that HostRouting makes sessions trust.
std::string test_ca_file();
std::string server_certificate_file();  // signed by the test CA
std::string server_key_file();
std::string untrusted_ca_file();                  // an authority nobody trusts
std::string untrusted_server_certificate_file();  // signed by it
std::string untrusted_server_key_file();

// ---- local HTTP(S) server ----------------------------------------------

// One request as a local server or proxy received it.
struct RecordedRequest {
  std::string method;        // "GET", "POST"
  std::string target;        // as sent, still percent-encoded: "/watch?v=a%20b"
  std::string path;          // `target` up to '?'
  std::string query;         // `target` after '?'; empty without one
  httplib::Params params;    // the query, decoded
  httplib::Headers headers;  // names compare case-insensitively
  std::string body;          // as received; local servers only

  // The first value of header `name`; empty when there is none.
  std::string header(const std::string& name) const;
  bool has_header(const std::string& name) const;
  // The Cookie header split into name/value pairs, in the order sent.
  std::vector<std::pair<std::string, std::string>> cookies() const;
};

using Handler =
    std::function<void(const httplib::Request&, httplib::Response&)>;

// Sets `body` as the response's body, sent byte for byte. Prefer it to
// httplib's set_content, which compresses the body when the client accepts
// that (sessions do), with brotli at its slowest setting.
void send_exactly(httplib::Response& response, std::string body,
                  const std::string& content_type);

class LocalServer {
 public:
  enum class Kind {
    https,            // certificate of the test CA
    http,             // plain HTTP
    untrusted_https,  // certificate of the untrusted CA
  };

  // Starts listening; the server runs until it is destroyed.
  explicit LocalServer(Kind kind = Kind::https);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  Kind kind() const { return _kind; }
  bool uses_tls() const { return _kind != Kind::http; }
  int port() const { return _port; }
  // The port HostRouting maps to this server: 443 for HTTPS, 80 for HTTP.
  int routed_port() const { return uses_tls() ? 443 : 80; }
  // This server's own address: "https://127.0.0.1:40123" + `target`.
  std::string local_url(std::string_view target = "/") const;

  // GET requests for exactly `path` (the decoded path, query ignored) are
  // answered by `handler`, which replaces an earlier one for the path.
  // A path without a handler is answered with 404 "no handler for PATH".
  // Handlers run on the server's threads.
  void on_get(const std::string& path, Handler handler);
  // The same for POST requests (a path has a GET and a POST handler of its
  // own); the handler finds the body in the request.
  void on_post(const std::string& path, Handler handler);
  // Answers GET `path` with `body` as it is.
  void serve(const std::string& path, std::string body,
             std::string content_type = "text/html; charset=utf-8",
             int status = 200);
  // Answers GET `path` with `body` gzip-compressed and "Content-Encoding:
  // gzip" (compressed once, here).
  void serve_gzip(const std::string& path, std::string_view body,
                  std::string content_type = "text/html; charset=utf-8");
  // Answers GET `path` with a redirect to `location`.
  void redirect(const std::string& path, std::string location,
                int status = 302);

  // The requests received so far, in order of arrival (all paths, also
  // those without a handler), or those for one decoded path.
  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requests_for(const std::string& path) const;
  void clear_requests();
  // Drops handlers and requests and sets the TLS counters to 0, for a
  // server kept across the tests of a suite.
  void reset();

  // TLS connections whose handshake completed, and how many of them
  // resumed an earlier TLS session. Each connection counts once.
  int tls_handshakes() const { return _tls.handshakes.load(); }
  int resumed_tls_handshakes() const { return _tls.resumed.load(); }

  // Counted by an OpenSSL callback of the server's TLS context.
  struct TlsCounters {
    std::atomic<int> handshakes{0};
    std::atomic<int> resumed{0};
  };

 private:
  void dispatch(const httplib::Request& request, httplib::Response& response);

  Kind _kind;
  TlsCounters _tls;
  std::unique_ptr<httplib::Server> _server;
  std::thread _thread;
  int _port = 0;
  mutable std::mutex _mutex;
  std::map<std::pair<std::string, std::string>, Handler> _handlers;
  std::vector<RecordedRequest> _requests;
};

// For its lifetime, sessions reach the named hosts at local servers (curl's
// connect-to: port 443 of each host to an HTTPS server, port 80 to a plain
// one) and trust the test CA instead of the system's. One HostRouting at a
// time; the constructor throws std::logic_error when another one lives.
class HostRouting {
 public:
  HostRouting();
  explicit HostRouting(const LocalServer& server,
                       std::vector<std::string> hosts = youtube_hosts());
  ~HostRouting();
  HostRouting(const HostRouting&) = delete;
  HostRouting& operator=(const HostRouting&) = delete;

  // Also routes `hosts` to `server`; returns *this.
  HostRouting& add(const LocalServer& server,
                   std::vector<std::string> hosts = youtube_hosts());
  // Trusts the CAs of `ca_file` instead of the test CA.
  HostRouting& trust(std::string ca_file);
  // Sessions keep smaller limits than their usual ones: the bytes an
  // answer's body may hold once decoded, and the time a transfer may
  // stall (sublimo::detail::TransportOverrides).
  HostRouting& max_answer_size(std::size_t bytes);
  HostRouting& low_speed_time(std::chrono::seconds time);
  // ...and the time a connection may take to be made.
  HostRouting& connect_time(std::chrono::seconds time);

  // www.youtube.com, youtube.com, consent.youtube.com, m.youtube.com.
  static std::vector<std::string> youtube_hosts();

 private:
  void install() const;

  std::vector<std::string> _connect_to;
  std::string _ca_file;
  std::optional<std::size_t> _max_answer_size;
  std::optional<std::chrono::seconds> _low_speed_time;
  std::optional<std::chrono::seconds> _connect_time;
};

// ---- local proxy --------------------------------------------------------

// A small HTTP proxy on its own threads. It takes absolute-form requests
// ("GET http://host/path HTTP/1.1"; one per connection, which it closes
// after the response) and CONNECT tunnels. Both go to 127.0.0.1 at
// `upstream_port`, or, when that is 0, to the host and port the request
// names if that host is 127.0.0.1 or localhost; anything else gets 502, so
// that nothing leaves the machine. It records each request head it reads.
class LocalProxy {
 public:
  explicit LocalProxy(int upstream_port = 0);
  ~LocalProxy();
  LocalProxy(const LocalProxy&) = delete;
  LocalProxy& operator=(const LocalProxy&) = delete;

  int port() const;
  // "http://127.0.0.1:40123", the form a proxy map takes.
  std::string address() const;

  // Each request head received, in order: method, target as sent (an
  // absolute URL, or host:port for CONNECT), headers.
  std::vector<RecordedRequest> requests() const;
  // Their request lines: "CONNECT 127.0.0.1:40123 HTTP/1.1".
  std::vector<std::string> request_lines() const;
  void clear();

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// ---- raw server --------------------------------------------------------

// Answers every request with fixed bytes and closes the connection: for
// responses that a well-behaved server library will not send (a status
// line without reason phrase, odd bytes, an answer that stops half-way).
// Records request heads.
class RawHttpServer {
 public:
  // What the server does once its bytes are sent: close the connection
  // (after the client), or hold it open and send nothing more until the
  // client closes it (at most 60 s).
  enum class Then { close, stall };

  explicit RawHttpServer(std::string response, Then then = Then::close);
  // Sends `pieces` one after another, `pause` before each but the first.
  RawHttpServer(std::vector<std::string> pieces,
                std::chrono::milliseconds pause, Then then = Then::close);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  int port() const;
  std::string local_url(std::string_view target = "/") const;
  std::vector<RecordedRequest> requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

// ---- files and data -----------------------------------------------------

// A fresh folder under the system's temporary folder, removed with
// everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return _path; }
  // Writes `content` (bytes as they are) to `name` inside the folder and
  // returns the file's path.
  std::filesystem::path write_file(const std::string& name,
                                   std::string_view content) const;

 private:
  std::filesystem::path _path;
};

// A port of 127.0.0.1 on which nothing listens (bound, then closed): a
// connection to it is refused.
int closed_port();

// `data` in the gzip format (RFC 1952).
std::string gzip(std::string_view data);

// `mebibytes` MiB of zero bytes in the gzip format: a compression bomb of
// about 1 KB per MiB (2 MB for 2 GiB), made in milliseconds by repeating
// one compressed block instead of compressing every byte.
std::string gzip_zeros(std::size_t mebibytes);

}  // namespace test_support
