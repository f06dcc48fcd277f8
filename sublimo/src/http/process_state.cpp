// The process-wide state behind every HTTP session: curl initialized once,
// one curl share for DNS and TLS sessions, and the CA certificates loaded on
// first use, so that a new session neither resolves nor loads certificates
// again. The test overrides live here too, since they change that state.
#include "http/process_state.hpp"

#include <array>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "http/transport_overrides.hpp"

namespace sublimo::detail {

namespace {

void set_share_option(CURLSH* share, CURLSHoption option, const char* name,
                      auto value) {
  const CURLSHcode code = curl_library().share_setopt(share, option, value);
  if (code != CURLSHE_OK) {
    throw std::runtime_error(std::string("cannot set curl share option ") +
                             name + ": " + curl_library().share_strerror(code));
  }
}

// The curl library, the share of DNS and TLS sessions, the CA certificates
// and the test overrides. Everything here is shared by all sessions of the
// process, so every member is guarded; cookies and connections never come here.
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
      result.max_answer_size = _overrides->max_answer_size;
      result.low_speed_time = _overrides->low_speed_time;
      result.connect_time = _overrides->connect_time;
      if (_overrides->trust) {
        result.trust = _overrides->trust;
        return result;
      }
    }
    if (!_system_trust) _system_trust = load_system_tls_trust();
    result.trust = _system_trust;
    return result;
  }

  void set_overrides(std::optional<TransportOverrides> overrides) {
    std::optional<Overrides> next;
    if (overrides) {
      next.emplace();
      next->connect_to = std::move(overrides->connect_to);
      next->max_answer_size = overrides->max_answer_size;
      next->low_speed_time = overrides->low_speed_time;
      next->connect_time = overrides->connect_time;
      // Loaded here, so that a bad file fails where it is named.
      if (!overrides->ca_file.empty()) {
        next->trust = load_tls_trust(overrides->ca_file);
      }
    }
    const std::lock_guard lock(_mutex);
    _overrides = std::move(next);
  }

 private:
  struct Overrides {
    std::vector<std::string> connect_to;
    TlsTrustRef trust;  // none: the system's
    std::optional<std::size_t> max_answer_size;
    std::optional<std::chrono::seconds> low_speed_time;
    std::optional<std::chrono::seconds> connect_time;
  };

  ProcessWide() {
    const CURLcode code = curl_library().global_init(CURL_GLOBAL_DEFAULT);
    if (code != CURLE_OK) {
      throw std::runtime_error(std::string("cannot initialize libcurl: ") +
                               curl_library().easy_strerror(code));
    }
    _share.reset(curl_library().share_init());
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

  std::array<std::mutex, CURL_LOCK_DATA_LAST> _share_locks;
  ShareHandle _share;
  std::mutex _mutex;
  TlsTrustRef _system_trust;  // loaded on first use
  std::optional<Overrides> _overrides;
};

}  // namespace

CURLSH* process_share() { return ProcessWide::instance().share(); }

Transport current_transport() { return ProcessWide::instance().transport(); }

void set_transport_overrides_for_testing(
    std::optional<TransportOverrides> overrides) {
  ProcessWide::instance().set_overrides(std::move(overrides));
}

}  // namespace sublimo::detail
