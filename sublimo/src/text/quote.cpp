// Python-style quoting of texts for messages.
#include "text/quote.hpp"

#include "textfs/utf8.hpp"

namespace sublimo::detail {

using textfs::next_code_point;
using textfs::REPLACEMENT_CHARACTER;

std::string quote(std::string_view text) {
  const bool has_single = text.find('\'') != std::string_view::npos;
  const bool has_double = text.find('"') != std::string_view::npos;
  // With both kinds of quote in the text, single quotes are used and the inner single quotes are
  // escaped below.
  const char quote_char = (has_single && !has_double) ? '"' : '\'';
  std::string out(1, quote_char);
  const auto escape_bytes = [&](std::string_view bytes) {
    constexpr char HEX[] = "0123456789abcdef";
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      out += "\\x";
      out += HEX[byte >> 4];
      out += HEX[byte & 0xF];
    }
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t begin = pos;
    const char32_t cp = next_code_point(text, pos);
    const std::string_view bytes = text.substr(begin, pos - begin);
    // A real U+FFFD is copied as it stands; bytes that merely decode to it, not being UTF-8, are
    // written as \x escapes.
    if (cp == REPLACEMENT_CHARACTER && bytes != "\uFFFD") {
      escape_bytes(bytes);
    } else if (cp == static_cast<unsigned char>(quote_char) || cp == '\\') {
      out += '\\';
      out += bytes;
    } else if (cp == '\n') {
      out += "\\n";
    } else if (cp == '\r') {
      out += "\\r";
    } else if (cp == '\t') {
      out += "\\t";
    } else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
      escape_bytes(std::string(1, static_cast<char>(cp)));
    } else {
      out += bytes;
    }
  }
  out += quote_char;
  return out;
}

}  // namespace sublimo::detail
