// The failure to open libcurl at run time (Linux: libcurl.so.4 missing,
// unreadable or without a function the package calls), in a header of its
// own so that the front end can tell it apart without curl's headers.
#pragma once

#include <stdexcept>

namespace sublimo::detail {

// "cannot load libcurl.so.4: libcurl.so.4: cannot open shared object file:
// No such file or directory": the loader's own reason after the library's
// name. Thrown by the first call that needs curl, and again by each later
// one while the library stays missing. Never thrown on Windows, where curl
// is linked in.
class CurlLibraryMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace sublimo::detail
