// Reading an HTTP response as it arrives: what its header lines say, its
// reason phrase, and its body as UTF-8 text by the charset of its
// Content-Type. Plain text in, text out: no curl here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sublimo::detail {

// What the header lines of the response being received say, as far as
// receiving it needs. Each response of a redirect chain starts again with
// its status line.
struct ResponseHead {
  std::string status_line;         // "HTTP/1.1 200 OK", without line end
  std::size_t content_length = 0;  // 0: not given, or not a number
  bool encoded = false;            // a Content-Encoding other than identity

  // Takes one header line, line end included, as curl passes it.
  void read(std::string_view line);
};

// The standard phrase of `status` ("Not Found"); empty for an unknown one.
std::string standard_reason(long status);

// The reason phrase of a status line ("HTTP/1.1 404 Not Found"), as text:
// UTF-8 when it is valid UTF-8, else Latin-1 as HTTP/1.1 once defined it;
// control characters are dropped. Empty when the line has none.
std::string reason_of(std::string_view status_line);

// The charset parameter of a Content-Type value, without quotes; empty when
// there is none.
std::string charset_of(std::string_view content_type);

// The body as valid UTF-8 text, by the charset of the Content-Type: UTF-8
// when it names none or one that the platform's converter
// (platform/charset.hpp) does not know; bytes the charset cannot read become
// U+FFFD. Throws std::system_error when the converter fails for another reason
// than the text ("cannot convert from charset X: ...").
std::string decode_body(std::string&& body, std::string_view content_type);

}  // namespace sublimo::detail
