// The process-wide state behind every HTTP session: curl initialized once,
// one curl share for DNS and TLS sessions, and one CA store loaded on first
// use, so that a new session neither resolves nor loads certificates again.
// The test overrides live here too, since they change that state.
#include "sublimo/_curl.hpp"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <array>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "sublimo/_http.hpp"

namespace sublimo::detail {

EasyHandle new_easy_handle() {
  EasyHandle handle(curl_easy_init());
  if (!handle) throw std::runtime_error("cannot create a curl handle");
  return handle;
}

void append(Slist& list, const std::string& line) {
  curl_slist* head = curl_slist_append(list.get(), line.c_str());
  if (head == nullptr) throw std::bad_alloc();
  static_cast<void>(list.release());  // `head` now owns the old nodes too
  list.reset(head);
}

std::string option_name(CURLoption option) {
  const curl_easyoption* known = curl_easy_option_by_id(option);
  return known != nullptr ? std::string("CURLOPT_") + known->name
                          : "curl option " + std::to_string(option);
}

namespace {

// A second owner of `store`, which X509_STORE counts.
StoreRef share_store(X509_STORE* store) {
  if (X509_STORE_up_ref(store) != 1) throw std::bad_alloc();
  return StoreRef(store);
}

void set_share_option(CURLSH* share, CURLSHoption option, const char* name,
                      auto value) {
  const CURLSHcode code = curl_share_setopt(share, option, value);
  if (code != CURLSHE_OK) {
    throw std::runtime_error(std::string("cannot set curl share option ") +
                             name + ": " + curl_share_strerror(code));
  }
}

std::string openssl_error_text() {
  const unsigned long error = ERR_get_error();
  ERR_clear_error();
  if (error == 0) return "unknown OpenSSL error";
  std::array<char, 256> text{};
  ERR_error_string_n(error, text.data(), text.size());
  return text.data();
}

// The curl library, the share of DNS and TLS sessions, the CA store and the
// test overrides. Everything here is shared by all sessions of the process,
// so every member is guarded; cookies and connections never come here.
class ProcessWide {
 public:
  static ProcessWide& instance() {
    static ProcessWide state;
    return state;
  }

  CURLSH* share() const { return _share.get(); }

  Transport transport() {
    const std::lock_guard lock(_mutex);
    Transport result;
    if (_overrides) {
      for (const std::string& entry : _overrides->connect_to) {
        append(result.connect_to, entry);
      }
      if (_overrides->ca_store) {
        result.ca_store = share_store(_overrides->ca_store.get());
        return result;
      }
    }
    if (!_system_store) _system_store = load_system_store();
    result.ca_store = share_store(_system_store.get());
    return result;
  }

  void set_overrides(std::optional<TransportOverrides> overrides) {
    std::optional<Overrides> next;
    if (overrides) {
      next.emplace();
      next->connect_to = std::move(overrides->connect_to);
      // Loaded here, so that a bad file fails where it is named.
      if (!overrides->ca_file.empty()) {
        next->ca_store = load_store(overrides->ca_file.c_str(), nullptr);
      }
    }
    const std::lock_guard lock(_mutex);
    _overrides = std::move(next);
  }

 private:
  struct Overrides {
    std::vector<std::string> connect_to;
    StoreRef ca_store;  // none: the system's
  };

  ProcessWide() {
    const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) {
      throw std::runtime_error(std::string("cannot initialize libcurl: ") +
                               curl_easy_strerror(code));
    }
    _share.reset(curl_share_init());
    if (!_share) throw std::runtime_error("cannot create a curl share");
    CURLSH* share = _share.get();
    set_share_option(share, CURLSHOPT_LOCKFUNC, "CURLSHOPT_LOCKFUNC",
                     &ProcessWide::lock);
    set_share_option(share, CURLSHOPT_UNLOCKFUNC, "CURLSHOPT_UNLOCKFUNC",
                     &ProcessWide::unlock);
    set_share_option(share, CURLSHOPT_USERDATA, "CURLSHOPT_USERDATA",
                     static_cast<void*>(this));
    set_share_option(share, CURLSHOPT_SHARE, "CURLSHOPT_SHARE",
                     CURL_LOCK_DATA_DNS);
    set_share_option(share, CURLSHOPT_SHARE, "CURLSHOPT_SHARE",
                     CURL_LOCK_DATA_SSL_SESSION);
  }

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<ProcessWide*>(user)->_share_locks.at(data).lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<ProcessWide*>(user)->_share_locks.at(data).unlock();
  }

  // The CA certificates curl itself would have loaded for a new handle:
  // its built-in bundle and folder, or OpenSSL's defaults without them.
  static StoreRef load_system_store() {
    const EasyHandle probe = new_easy_handle();
    const char* file = get_info<char*>(probe.get(), CURLINFO_CAINFO,
                                       "the default CA bundle of curl");
    const char* folder = get_info<char*>(probe.get(), CURLINFO_CAPATH,
                                         "the default CA folder of curl");
    return load_store(file, folder);
  }

  static StoreRef load_store(const char* file, const char* folder) {
    StoreRef store(X509_STORE_new());
    if (!store) throw std::bad_alloc();
    const auto fail = [](const char* path) {
      throw std::runtime_error(
          std::string("cannot load CA certificates from ") + path + ": " +
          openssl_error_text());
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

  std::array<std::mutex, CURL_LOCK_DATA_LAST> _share_locks;
  ShareHandle _share;
  std::mutex _mutex;
  StoreRef _system_store;  // loaded on first use
  std::optional<Overrides> _overrides;
};

}  // namespace

CURLSH* process_share() { return ProcessWide::instance().share(); }

Transport current_transport() { return ProcessWide::instance().transport(); }

CURLcode install_ca_store(CURL*, void* ssl_context, void* store) {
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(ssl_context),
                          static_cast<X509_STORE*>(store));
  return CURLE_OK;
}

void set_transport_overrides_for_testing(
    std::optional<TransportOverrides> overrides) {
  ProcessWide::instance().set_overrides(std::move(overrides));
}

}  // namespace sublimo::detail
