// libcurl opened at run time (Linux), when the first session needs it.
#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "platform/curl_library.hpp"

namespace sublimo::detail {

namespace {

// Debian's libcurl4, whatever TLS it was built with; the package's own
// headers are of the same major version.
constexpr const char* CURL_SONAME = "libcurl.so.4";

CurlLibraryMissing load_failure(const std::string& what) {
  const char* reason = dlerror();
  return CurlLibraryMissing("cannot load " + std::string(CURL_SONAME) + ": " +
                            (reason != nullptr ? reason : what));
}

template <typename Function>
void resolve(void* library, Function& function, const char* name) {
  void* address = dlsym(library, name);
  if (address == nullptr) throw load_failure(std::string("no ") + name);
  function = reinterpret_cast<Function>(address);
}

CurlLibrary open_curl() {
  // Never closed: curl keeps threads and handlers of its own until the
  // process ends.
  void* library = dlopen(CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) throw load_failure("not found");
  CurlLibrary table{};
  resolve(library, table.global_init, "curl_global_init");
  resolve(library, table.easy_init, "curl_easy_init");
  resolve(library, table.easy_cleanup, "curl_easy_cleanup");
  resolve(library, table.easy_setopt, "curl_easy_setopt");
  resolve(library, table.easy_getinfo, "curl_easy_getinfo");
  resolve(library, table.easy_perform, "curl_easy_perform");
  resolve(library, table.easy_strerror, "curl_easy_strerror");
  resolve(library, table.easy_option_by_id, "curl_easy_option_by_id");
  resolve(library, table.slist_append, "curl_slist_append");
  resolve(library, table.slist_free_all, "curl_slist_free_all");
  resolve(library, table.share_init, "curl_share_init");
  resolve(library, table.share_setopt, "curl_share_setopt");
  resolve(library, table.share_cleanup, "curl_share_cleanup");
  resolve(library, table.share_strerror, "curl_share_strerror");
  return table;
}

}  // namespace

const CurlLibrary& curl_library() {
  // A static whose initialization throws is initialized again by the next
  // call; once made, it is returned without a lock.
  static const CurlLibrary table = open_curl();
  return table;
}

}  // namespace sublimo::detail
