// TLS on Windows: curl over Schannel, which verifies against the Windows
// certificate store, so there is no CA bundle to ship or load. Revocation
// is checked best effort, as browsers do: a machine that cannot reach a
// revocation server still connects, and a revoked certificate still fails.
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "platform/curl_handles.hpp"
#include "platform/tls.hpp"
#include "textfs/file.hpp"

namespace sublimo::detail {

using textfs::FilePtr;
using textfs::open_file;
using textfs::read_rest;

struct TlsTrust {
  // The PEM text of the test CA; empty: the Windows certificate store.
  std::string pem;
};

TlsTrustRef load_system_tls_trust() {
  return std::make_shared<const TlsTrust>();
}

// Read here rather than named to curl, so that a bad file fails where it
// is named, as on Linux.
TlsTrustRef load_tls_trust(const std::string& ca_file) {
  const std::string failure = "cannot load CA certificates from " + ca_file;
  std::error_code error;
  const FilePtr file = open_file(ca_file, "rb", error);
  if (!file) throw std::system_error(error, failure);
  TlsTrust trust;
  if (!read_rest(file.get(), trust.pem)) {
    throw std::runtime_error(failure + ": cannot read the file");
  }
  if (trust.pem.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
    throw std::runtime_error(failure + ": no PEM certificate in the file");
  }
  return std::make_shared<const TlsTrust>(std::move(trust));
}

void configure_tls(CURL* handle) {
  set_option(handle, CURLOPT_SSL_OPTIONS,
             static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
  set_option(handle, CURLOPT_PROXY_SSL_OPTIONS,
             static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
}

void use_tls_trust(CURL* handle, const TlsTrust& trust) {
  if (trust.pem.empty()) {
    // No blob: Schannel verifies against the Windows certificate store.
    set_option(handle, CURLOPT_CAINFO_BLOB, static_cast<curl_blob*>(nullptr));
    return;
  }
  // curl copies the blob, so `trust` need not outlive the option itself.
  curl_blob blob{const_cast<char*>(trust.pem.data()), trust.pem.size(),
                 CURL_BLOB_COPY};
  set_option(handle, CURLOPT_CAINFO_BLOB, &blob);
}

}  // namespace sublimo::detail
