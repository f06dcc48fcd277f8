// The reader of Netscape cookie files (as browsers' export tools write
// them): which lines are accepted, which cookies are kept.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "http/session.hpp"

namespace sublimo::detail {

// The file does not exist. Text: "cannot open cookie file x.txt: No such
// file or directory".
class CookieFileNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file breaks the format. The text names the file, the line and what is
// wrong, never a cookie's value: "invalid cookie file x.txt, line 3:
// expected 7 tab-separated fields, found 6".
class CookieFileFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The cookies of `text`, the whole content of the cookie file `file_name`
// (which serves only the failure texts). Cookies without an expiry
// (session cookies) and cookies whose expiry is at or before `now` (seconds
// since 1970-01-01 00:00 UTC) are skipped. Throws CookieFileFormatError for
// the first line that breaks the format; no cookie of such a file is used.
//
// What is accepted:
// - Lines end at LF, CR or CR LF. The first line begins with
//   "# Netscape HTTP Cookie File" or "# HTTP Cookie File", in that case.
// - A line that begins with "#HttpOnly_" is a cookie line: the prefix is
//   removed and the cookie marked http_only.
// - A line that is empty or white space only, or whose first character
//   after white space is "#" or "$", is skipped. White space: the Unicode
//   White_Space characters and the separators U+001C to U+001F.
// - Any other line has exactly seven tab-separated fields, taken as they
//   are (not trimmed): domain, domain flag, path, secure flag, expiry, name,
//   value. A flag is true exactly when it reads "TRUE". The domain flag
//   must be true exactly when the domain begins with "."; the domain is
//   stored with ASCII letters in lower case (other letters are kept, since
//   host names reach the session in their ASCII form).
// - The expiry is empty (a session cookie) or a decimal number: an optional
//   "+" or "-", ASCII digits with at most one ".", at least one digit in
//   all ("17", "-1", "1.5", "1.", ".5"). Blanks, exponents, "inf" and "nan"
//   are rejected. The fraction is dropped; values beyond the range of
//   std::int64_t are taken as its largest or smallest value.
// - An empty name makes the value field the name, and the cookie has no
//   value (std::nullopt).
// - A later cookie with the same domain, path and name replaces an earlier
//   one at the earlier one's position.
// - The text is UTF-8: a line with an ill-formed byte sequence breaks the
//   format, comment lines and the header included.
Cookies parse_cookie_text(std::string_view text, std::int64_t now,
                          std::string_view file_name);

// Reads the cookie file at `path` by the rules of parse_cookie_text. Throws
// CookieFileNotFound when nothing exists at `path`, CookieFileFormatError
// when the content breaks the format, and std::system_error with the
// platform's text for any other failure to open or read it: "cannot read
// cookie file /tmp/d: Is a directory". `path` is UTF-8, also on Windows
// (platform/file.hpp); the file is read with std::fread, byte for byte.
Cookies read_cookie_file(const std::string& path, std::int64_t now);

}  // namespace sublimo::detail
