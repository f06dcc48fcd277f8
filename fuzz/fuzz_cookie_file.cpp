// Fuzz target for the cookie-file reader: any bytes either fail as a format
// error or give cookies that keep the reader's promises.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "http/cookie_file.hpp"
#include "textfs/utf8.hpp"

namespace {

constexpr std::int64_t NOW = 1'700'000'000;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  sublimo::detail::Cookies cookies;
  try {
    cookies = sublimo::detail::parse_cookie_text(text, NOW, "fuzz.txt");
  } catch (const sublimo::detail::CookieFileFormatError& error) {
    check(std::string_view(error.what())
              .starts_with("invalid cookie file fuzz.txt, line "));
    return 0;
  }
  // Only well-formed UTF-8 with a header gets this far.
  check(textfs::is_valid_utf8(text));
  check(text.starts_with("# Netscape HTTP Cookie File") ||
        text.starts_with("# HTTP Cookie File"));
  std::set<std::tuple<std::string, std::string, std::string>> keys;
  for (const sublimo::detail::Cookie& cookie : cookies) {
    check(cookie.expires.has_value() && *cookie.expires > NOW);
    for (const std::string* field :
         {&cookie.domain, &cookie.path, &cookie.name}) {
      check(field->find_first_of("\t\r\n") == std::string::npos);
    }
    if (cookie.value) {
      check(cookie.value->find_first_of("\t\r\n") == std::string::npos);
    }
    check(cookie.domain.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") ==
          std::string::npos);
    check(keys.emplace(cookie.domain, cookie.path, cookie.name).second);
  }
  return 0;
}
