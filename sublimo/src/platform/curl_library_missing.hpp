// The failure to open libcurl at run time (Linux: libcurl.so.4 missing,
// unreadable or without a function the package calls), under its name in
// the library's internals; a header of its own, without curl's headers.
#pragma once

#include "sublimo/failures.hpp"

namespace sublimo::detail {

// The loader's own reason after the library's name; a public type
// (sublimo/failures.hpp).
using sublimo::CurlLibraryMissing;

}  // namespace sublimo::detail
