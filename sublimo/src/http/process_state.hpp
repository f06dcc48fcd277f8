// What every HTTP session of the process shares: curl initialized once, the
// curl share of DNS and TLS sessions, and the CA certificates to verify
// against (the system's, loaded on first use, or the tests' override).
// Cookies and connections never come here: they belong to one session.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <optional>

#include "platform/curl_handles.hpp"
#include "platform/tls.hpp"

namespace sublimo::detail {

// The curl share of DNS and TLS sessions that every easy handle of the
// process joins (CURLOPT_SHARE).
CURLSH* process_share();

// What a request made now uses: the connect-to list of the test overrides
// (empty without them) and the CA certificates to verify against, the
// system's unless the overrides name a CA file. Set on the handle, both
// must outlive the request. The overrides' smaller limits, if any, too.
struct Transport {
  Slist connect_to;
  TlsTrustRef trust;
  std::optional<std::size_t> max_answer_size;
  std::optional<std::chrono::seconds> low_speed_time;
  std::optional<std::chrono::seconds> connect_time;
};
Transport current_transport();

}  // namespace sublimo::detail
