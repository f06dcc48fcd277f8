// Markup removal, both settings, on any text made valid UTF-8: it must never
// fail, and what it returns stays valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sublimo_internals.hpp"
#include "textfs/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const sublimo::detail::TranscriptParser remover(false);
  static const sublimo::detail::TranscriptParser keeper(true);
  const std::string text = textfs::to_valid_utf8(
      std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto* parser : {&remover, &keeper}) {
    const std::string result = parser->remove_markup(text);
    if (result.size() > text.size() || !textfs::is_valid_utf8(result)) {
      std::abort();
    }
  }
  return 0;
}
