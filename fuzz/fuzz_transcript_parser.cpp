// The timed-text parser on any bytes: it either returns entries with valid
// UTF-8 texts or throws one of its documented failures.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "sublimo_internals.hpp"
#include "text/number.hpp"
#include "textfs/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const sublimo::detail::TranscriptParser remover(false);
  static const sublimo::detail::TranscriptParser keeper(true);
  const std::string_view document(reinterpret_cast<const char*>(data), size);
  for (const auto* parser : {&remover, &keeper}) {
    try {
      for (const auto& entry : parser->parse(document)) {
        if (!textfs::is_valid_utf8(entry.text)) std::abort();
      }
    } catch (const sublimo::detail::XmlError&) {
    } catch (const sublimo::detail::MissingAttributeError&) {
    } catch (const sublimo::detail::NumberFormatError&) {
    }
  }
  return 0;
}
