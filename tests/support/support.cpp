// Test support: local servers, proxy, routing of host names, temporary
// folders. The proxy and the raw server are plain POSIX sockets, so that
// they see exactly the bytes a client sends.
#include "tests/support/support.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "http/session.hpp"
#include "http/transport_overrides.hpp"

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// Joins the folder compiled in as TITULKY_TEST_CERT_DIR with a file name, so every certificate and
// key below comes from that one folder.
std::string cert_path(const char* name) {
  return std::string(TITULKY_TEST_CERT_DIR) + "/" + name;
}

// Reads errno only when it throws, so it must be called straight after the failing call, before
// anything else can change errno.
[[noreturn]] void throw_errno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

// The CA file that HostRouting trusts until trust() replaces it.
std::string test_ca_file() { return cert_path("test_ca.pem"); }
std::string server_certificate_file() { return cert_path("test_server.pem"); }
std::string server_key_file() { return cert_path("test_server.key"); }
// The untrusted pair is what LocalServer loads for any Kind other than http and https.
std::string untrusted_ca_file() { return cert_path("untrusted_ca.pem"); }
std::string untrusted_server_certificate_file() {
  return cert_path("untrusted_server.pem");
}
std::string untrusted_server_key_file() {
  return cert_path("untrusted_server.key");
}

// ---- RecordedRequest -------------------------------------------------------

namespace {

// Strips spaces and tabs, not other whitespace, from both ends: "  a b \t" gives "a b", and an
// empty or all-blank text gives an empty view. The result points into `text`, so `text` must
// outlive it.
std::string_view trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Compares ASCII letters without regard to case. The cast to unsigned char keeps std::tolower
// defined for bytes above 127.
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Splits at the first '?': "/a?b=1?c" gives path "/a" and query "b=1?c". With no '?', substr(0,
// npos) keeps the whole target as the path and the query is empty, the same as for a target ending
// in a bare "?".
void split_target(RecordedRequest& request) {
  const std::size_t question = request.target.find('?');
  request.path = request.target.substr(0, question);
  request.query = question == std::string::npos
                      ? std::string()
                      : request.target.substr(question + 1);
}

}  // namespace

// Gives an empty string both when the header is missing and when it is present but empty;
// has_header tells those two cases apart.
std::string RecordedRequest::header(const std::string& name) const {
  const auto found = headers.find(name);
  return found == headers.end() ? std::string() : found->second;
}

bool RecordedRequest::has_header(const std::string& name) const {
  return headers.find(name) != headers.end();
}

// Walks every Cookie header and keeps pairs in order, duplicates included. Each piece between
// semicolons is trimmed, and empty pieces are skipped. A piece is split at its first '=': "a=1; b;
// c=x=y;" gives (a,1), (b,""), (c,"x=y").
std::vector<std::pair<std::string, std::string>> RecordedRequest::cookies()
    const {
  std::vector<std::pair<std::string, std::string>> result;
  for (auto [at, end] = headers.equal_range("Cookie"); at != end; ++at) {
    std::string_view rest = at->second;
    while (!rest.empty()) {
      const std::size_t semicolon = rest.find(';');
      const std::string_view pair = trim(rest.substr(0, semicolon));
      // `rest` advances before the empty-piece check, so the `continue` below cannot loop on the
      // same piece forever.
      rest = semicolon == std::string_view::npos ? std::string_view()
                                                 : rest.substr(semicolon + 1);
      if (pair.empty()) continue;
      const std::size_t equals = pair.find('=');
      result.emplace_back(std::string(pair.substr(0, equals)),
                          equals == std::string_view::npos
                              ? ""
                              : std::string(pair.substr(equals + 1)));
    }
  }
  return result;
}

// ---- LocalServer -----------------------------------------------------------

namespace {

// One ex-data slot on the SSL_CTX, allocated on first use; the static makes every server share the
// slot. It holds the pointer to the owning LocalServer's TlsCounters.
int counters_index() {
  static const int index =
      SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// One ex-data slot on each SSL connection, marking a connection that has already been counted.
int seen_index() {
  static const int index =
      SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// Counts each TLS connection once, when its first handshake completes
// (TLS 1.3 reports post-handshake messages as handshakes too).
void count_handshake(const SSL* ssl, int where, int) {
  // The info callback fires for many TLS events; only a completed handshake counts.
  if ((where & SSL_CB_HANDSHAKE_DONE) == 0) return;
  // A second HANDSHAKE_DONE on the same connection stops here, so a connection is never counted
  // twice.
  if (SSL_get_ex_data(ssl, seen_index()) != nullptr) return;
  // The address of `seen` only serves as a non-null mark; its value is never read.
  static int seen = 0;
  // OpenSSL hands the callback a const SSL; marking it is still allowed.
  SSL_set_ex_data(const_cast<SSL*>(ssl), seen_index(), &seen);
  // A context without counters attached yields nullptr, and the connection is then left uncounted.
  auto* counters = static_cast<LocalServer::TlsCounters*>(
      SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), counters_index()));
  if (counters == nullptr) return;
  ++counters->handshakes;
  // Resumption is judged once, at the first handshake, so `resumed` is at most `handshakes`.
  if (SSL_session_reused(ssl) == 1) ++counters->resumed;
}

// httplib compresses a body set with set_content when the client accepts
// it (with brotli at its slowest setting), but sends a content provider of
// known length as it is.
void send_shared(httplib::Response& response,
                 std::shared_ptr<const std::string> body,
                 const std::string& content_type) {
  // An empty body goes out through set_content, so no content provider of length zero is ever
  // registered.
  const std::size_t size = body->size();
  if (size == 0) {
    response.set_content("", content_type.c_str());
    return;
  }
  // A provider of known length goes out as Content-Length without compression. httplib asks for
  // offset/length ranges; the lambda owns a reference to the shared body, which stays alive while
  // any response still reads from it. A false from sink.write ends the send.
  response.set_content_provider(
      size, content_type.c_str(),
      [body = std::move(body)](std::size_t offset, std::size_t length,
                               httplib::DataSink& sink) {
        return sink.write(body->data() + offset, length);
      });
}

}  // namespace

void send_exactly(httplib::Response& response, std::string body,
                  const std::string& content_type) {
  // Moves the body into a shared string so it goes through the same uncompressed path as serve().
  send_shared(response, std::make_shared<const std::string>(std::move(body)),
              content_type);
}

// The http kind runs without TLS; https uses the trusted pair, and any other kind uses the
// untrusted one. The order of setup matters: counters and callback first, then options and routes,
// then the bind, and only then the listening thread.
LocalServer::LocalServer(Kind kind) : _kind(kind) {
  if (kind == Kind::http) {
    _server = std::make_unique<httplib::Server>();
  } else {
    // The certificate and the key are chosen by the same test, so they always belong to the same
    // pair.
    const std::string certificate = kind == Kind::https
                                        ? server_certificate_file()
                                        : untrusted_server_certificate_file();
    const std::string key =
        kind == Kind::https ? server_key_file() : untrusted_server_key_file();
    auto server =
        std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str());
    // is_valid() is false when httplib could not load the certificate or key.
    if (!server->is_valid()) {
      throw std::runtime_error("cannot start a local HTTPS server with " +
                               certificate);
    }
    SSL_CTX* context = server->ssl_context();
    // The context stores a pointer to this object's `_tls`; count_handshake reaches the counters
    // through it from the server's threads.
    if (SSL_CTX_set_ex_data(context, counters_index(), &_tls) != 1) {
      throw std::runtime_error("cannot attach TLS counters to the server");
    }
    // The callback is set on the context, so it runs for every connection this server accepts.
    SSL_CTX_set_info_callback(context, &count_handshake);
    _server = std::move(server);
  }
  // Long-lived connections, so that a client's reuse is what is measured;
  // a short idle time, so that stopping does not wait for idle clients.
  _server->set_keep_alive_max_count(10000);
  // The keep-alive timeout is in seconds: an idle client is dropped after 2 s.
  _server->set_keep_alive_timeout(2);
  // Headers and body go out in separate writes: without this, Nagle's
  // algorithm holds the body back until the client's delayed ACK.
  _server->set_tcp_nodelay(true);
  // Every GET and POST goes to dispatch(). Handlers are looked up per request, so on_get/on_post
  // work after the server has started.
  const auto dispatcher = [this](const httplib::Request& request,
                                 httplib::Response& response) {
    dispatch(request, response);
  };
  // The regex ".*" matches any path, so httplib's own routing never answers in place of
  // dispatch().
  _server->Get(".*", dispatcher);
  _server->Post(".*", dispatcher);
  // Port 0 semantics: the kernel picks a free port on 127.0.0.1. A result of zero or below means
  // the bind failed.
  _port = _server->bind_to_any_port("127.0.0.1");
  if (_port <= 0) throw std::runtime_error("cannot bind a local server");
  // Listening runs on its own thread until stop(); the constructor returns to the test meanwhile.
  _thread = std::thread([this] { _server->listen_after_bind(); });
  // Polls every millisecond for up to 10 s. On a timeout the thread is stopped and joined before
  // throwing, because destroying a joinable std::thread would terminate the program.
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!_server->is_running()) {
    if (Clock::now() > deadline) {
      _server->stop();
      _thread.join();
      throw std::runtime_error("local server did not start");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// stop() makes listen_after_bind return, so the join below cannot hang on a running listener.
LocalServer::~LocalServer() {
  _server->stop();
  if (_thread.joinable()) _thread.join();
}

std::string LocalServer::local_url(std::string_view target) const {
  return std::string(uses_tls() ? "https" : "http") +
         "://127.0.0.1:" + std::to_string(_port) + std::string(target);
}

// Handlers are keyed by method and exact path; registering a path again replaces the earlier
// handler. The lock is needed because dispatch() reads the map from the server's threads.
void LocalServer::on_get(const std::string& path, Handler handler) {
  const std::lock_guard lock(_mutex);
  _handlers[{"GET", path}] = std::move(handler);
}

void LocalServer::on_post(const std::string& path, Handler handler) {
  const std::lock_guard lock(_mutex);
  _handlers[{"POST", path}] = std::move(handler);
}

// The body is stored once and shared by every request for the path, so repeated requests copy
// nothing.
void LocalServer::serve(const std::string& path, std::string body,
                        std::string content_type, int status) {
  auto shared = std::make_shared<const std::string>(std::move(body));
  on_get(path, [shared, content_type = std::move(content_type), status](
                   const httplib::Request&, httplib::Response& response) {
    response.status = status;
    send_shared(response, shared, content_type);
  });
}

// Compresses once, at registration. Because send_shared uses a provider, httplib sends the gzip
// bytes as they are, under the Content-Encoding header, whatever the client accepts.
void LocalServer::serve_gzip(const std::string& path, std::string_view body,
                             std::string content_type) {
  auto compressed = std::make_shared<const std::string>(gzip(body));
  on_get(path, [compressed, content_type = std::move(content_type)](
                   const httplib::Request&, httplib::Response& response) {
    response.set_header("Content-Encoding", "gzip");
    send_shared(response, compressed, content_type);
  });
}

// set_redirect sets both the Location header and the status; the body stays empty.
void LocalServer::redirect(const std::string& path, std::string location,
                           int status) {
  on_get(path, [location = std::move(location), status](
                   const httplib::Request&, httplib::Response& response) {
    response.set_redirect(location, status);
  });
}

// Returns a copy taken under the lock, a snapshot that later requests do not change.
std::vector<RecordedRequest> LocalServer::requests() const {
  const std::lock_guard lock(_mutex);
  return _requests;
}

// Compares the percent-decoded recorded path, so a request for "/a%20b" matches "/a b". The false
// leaves '+' as it is, so "/a+b" only matches "/a+b".
std::vector<RecordedRequest> LocalServer::requests_for(
    const std::string& path) const {
  std::vector<RecordedRequest> result;
  const std::lock_guard lock(_mutex);
  for (const RecordedRequest& request : _requests) {
    if (httplib::detail::decode_url(request.path, false) == path) {
      result.push_back(request);
    }
  }
  return result;
}

// Keeps the handlers; only the record of requests is emptied.
void LocalServer::clear_requests() {
  const std::lock_guard lock(_mutex);
  _requests.clear();
}

// Brings a shared server back to its freshly started state between tests: no handlers, no
// requests, no TLS counts.
void LocalServer::reset() {
  const std::lock_guard lock(_mutex);
  _handlers.clear();
  _requests.clear();
  _tls.handshakes = 0;
  _tls.resumed = 0;
}

// Records the request before any handler runs, so an unhandled request (answered 404) is recorded
// too.
void LocalServer::dispatch(const httplib::Request& request,
                           httplib::Response& response) {
  RecordedRequest record;
  record.method = request.method;
  record.target = request.target;
  // Path and query come from the raw target, so the recorded path stays percent-encoded;
  // requests_for() decodes it when comparing.
  split_target(record);
  record.params = request.params;
  record.headers = request.headers;
  record.body = request.body;
  // httplib adds these to the headers it received.
  for (const char* added :
       {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"}) {
    record.headers.erase(added);
  }
  // The handler is copied out under the lock and run without it, so a handler may call on_get,
  // requests or reset without deadlocking.
  Handler handler;
  {
    const std::lock_guard lock(_mutex);
    _requests.push_back(std::move(record));
    // The lookup uses httplib's path for the request, not the recorded one split from the raw
    // target.
    const auto found = _handlers.find({request.method, request.path});
    if (found != _handlers.end()) handler = found->second;
  }
  if (handler) {
    handler(request, response);
  } else {
    // Any method and path without a handler gets a 404 naming the path, which makes a missing
    // registration plain in a test's output.
    response.status = 404;
    response.set_content("no handler for " + request.path, "text/plain");
  }
}

// ---- HostRouting -----------------------------------------------------------

namespace {
// The transport overrides are process-wide, so these two values allow only one HostRouting at a
// time across all threads.
std::mutex routing_mutex;
bool routing_active = false;
}  // namespace

// The flag is claimed before install(). If install() throws, the flag is released and the
// exception passes on, so a failed constructor does not block the next HostRouting.
HostRouting::HostRouting() : _ca_file(test_ca_file()) {
  {
    const std::lock_guard lock(routing_mutex);
    if (routing_active) {
      throw std::logic_error("another HostRouting is active");
    }
    routing_active = true;
  }
  try {
    install();
  } catch (...) {
    const std::lock_guard lock(routing_mutex);
    routing_active = false;
    throw;
  }
}

// Delegates to the default constructor first, so the flag and the first install() happen before
// the hosts are added.
HostRouting::HostRouting(const LocalServer& server,
                         std::vector<std::string> hosts)
    : HostRouting() {
  add(server, std::move(hosts));
}

// Clears the overrides before releasing the flag, so a new HostRouting never sees this one's
// routes.
HostRouting::~HostRouting() {
  sublimo::detail::set_transport_overrides_for_testing(std::nullopt);
  const std::lock_guard lock(routing_mutex);
  routing_active = false;
}

HostRouting& HostRouting::add(const LocalServer& server,
                              std::vector<std::string> hosts) {
  for (const std::string& host : hosts) {
    _connect_to.push_back(host + ":" + std::to_string(server.routed_port()) +
                          ":127.0.0.1:" + std::to_string(server.port()));
  }
  // Each setter reinstalls all the fields at once, so a change takes effect at once and earlier
  // settings are kept.
  install();
  return *this;
}

// Replaces the CA file rather than adding one, so only the last one passed is trusted.
HostRouting& HostRouting::trust(std::string ca_file) {
  _ca_file = std::move(ca_file);
  install();
  return *this;
}

HostRouting& HostRouting::max_answer_size(std::size_t bytes) {
  _max_answer_size = bytes;
  install();
  return *this;
}

HostRouting& HostRouting::low_speed_time(std::chrono::seconds time) {
  _low_speed_time = time;
  install();
  return *this;
}

HostRouting& HostRouting::connect_time(std::chrono::seconds time) {
  _connect_time = time;
  install();
  return *this;
}

// The four host names that the routing lets a test send to a local server.
std::vector<std::string> HostRouting::youtube_hosts() {
  return {"www.youtube.com", "youtube.com", "consent.youtube.com",
          "m.youtube.com"};
}

// Copies every current field into one TransportOverrides and replaces the whole global set with
// it; nothing from an earlier install is merged.
void HostRouting::install() const {
  sublimo::detail::set_transport_overrides_for_testing(
      sublimo::detail::TransportOverrides{_connect_to, _ca_file,
                                          _max_answer_size, _low_speed_time,
                                          _connect_time});
}

// ---- sockets ---------------------------------------------------------------

namespace {

// Owner of one socket descriptor.
class Socket {
 public:
  // Declaring the move operations leaves the type move-only, so one descriptor never has two
  // owners that would both close it.
  Socket() = default;
  explicit Socket(int fd) : _fd(fd) {}
  Socket(Socket&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}
  // The self-move check keeps `a = std::move(a)` from closing a's own descriptor.
  Socket& operator=(Socket&& other) noexcept {
    if (this != &other) {
      reset();
      _fd = std::exchange(other._fd, -1);
    }
    return *this;
  }
  ~Socket() { reset(); }

  int fd() const { return _fd; }
  bool valid() const { return _fd >= 0; }

 private:
  // Closes at most once: after reset the descriptor is -1, and a later reset or destructor does
  // nothing.
  void reset() noexcept {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
  }
  int _fd = -1;
};

// Port 0 lets the kernel choose. Port and address go into network byte order, as sockaddr_in
// requires.
sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Small writes go out at once (see LocalServer).
void set_no_delay(const Socket& socket) {
  const int on = 1;
  ::setsockopt(socket.fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Any failure, in socket() or connect(), gives an invalid Socket; callers test valid() and answer
// 502 or give up.
Socket connect_loopback(int port) {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return {};
  set_no_delay(socket);
  const sockaddr_in address = loopback(port);
  if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address),
                sizeof address) != 0) {
    return {};
  }
  return socket;
}

// Loops because send may take only part of the data, and retries on EINTR. MSG_NOSIGNAL turns a
// write to a closed peer into an error instead of a SIGPIPE that would end the test process. Zero
// bytes sent also counts as failure, so the loop cannot spin.
bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t sent = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// How long one connection of the proxy or raw server may last at most.
constexpr auto CONNECTION_LIFETIME = std::chrono::seconds(60);
// At most this many connections over a service's life; later ones are
// closed at once. Keeps a runaway client from making threads without end.
constexpr int MAX_CONNECTIONS = 512;

// The stop signal of a service: a pipe whose read end turns readable, and
// stays so, once the service stops, waking every poll that includes it.
class StopSignal {
 public:
  // Both ends close on exec, so child processes started by tests do not inherit them.
  StopSignal() {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) throw_errno("cannot make a pipe");
    _read = Socket(ends[0]);
    _write = Socket(ends[1]);
  }
  // The flag is set before the byte is written, so any poll the byte wakes already sees raised().
  // The byte is never read, which keeps the read end readable for every later poll.
  void raise() {
    _raised = true;
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = ::write(_write.fd(), &byte, 1);
  }
  bool raised() const { return _raised; }
  int fd() const { return _read.fd(); }

 private:
  Socket _read;
  Socket _write;
  std::atomic<bool> _raised{false};
};

// Polls `fds` until one is readable; false when the service stops or
// `deadline` passes first.
bool wait_readable(std::vector<pollfd>& fds, const StopSignal& stop,
                   Clock::time_point deadline) {
  // Polls a copy with the stop pipe appended, so the caller's vector stays as it was apart from
  // revents.
  std::vector<pollfd> all = fds;
  all.push_back({stop.fd(), POLLIN, 0});
  while (!stop.raised()) {
    const auto now = Clock::now();
    if (now >= deadline) return false;
    // The timeout rounds up by a millisecond and is capped at one second. With 250.4 ms left, the
    // cast gives 250 and the poll waits 251, so it does not wake just before the deadline and
    // spin.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    const int timeout = static_cast<int>(
        std::min<std::chrono::milliseconds::rep>(left.count() + 1, 1000));
    const int ready = ::poll(all.data(), all.size(), timeout);
    // A timeout or EINTR loops back to recheck the stop flag and the deadline; any other poll
    // error gives up.
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    // A raised stop wins even when the caller's sockets are ready at the same time.
    if (all.back().revents != 0) return false;
    for (std::size_t i = 0; i < fds.size(); ++i)
      fds[i].revents = all[i].revents;
    return true;
  }
  return false;
}

// Reads a request head (up to the blank line) into `head`; what came after
// it goes to `rest`. False when the client closed early or sent too much.
bool read_head(const Socket& socket, const StopSignal& stopping,
               std::string& head, std::string& rest) {
  // The size cap is checked only before waiting for more data, so `data` can pass 64 KiB by up to
  // one buffer before being refused.
  constexpr std::size_t MAX_HEAD = 64 * 1024;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  std::string data;
  std::vector<pollfd> fds{{socket.fd(), POLLIN, 0}};
  std::array<char, 4096> buffer;
  while (true) {
    // Any bytes already read past the blank line go to `rest`. For "GET / HTTP/1.1\r\nHost:
    // a\r\n\r\nxyz" the head ends after the blank line and `rest` is "xyz", which callers forward
    // as a body or tunnel data.
    const std::size_t end = data.find("\r\n\r\n");
    if (end != std::string::npos) {
      head = data.substr(0, end + 4);
      rest = data.substr(end + 4);
      return true;
    }
    if (data.size() > MAX_HEAD || !wait_readable(fds, stopping, deadline)) {
      return false;
    }
    // A zero return means the client closed before finishing the head, which is treated like an
    // error.
    const ssize_t got = ::recv(socket.fd(), buffer.data(), buffer.size(), 0);
    if (got <= 0) return false;
    data.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

// Splits the request line at its first and last spaces: "GET /a b HTTP/1.1" gives method "GET" and
// target "/a b". With fewer than two spaces, the whole line becomes the method and the target
// stays empty.
RecordedRequest parse_head(std::string_view head) {
  RecordedRequest request;
  std::size_t line_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, line_end);
  const std::size_t first = request_line.find(' ');
  const std::size_t last = request_line.rfind(' ');
  if (first != std::string_view::npos && last > first) {
    request.method = request_line.substr(0, first);
    request.target = request_line.substr(first + 1, last - first - 1);
  } else {
    request.method = request_line;
  }
  split_target(request);
  // Walks the header lines to the end of the head; the blank last line and any line without a
  // colon are skipped.
  while (line_end != std::string_view::npos) {
    const std::size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string_view line = head.substr(start, line_end - start);
    const std::size_t colon = line.find(':');
    if (line.empty() || colon == std::string_view::npos) continue;
    request.headers.emplace(std::string(trim(line.substr(0, colon))),
                            std::string(trim(line.substr(colon + 1))));
  }
  return request;
}

// Always writes HTTP/1.1, whatever version the client sent, so the result is the request line
// rebuilt, not the bytes received.
std::string request_line_of(const RecordedRequest& request) {
  return request.method + " " + request.target + " HTTP/1.1";
}

// Copies bytes both ways until either side closes.
void relay(const Socket& a, const Socket& b, const StopSignal& stopping,
           Clock::time_point deadline) {
  // Each wake-up does one recv per readable side and forwards it whole. EOF or an error on either
  // side, a failed write, a stop or the deadline ends the whole relay.
  std::vector<pollfd> fds{{a.fd(), POLLIN, 0}, {b.fd(), POLLIN, 0}};
  std::array<char, 16384> buffer;
  while (wait_readable(fds, stopping, deadline)) {
    for (std::size_t i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      const ssize_t got = ::recv(fds[i].fd, buffer.data(), buffer.size(), 0);
      if (got <= 0) return;
      if (!write_all(
              fds[1 - i].fd,
              std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
        return;
      }
    }
  }
}

// Accepts connections on 127.0.0.1 and serves each on a thread of its own;
// stops and joins everything on destruction.
class TcpService {
 public:
  using Serve = std::function<void(Socket, const StopSignal& stopping)>;

  // Binds port 0 on loopback, listens with a backlog of 64 and reads back the port the kernel
  // chose. The acceptor thread starts last, once `_port` and the listener are set.
  explicit TcpService(Serve serve) : _serve(std::move(serve)) {
    _listener = Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!_listener.valid()) throw_errno("cannot create a socket");
    const sockaddr_in address = loopback(0);
    if (::bind(_listener.fd(), reinterpret_cast<const sockaddr*>(&address),
               sizeof address) != 0) {
      throw_errno("cannot bind a socket to 127.0.0.1");
    }
    if (::listen(_listener.fd(), 64) != 0) throw_errno("cannot listen");
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    if (::getsockname(_listener.fd(), reinterpret_cast<sockaddr*>(&bound),
                      &size) != 0) {
      throw_errno("cannot read the bound port");
    }
    _port = ntohs(bound.sin_port);
    _acceptor = std::thread([this] { accept_loop(); });
  }

  // The stop signal wakes the acceptor and every worker's poll. The acceptor is joined first, so
  // `_workers` stops growing before it is walked.
  ~TcpService() {
    _stopping.raise();
    _acceptor.join();
    for (std::thread& worker : _workers) worker.join();
  }

  TcpService(const TcpService&) = delete;
  TcpService& operator=(const TcpService&) = delete;

  int port() const { return _port; }

 private:
  // The only deadline is the maximum time point, so only the stop signal ends this loop.
  void accept_loop() {
    std::vector<pollfd> fds{{_listener.fd(), POLLIN, 0}};
    int accepted = 0;
    const auto forever = Clock::time_point::max();
    while (wait_readable(fds, _stopping, forever)) {
      Socket client(::accept4(_listener.fd(), nullptr, nullptr, SOCK_CLOEXEC));
      // A failed accept is skipped and waiting goes on.
      if (!client.valid()) continue;
      set_no_delay(client);
      // The count includes refused connections. The `continue` drops `client` at the end of the
      // iteration, which closes it.
      if (++accepted > MAX_CONNECTIONS) continue;  // closed at once
      // Each worker owns its socket through the moved capture; `mutable` lets the lambda move it
      // on to `_serve`.
      _workers.emplace_back([this, client = std::move(client)]() mutable {
        _serve(std::move(client), _stopping);
      });
    }
  }

  Serve _serve;
  Socket _listener;
  int _port = 0;
  StopSignal _stopping;
  std::vector<std::thread> _workers;  // touched by the acceptor only
  std::thread _acceptor;
};

}  // namespace

// ---- LocalProxy ------------------------------------------------------------

struct LocalProxy::Impl {
  explicit Impl(int upstream) : upstream_port(upstream) {}

  // The loopback port a request for `host_port` ("host:port") goes to;
  // 0 when it may not go anywhere.
  int upstream_for(std::string_view host_port) const {
    if (upstream_port > 0) return upstream_port;
    const std::size_t colon = host_port.rfind(':');
    if (colon == std::string_view::npos) return 0;
    const std::string_view host = host_port.substr(0, colon);
    if (host != "127.0.0.1" && host != "localhost") return 0;
    return std::atoi(std::string(host_port.substr(colon + 1)).c_str());
  }

  // Every parsed request is recorded, including those answered with 400 or 502, before any
  // forwarding is tried.
  void serve(Socket client, const StopSignal& stopping) {
    const auto deadline = Clock::now() + CONNECTION_LIFETIME;
    std::string head, rest;
    if (!read_head(client, stopping, head, rest)) return;
    const RecordedRequest request = parse_head(head);
    {
      const std::lock_guard lock(mutex);
      requests.push_back(request);
    }
    constexpr std::string_view bad_gateway =
        "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n"
        "Connection: close\r\n\r\n";
    // For CONNECT the target is "host:port". After the 200, any bytes the client sent past the
    // head are forwarded first, then the two sockets are relayed untouched.
    if (request.method == "CONNECT") {
      Socket upstream = connect_loopback(upstream_for(request.target));
      if (!upstream.valid()) {
        write_all(client.fd(), bad_gateway);
        return;
      }
      if (!write_all(client.fd(),
                     "HTTP/1.1 200 Connection established\r\n\r\n") ||
          !write_all(upstream.fd(), rest)) {
        return;
      }
      relay(client, upstream, stopping, deadline);
      return;
    }
    constexpr std::string_view http = "http://";
    // Only absolute-form targets are proxied; a plain "/path" target gets 400.
    if (!std::string_view(request.target).starts_with(http)) {
      write_all(client.fd(),
                "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n"
                "Connection: close\r\n\r\n");
      return;
    }
    const std::string_view after_scheme =
        std::string_view(request.target).substr(http.size());
    const std::size_t slash = after_scheme.find('/');
    std::string authority(after_scheme.substr(0, slash));
    const std::string origin_form =
        slash == std::string_view::npos
            ? "/"
            : std::string(after_scheme.substr(slash));
    if (authority.find(':') == std::string::npos) authority += ":80";
    Socket upstream = connect_loopback(upstream_for(authority));
    if (!upstream.valid()) {
      write_all(client.fd(), bad_gateway);
      return;
    }
    // One request per connection: the upstream closes after answering.
    std::string forwarded =
        request.method + " " + origin_form + " HTTP/1.1\r\n";
    // Headers go out in the container's order, not necessarily as received. The three connection
    // headers are dropped in any letter case, so only the Connection: close added below reaches
    // the upstream.
    for (const auto& [name, value] : request.headers) {
      if (iequals(name, "Proxy-Connection") || iequals(name, "Connection") ||
          iequals(name, "Keep-Alive")) {
        continue;
      }
      forwarded += name + ": " + value + "\r\n";
    }
    forwarded += "Connection: close\r\n\r\n";
    // Body bytes read together with the head are sent after the rebuilt head, so a POST body is
    // not lost.
    if (!write_all(upstream.fd(), forwarded + rest)) return;
    relay(client, upstream, stopping, deadline);
  }

  // Zero or below means no fixed upstream; upstream_for then decides by host. The mutex guards
  // `requests`, which workers on many threads append to.
  int upstream_port;
  mutable std::mutex mutex;
  std::vector<RecordedRequest> requests;
  // Last: stopped (and its threads joined) before the members above go.
  std::unique_ptr<TcpService> service;
};

LocalProxy::LocalProxy(int upstream_port)
    : _impl(std::make_unique<Impl>(upstream_port)) {
  // The lambda holds a raw pointer to Impl. That is enough, because Impl owns the service and
  // stops it before Impl's other members are destroyed.
  _impl->service = std::make_unique<TcpService>(
      [impl = _impl.get()](Socket client, const StopSignal& stopping) {
        impl->serve(std::move(client), stopping);
      });
}

// Stops the service and joins its threads explicitly, while the recorded requests and the mutex
// they use still exist.
LocalProxy::~LocalProxy() { _impl->service.reset(); }

int LocalProxy::port() const { return _impl->service->port(); }

std::string LocalProxy::address() const {
  return "http://127.0.0.1:" + std::to_string(port());
}

std::vector<RecordedRequest> LocalProxy::requests() const {
  const std::lock_guard lock(_impl->mutex);
  return _impl->requests;
}

// A CONNECT to "example.org:443" yields "CONNECT example.org:443 HTTP/1.1"; the lines come from a
// locked snapshot of requests().
std::vector<std::string> LocalProxy::request_lines() const {
  std::vector<std::string> lines;
  for (const RecordedRequest& request : requests()) {
    lines.push_back(request_line_of(request));
  }
  return lines;
}

// Empties only the record; the service keeps running.
void LocalProxy::clear() {
  const std::lock_guard lock(_impl->mutex);
  _impl->requests.clear();
}

// ---- RawHttpServer ---------------------------------------------------------

struct RawHttpServer::Impl {
  Impl(std::vector<std::string> bytes, std::chrono::milliseconds gap,
       Then ending)
      : pieces(std::move(bytes)), pause(gap), then(ending) {}

  // Sends the same response to every connection, whatever was asked. Each request is still
  // recorded, and a head that never completes gets no response.
  void serve(Socket client, const StopSignal& stopping) {
    std::string head, rest;
    if (!read_head(client, stopping, head, rest)) return;
    {
      const std::lock_guard lock(mutex);
      requests.push_back(parse_head(head));
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i != 0) {
        // Waiting on no sockets makes wait_readable a sleep of `pause` that a stop cuts short, so
        // stopping never waits out a long pause.
        std::vector<pollfd> nothing;
        wait_readable(nothing, stopping, Clock::now() + pause);
        if (stopping.raised()) return;
      }
      if (!write_all(client.fd(), pieces[i])) return;
    }
    // Closing half-closes and waits for the client to close, so that the
    // response is never cut by a reset; stalling only waits.
    if (then == Then::close) ::shutdown(client.fd(), SHUT_WR);
    // Reads and discards whatever the client sends until it closes, the deadline passes or the
    // service stops. After a close that is at most 10 s; after a stall it can last the whole
    // connection lifetime.
    std::vector<pollfd> fds{{client.fd(), POLLIN, 0}};
    std::array<char, 1024> buffer;
    const auto deadline =
        Clock::now() +
        (then == Then::close ? std::chrono::seconds(10) : CONNECTION_LIFETIME);
    while (wait_readable(fds, stopping, deadline) &&
           ::recv(client.fd(), buffer.data(), buffer.size(), 0) > 0) {
    }
  }

  std::vector<std::string> pieces;
  std::chrono::milliseconds pause;
  Then then;
  mutable std::mutex mutex;
  std::vector<RecordedRequest> requests;
  std::unique_ptr<TcpService> service;  // last, as in LocalProxy
};

// A single piece has nothing to pause between, so the pause is zero.
RawHttpServer::RawHttpServer(std::string response, Then then)
    : RawHttpServer(std::vector<std::string>{std::move(response)},
                    std::chrono::milliseconds(0), then) {}

RawHttpServer::RawHttpServer(std::vector<std::string> pieces,
                             std::chrono::milliseconds pause, Then then)
    : _impl(std::make_unique<Impl>(std::move(pieces), pause, then)) {
  // The pointer to Impl stays valid for the same reason as in LocalProxy.
  _impl->service = std::make_unique<TcpService>(
      [impl = _impl.get()](Socket client, const StopSignal& stopping) {
        impl->serve(std::move(client), stopping);
      });
}

// Threads are stopped before the pieces and the recorded requests go away.
RawHttpServer::~RawHttpServer() { _impl->service.reset(); }

int RawHttpServer::port() const { return _impl->service->port(); }

std::string RawHttpServer::local_url(std::string_view target) const {
  return "http://127.0.0.1:" + std::to_string(port()) + std::string(target);
}

std::vector<RecordedRequest> RawHttpServer::requests() const {
  const std::lock_guard lock(_impl->mutex);
  return _impl->requests;
}

// ---- TempDir and gzip ------------------------------------------------------

TempDir::TempDir() {
  // mkdtemp replaces the XXXXXX with a unique suffix, writing into `pattern` itself, and creates
  // the folder readable only by its owner.
  std::string pattern =
      (std::filesystem::temp_directory_path() / "titulky-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw_errno("cannot create temporary folder " + pattern);
  }
  _path = pattern;
}

// Removes the folder and everything in it. Errors are ignored, so the destructor never throws.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(_path, ignored);
}

// A name with subfolders needs them to exist already; an existing file is truncated. Closing
// before the check makes a failed flush count as a failed write.
std::filesystem::path TempDir::write_file(const std::string& name,
                                          std::string_view content) const {
  const std::filesystem::path file = _path / name;
  std::ofstream out(file, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write file " + file.string());
  return file;
}

// Binds port 0 without listening, so nothing can connect. After the close, connecting to the port
// is refused for as long as nothing else claims it.
int closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  const bool named =
      ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  // errno is saved before close(), which could overwrite it.
  const int error = errno;
  ::close(fd);
  if (!named) {
    throw std::system_error(error, std::generic_category(),
                            "cannot find a closed port");
  }
  return ntohs(address.sin_port);
}

// One deflate call with Z_FINISH into a buffer at least deflateBound in size; any result other
// than Z_STREAM_END means the stream is incomplete and throws.
std::string gzip(std::string_view data) {
  z_stream stream{};
  // 16 + MAX_WBITS: a gzip header and trailer instead of zlib's.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS,
                   8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("cannot start gzip compression");
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32,
                  '\0');
  // zlib's input is not const in its signature but is only read.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  // Truncates to the bytes produced before deflateEnd frees the stream.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) {
    throw std::runtime_error("cannot gzip " + std::to_string(data.size()) +
                             " bytes");
  }
  return out;
}

// Builds the gzip of `mebibytes` MiB of zeros without compressing them all: one real compressed
// MiB, then copies of a repeating block. With 3, the output is first, block, block, the last empty
// block and the trailer.
std::string gzip_zeros(std::size_t mebibytes) {
  constexpr std::size_t MIB = std::size_t{1} << 20;
  const std::string zeros(MIB, '\0');
  z_stream stream{};
  // Level 9 and memLevel 9 are used here, unlike gzip() above.
  if (deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 9,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("cannot start gzip compression");
  }
  // One MiB compressed and flushed to a byte boundary. Once the window
  // holds nothing but zeros, every further MiB compresses to the same
  // bytes, so the second block stands for all the later ones.
  const auto compress_mib = [&] {
    std::string out(deflateBound(&stream, MIB) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    stream.avail_in = static_cast<uInt>(MIB);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_SYNC_FLUSH);
    // All of the MiB must be consumed in this single call; a partial block could not be repeated.
    if (result != Z_OK || stream.avail_in != 0) {
      deflateEnd(&stream);
      throw std::runtime_error("cannot gzip zeros");
    }
    // Keeps only the bytes deflate wrote.
    out.resize(out.size() - stream.avail_out);
    return out;
  };
  const std::string first = compress_mib();
  const std::string block = compress_mib();
  // A third block compared with the second checks the repetition the copies depend on, instead of
  // assuming it.
  const bool repeats = compress_mib() == block;
  deflateEnd(&stream);
  if (!repeats) throw std::runtime_error("gzip blocks of zeros differ");

  std::string out = first;
  out.reserve(first.size() + block.size() * mebibytes + 16);
  // Starting at 1 counts the first MiB already in `out`.
  for (std::size_t i = 1; i < mebibytes; ++i) out += block;
  // A last, empty block with fixed codes, then the trailer: the CRC-32 of
  // all the bytes and their count modulo 2^32, both little-endian.
  out += std::string("\x03\x00", 2);
  const uLong crc_of_mib =
      crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), MIB);
  uLong crc = crc_of_mib;
  for (std::size_t i = 1; i < mebibytes; ++i) {
    // crc32_combine extends the CRC by one more MiB of zeros without reading them, so the CRC
    // matches the bytes as if they had all been compressed.
    crc = crc32_combine(crc, crc_of_mib, static_cast<z_off_t>(MIB));
  }
  // Computed in 64 bits; only the low 4 bytes are written. 5000 MiB is 5242880000 bytes, written
  // as 947912704, and 4096 MiB is written as 0.
  const std::uint64_t size = std::uint64_t{mebibytes} * MIB;
  // The CRC, then the size, each as its low 4 bytes, least significant first.
  for (const std::uint64_t word : {std::uint64_t{crc}, size}) {
    for (int byte = 0; byte < 4; ++byte) {
      out += static_cast<char>((word >> (8 * byte)) & 0xFF);
    }
  }
  return out;
}

}  // namespace test_support
