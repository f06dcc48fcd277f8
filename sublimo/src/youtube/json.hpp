// JSON read from the video service: parsed with a bound on nesting, and
// checked where the model's own accessors check nothing (valid JSON of
// another kind where an object or an array is needed fails like the
// model's own type checks, so that such a failure passes up like theirs).
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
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
