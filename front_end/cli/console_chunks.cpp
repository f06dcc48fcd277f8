// Cutting console text without splitting a surrogate pair.
#include "front_end/cli/console_chunks.hpp"

#include <algorithm>

namespace front_end::cli {

namespace {

bool is_high_surrogate(wchar_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::size_t chunk_length(std::wstring_view text, std::size_t limit) {
  // Raising a limit below 2 to 2 means stepping back from a split pair still leaves one unit, so
  // the writer's loop always advances.
  std::size_t length = std::min(text.size(), std::max<std::size_t>(limit, 2));
  if (length < text.size() && is_high_surrogate(text[length - 1]) &&
      is_low_surrogate(text[length])) {
    --length;
  }
  return length;
}

}  // namespace front_end::cli
