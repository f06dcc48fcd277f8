// Parsing the service's JSON: a scan for the nesting depth first, since the
// JSON model copies, compares and prints nested values recursively.
#include "youtube/json.hpp"

namespace sublimo::detail {

namespace {

// Throws nlohmann's parse_error at the first bracket that opens a level
// deeper than MAX_JSON_DEPTH. Brackets inside strings do not count. Text
// that is not JSON may pass or fail here; the parse judges it.
void check_depth(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > MAX_JSON_DEPTH) {
          // Byte positions count from 1, as the parser's own do.
          throw nlohmann::json::parse_error::create(
              101, at + 1,
              "nesting deeper than " + std::to_string(MAX_JSON_DEPTH) +
                  " levels",
              nullptr);
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
}

}  // namespace

nlohmann::json parse_service_json(std::string_view text) {
  check_depth(text);
  return nlohmann::json::parse(text);
}

}  // namespace sublimo::detail
