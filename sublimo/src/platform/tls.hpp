// TLS for the HTTP session, one form per platform: which CA certificates a
// request trusts, and how curl's TLS backend is told. On Linux, OpenSSL
// with one CA store loaded once per process and installed into every TLS
// context; on Windows, Schannel with the Windows certificate store and
// revocation checked best effort. The HTTP layer calls it.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

namespace sublimo::detail {

// The CA certificates requests trust; each platform defines it. Shared, so
// that every request made with it holds it while curl may use it.
struct TlsTrust;
using TlsTrustRef = std::shared_ptr<const TlsTrust>;

// The system's CA certificates. Loading may be costly: the process keeps
// the result (http/process_state.cpp).
TlsTrustRef load_system_tls_trust();

// The CA certificates of the PEM file `ca_file` (UTF-8 name), trusted
// instead of the system's; for the tests' transport overrides only. Throws
// std::runtime_error ("cannot load CA certificates from FILE: ...").
TlsTrustRef load_tls_trust(const std::string& ca_file);

// Sets the TLS options of a new easy handle.
void configure_tls(CURL* handle);

// Makes the requests of `handle` from now on trust `trust`, which must
// outlive them.
void use_tls_trust(CURL* handle, const TlsTrust& trust);

}  // namespace sublimo::detail
