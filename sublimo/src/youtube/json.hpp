// JSON read from the video service: parsed with a bound on nesting, and
// checked where the model's own accessors check nothing (valid JSON of
// another kind where an object or an array is needed fails like the
// model's own type checks, so that such a failure passes up like theirs).
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace sublimo::detail {

// The deepest nesting of arrays and objects read from the service. What
// YouTube writes stays far below it; copying, comparing or printing a value
// recurses once per level, and a worker thread's stack (2 MiB for
// titulky.exe) must hold that for any answer.
inline constexpr std::size_t MAX_JSON_DEPTH = 256;

// Exactly one JSON value from `text`, white space around it only, as
// nlohmann::json::parse reads it; nesting deeper than MAX_JSON_DEPTH is
// refused before any value is built, with the JSON reader's parse_error
// ("... parse error at byte 257: nesting deeper than 256 levels").
nlohmann::json parse_service_json(std::string_view text);

// The one JSON object or array that starts `text` (white space before it
// skipped), parsed as parse_service_json parses it; whatever follows its
// closing bracket is ignored. For JSON embedded in a page, where a script's
// text goes on after the value. An unclosed value, or text that starts with
// anything else, fails with the JSON reader's parse_error.
nlohmann::json parse_leading_service_json(std::string_view text);

// What the two above check before parsing: the nesting of `text`
// (throwing their parse_error when it is too deep)...
void check_json_nesting(std::string_view text);
// ...and the text of the object or array that starts `text`, white space
// before it left out (throwing when none starts it, or it nests too deep).
std::string_view leading_json_value(std::string_view text);

// The string member `key` of the object that starts `text` (white space
// before it skipped), read only as far as that member, so that nothing
// after it matters. None when the text starts with no object, the object
// has no string member of that name at its top level, or it breaks off or
// nests deeper than MAX_JSON_DEPTH before it. The first such member counts.
std::optional<std::string> leading_object_string(std::string_view text,
                                                 std::string_view key);

inline const nlohmann::json& require_object(const nlohmann::json& value) {
  if (!value.is_object()) {
    throw nlohmann::json::type_error::create(
        302, std::string("type must be object, but is ") + value.type_name(),
        &value);
  }
  return value;
}

// The array under `key`; anything else there (null included) is the JSON
// model's own type failure, a missing key its lookup failure.
inline const nlohmann::json& array_member(const nlohmann::json& object,
                                          const char* key) {
  const nlohmann::json& value = object.at(key);
  if (!value.is_array()) {
    throw nlohmann::json::type_error::create(
        302, std::string("type must be array, but is ") + value.type_name(),
        &value);
  }
  return value;
}

}  // namespace sublimo::detail
