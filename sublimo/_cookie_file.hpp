// The reader of Netscape cookie files (as browsers' export tools write
// them): which lines are accepted, which cookies are kept.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "sublimo/_http.hpp"

namespace sublimo::detail {

// The file does not exist.
class CookieFileNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file breaks the format; the text names the file and the line.
class CookieFileFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the cookie file at `path` (UTF-8). Session cookies and cookies
// expired at `now` (seconds since 1970) are skipped. Throws
// CookieFileNotFound, CookieFileFormatError, or std::system_error for other
// failures to open or read (a directory, no permission).
Cookies read_cookie_file(const std::string& path, std::int64_t now);

}  // namespace sublimo::detail
