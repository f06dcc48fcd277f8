// libcurl's C handles: their owners, and curl calls that throw on failure.
// The HTTP session and the TLS seam both set options through these. An
// internal header: curl.h stays out of the package's public headers.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/curl_library.hpp"

namespace sublimo::detail {

// ---- owners of the C handles ----------------------------------------------

struct EasyCleanup {
  void operator()(CURL* handle) const noexcept {
    curl_library().easy_cleanup(handle);
  }
};
struct ShareCleanup {
  void operator()(CURLSH* share) const noexcept {
    curl_library().share_cleanup(share);
  }
};
struct SlistFree {
  void operator()(curl_slist* list) const noexcept {
    curl_library().slist_free_all(list);
  }
};

using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
using ShareHandle = std::unique_ptr<CURLSH, ShareCleanup>;
using Slist = std::unique_ptr<curl_slist, SlistFree>;

// A new easy handle with curl's defaults; throws std::runtime_error when
// curl cannot make one.
EasyHandle new_easy_handle();

// Appends `line` to `list`, which stays the owner of all its nodes.
void append(Slist& list, const std::string& line);

// ---- checked curl calls ----------------------------------------------------

// "CURLOPT_URL", for failure texts.
std::string option_name(CURLoption option);

// curl_easy_setopt is variadic: only these argument types reach it, so that
// an int or a bool is never read as a long.
template <typename T>
void set_option(CURL* handle, CURLoption option, T value) {
  static_assert(std::is_same_v<T, long> || std::is_pointer_v<T>,
                "curl options take a long or a pointer");
  const CURLcode code = curl_library().easy_setopt(handle, option, value);
  if (code != CURLE_OK) {
    throw std::runtime_error("cannot set " + option_name(option) + ": " +
                             curl_library().easy_strerror(code));
  }
}

// `name` says what is read, for the failure text.
template <typename T>
T get_info(CURL* handle, CURLINFO info, const char* name) {
  T value{};
  const CURLcode code = curl_library().easy_getinfo(handle, info, &value);
  if (code != CURLE_OK) {
    throw std::runtime_error(std::string("cannot read ") + name + ": " +
                             curl_library().easy_strerror(code));
  }
  return value;
}

}  // namespace sublimo::detail
