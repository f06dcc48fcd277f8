// Charset conversion on Linux: glibc's iconv, which knows every charset name
// a web server is likely to send.
#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>
#include <system_error>
#include <type_traits>

#include "platform/charset.hpp"
#include "textfs/utf8.hpp"

namespace sublimo::detail {

using textfs::to_valid_utf8;

namespace {

constexpr const char* REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

struct IconvClose {
  void operator()(iconv_t converter) const noexcept { iconv_close(converter); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvClose>;

}  // namespace

std::optional<std::string> convert_charset(std::string_view body,
                                           const std::string& charset) {
  const iconv_t opened = iconv_open("UTF-8", charset.c_str());
  if (opened == reinterpret_cast<iconv_t>(-1)) {
    if (errno == EINVAL) return std::nullopt;
    throw std::system_error(errno, std::generic_category(),
                            "cannot convert from charset " + charset);
  }
  const Converter converter(opened);
  std::string out;
  out.reserve(body.size() + body.size() / 2);
  std::array<char, 16384> buffer;
  // iconv's input is not const in its signature but is only read.
  char* in = const_cast<char*>(body.data());
  std::size_t in_left = body.size();
  bool flushed = false;
  while (!flushed) {
    char* out_at = buffer.data();
    std::size_t out_left = buffer.size();
    const bool flushing = in_left == 0;
    const std::size_t result =
        flushing ? iconv(converter.get(), nullptr, nullptr, &out_at, &out_left)
                 : iconv(converter.get(), &in, &in_left, &out_at, &out_left);
    const int error = errno;
    out.append(buffer.data(), static_cast<std::size_t>(out_at - buffer.data()));
    if (result != static_cast<std::size_t>(-1)) {
      flushed = flushing;
      continue;
    }
    if (error == E2BIG) continue;
    if (error == EILSEQ && !flushing) {
      out += REPLACEMENT;
      ++in;
      --in_left;
    } else if (error == EINVAL && !flushing) {
      out += REPLACEMENT;  // a sequence cut off by the end of the body
      in_left = 0;
    } else {
      throw std::system_error(error, std::generic_category(),
                              "cannot convert from charset " + charset);
    }
  }
  return to_valid_utf8(out);
}

}  // namespace sublimo::detail
