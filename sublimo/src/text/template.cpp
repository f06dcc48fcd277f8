// One-pass filling of brace placeholders.
#include "text/template.hpp"

namespace sublimo::detail {

std::string fill(std::string_view text,
                 std::initializer_list<TemplateValue> values) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('{', pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find_first_of("{}", open + 1);
    if (close == std::string_view::npos) break;
    if (text[close] == '{') {
      // An opening brace without a name: it stays as text, and the search
      // goes on from the next brace. A name never holds a brace.
      out.append(text, pos, close - pos);
      pos = close;
      continue;
    }
    const std::string_view name = text.substr(open + 1, close - open - 1);
    out.append(text, pos, open - pos);
    const TemplateValue* found = nullptr;
    for (const TemplateValue& value : values) {
      if (value.first == name) {
        found = &value;
        break;
      }
    }
    if (found != nullptr) {
      out.append(found->second);
    } else {
      out.append(text, open, close + 1 - open);
    }
    pos = close + 1;
  }
  out.append(text, pos);
  return out;
}

}  // namespace sublimo::detail
