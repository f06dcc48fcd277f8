// Checks of the JSON model that its own accessors leave out: valid JSON of
// another kind where an object or an array is needed fails like the
// model's own type checks, so that such a failure passes up like theirs.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace sublimo::detail {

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
