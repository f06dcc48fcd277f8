// libcurl linked into the program (Windows: the static library of
// scripts/build-windows-deps).
#include "platform/curl_library.hpp"

namespace sublimo::detail {

const CurlLibrary& curl_library() {
  static const CurlLibrary table{
      &curl_global_init,    &curl_easy_init,         &curl_easy_cleanup,
      &curl_easy_setopt,    &curl_easy_getinfo,      &curl_easy_perform,
      &curl_easy_strerror,  &curl_easy_option_by_id, &curl_slist_append,
      &curl_slist_free_all, &curl_share_init,        &curl_share_setopt,
      &curl_share_cleanup,  &curl_share_strerror};
  return table;
}

}  // namespace sublimo::detail
