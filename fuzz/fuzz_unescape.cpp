// Fuzz target for unescape: any valid UTF-8 text decodes to valid UTF-8,
// and text without "&" comes back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sublimo_internals.hpp"
#include "textfs/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using sublimo::detail::unescape;
  using textfs::is_valid_utf8;
  using textfs::to_valid_utf8;

  const std::string text = to_valid_utf8(
      std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string decoded = unescape(text);
  if (!is_valid_utf8(decoded)) std::abort();

  // The same text with every "&" taken out has nothing to decode.
  std::string plain = text;
  std::erase(plain, '&');
  if (unescape(plain) != plain) std::abort();
  return 0;
}
