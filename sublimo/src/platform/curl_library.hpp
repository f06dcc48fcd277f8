// libcurl's functions, reached through one table. On Linux the shared
// library is opened by the first call that needs it, so that a program
// starts without loading it and the thirty-odd libraries it brings (TLS,
// LDAP, SSH, Kerberos, ...): a window that has not fetched anything yet
// appears as fast as one that never links curl. On Windows curl is linked
// in, and the table points at it.
#pragma once

#include <curl/curl.h>

#include "platform/curl_library_missing.hpp"

namespace sublimo::detail {

// The functions the package calls, by their curl names without "curl_".
struct CurlLibrary {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_perform) easy_perform;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_easy_option_by_id) easy_option_by_id;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
  decltype(&curl_share_init) share_init;
  decltype(&curl_share_setopt) share_setopt;
  decltype(&curl_share_cleanup) share_cleanup;
  decltype(&curl_share_strerror) share_strerror;
};

// The table. The first call opens the library (Linux: "libcurl.so.4");
// it throws CurlLibraryMissing ("cannot load libcurl.so.4: ...") when the
// library or one of its functions is missing, and tries again next time.
// Later calls return at once, without throwing.
const CurlLibrary& curl_library();

}  // namespace sublimo::detail
