// TLS on Linux: curl over OpenSSL, with one X509_STORE of CA certificates
// installed into each new TLS context (CURLOPT_SSL_CTX_FUNCTION), so that
// curl loads no certificates of its own for each connection.
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <array>
#include <new>
#include <stdexcept>

#include "platform/curl_handles.hpp"
#include "platform/tls.hpp"

namespace sublimo::detail {

namespace {

struct X509StoreFree {
  void operator()(X509_STORE* store) const noexcept { X509_STORE_free(store); }
};
using StoreRef = std::unique_ptr<X509_STORE, X509StoreFree>;

std::string openssl_error_text() {
  const unsigned long error = ERR_get_error();
  ERR_clear_error();
  if (error == 0) return "unknown OpenSSL error";
  std::array<char, 256> text{};
  ERR_error_string_n(error, text.data(), text.size());
  return text.data();
}

StoreRef load_store(const char* file, const char* folder) {
  StoreRef store(X509_STORE_new());
  if (!store) throw std::bad_alloc();
  const auto fail = [](const char* path) {
    throw std::runtime_error(std::string("cannot load CA certificates from ") +
                             path + ": " + openssl_error_text());
  };
  if (file == nullptr && folder == nullptr) {
    if (X509_STORE_set_default_paths(store.get()) != 1) {
      fail("the OpenSSL default paths");
    }
  }
  if (file != nullptr && X509_STORE_load_file(store.get(), file) != 1) {
    fail(file);
  }
  if (folder != nullptr && X509_STORE_load_path(store.get(), folder) != 1) {
    fail(folder);
  }
  // curl's own store trusts a certificate of the bundle even when it is
  // not self-signed; keep that.
  if (X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN) != 1) {
    fail(file != nullptr ? file : "the CA store");
  }
  return store;
}

// The CURLOPT_SSL_CTX_FUNCTION that installs the X509_STORE given as
// CURLOPT_SSL_CTX_DATA into each new TLS context.
CURLcode install_ca_store(CURL*, void* ssl_context, void* store) {
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_context),
                          static_cast<X509_STORE*>(store));
  return CURLE_OK;
}

}  // namespace

struct TlsTrust {
  StoreRef store;
};

// The CA certificates curl itself would have loaded for a new handle: its
// built-in bundle and folder, or OpenSSL's defaults without them.
TlsTrustRef load_system_tls_trust() {
  const EasyHandle probe = new_easy_handle();
  const char* file = get_info<char*>(probe.get(), CURLINFO_CAINFO,
                                     "the default CA bundle of curl");
  const char* folder = get_info<char*>(probe.get(), CURLINFO_CAPATH,
                                       "the default CA folder of curl");
  return std::make_shared<const TlsTrust>(TlsTrust{load_store(file, folder)});
}

TlsTrustRef load_tls_trust(const std::string& ca_file) {
  return std::make_shared<const TlsTrust>(
      TlsTrust{load_store(ca_file.c_str(), nullptr)});
}

void configure_tls(CURL* handle) {
  // No CA bundle of curl's own: install_ca_store supplies the shared one.
  set_option(handle, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
  set_option(handle, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  set_option(handle, CURLOPT_PROXY_CAINFO, static_cast<const char*>(nullptr));
  set_option(handle, CURLOPT_PROXY_CAPATH, static_cast<const char*>(nullptr));
  set_option(handle, CURLOPT_SSL_CTX_FUNCTION, &install_ca_store);
}

void use_tls_trust(CURL* handle, const TlsTrust& trust) {
  set_option(handle, CURLOPT_SSL_CTX_DATA,
             static_cast<void*>(trust.store.get()));
}

}  // namespace sublimo::detail
