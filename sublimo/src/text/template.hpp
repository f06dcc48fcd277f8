// Filling of message templates: texts that name placeholders in braces,
// such as "{video_id}": the watch address and the failure messages.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace sublimo::detail {

// One placeholder name (without braces) and the text that replaces it.
using TemplateValue = std::pair<std::string_view, std::string_view>;

// Replaces every "{name}" of `text` whose name is among `values` by that
// value, in one pass from left to right. Inserted text is never searched
// again, so braces inside a value stay as they are. Braces that do not
// enclose a given name are copied unchanged; filling never fails.
std::string fill(std::string_view text,
                 std::initializer_list<TemplateValue> values);

}  // namespace sublimo::detail
