// The tests' hook into the HTTP transport, declared apart from the session
// so that a test reaches it without curl's headers.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace sublimo::detail {

// For tests only: where sessions connect and which CA they trust, so that a
// real session can reach a local server under the service's real host
// names. Nothing a user of the program can set reaches this. Applies,
// process-wide, to every request made after the call; std::nullopt
// removes it. A CA file that cannot be loaded throws std::runtime_error
// ("cannot load CA certificates from FILE: ...") and changes nothing.
// Note: curl tunnels a plain-http request through an HTTP proxy with
// CONNECT when a connect-to entry applies to it.
struct TransportOverrides {
  // curl CONNECT_TO entries, "www.youtube.com:443:127.0.0.1:40123".
  std::vector<std::string> connect_to;
  // A PEM file of CA certificates trusted instead of the system's.
  std::string ca_file;
  // Smaller limits than every session keeps (http/session.hpp), so that a
  // test of them is small and quick; none: the usual ones. The most bytes
  // an answer's body may hold once decoded (MAX_ANSWER_SIZE)...
  std::optional<std::size_t> max_answer_size = std::nullopt;
  // ...how long a transfer may move less than a byte a second
  // (LOW_SPEED_TIME)...
  std::optional<std::chrono::seconds> low_speed_time = std::nullopt;
  // ...and how long a connection may take to be made (CONNECT_TIME).
  std::optional<std::chrono::seconds> connect_time = std::nullopt;
};
void set_transport_overrides_for_testing(
    std::optional<TransportOverrides> overrides);

}  // namespace sublimo::detail
