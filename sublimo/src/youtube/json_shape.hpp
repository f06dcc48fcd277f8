// JSON read from the video service keeping only the parts a reader looks
// at: a shape names the members and elements worth keeping, and everything
// else is passed over as it is read, never built. A page of millions of
// values the reader never looks at then costs the reading time, not
// memory in proportion to the values.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

namespace sublimo::detail {

struct JsonShape;

// A member kept, and the shape of its value.
struct JsonField {
  std::string_view name;
  const JsonShape* shape;
};

// What a value at one place is kept as. A value dropped is as if it were
// not there: an object's member of that name is removed (an earlier one
// too, as a later member replaces an earlier one of the same name).
struct JsonShape {
  enum class Keep {
    // Kept whatever it is (its type may decide a failure): scalars as they
    // are, objects and arrays with what their fields and elements keep.
    always,
    // Kept only as an object or array that keeps something: a place the
    // reader passes over when it holds nothing of use.
    when_filled,
    // An object or array given to `finish` once read, which may rewrite
    // it and tells whether to keep it; scalars are dropped.
    by_finish,
  };
  // How an array's elements follow one another.
  enum class Sequence {
    all,
    // The reader stops at the first element that is not an object (it
    // fails there): that one is kept, an array emptied, and none after it.
    up_to_non_object,
    // As up_to_non_object, and neighbouring runs of text ({"text": …}) are
    // joined into one, as the reader joins them; a run that does not read
    // ends the array as a non-object does.
    text_runs,
    // Only the first element kept counts: the rest are passed over.
    first_kept,
  };

  Keep keep = Keep::always;
  // The members kept; others take `other_fields` or are dropped.
  std::span<const JsonField> fields = {};
  const JsonShape* other_fields = nullptr;
  // The shape of an array's elements; none: they are dropped.
  const JsonShape* elements = nullptr;
  Sequence sequence = Sequence::all;
  // Keep::by_finish only: `value` read (its members and elements as their
  // shapes keep them), `name` its member name ("" for an element).
  bool (*finish)(nlohmann::json& value, std::string_view name) = nullptr;
  // Keep::by_finish only: whether scalars are kept.
  bool keeps_scalars = false;
};

// The value of `text` (exactly one JSON value, white space around it), as
// parse_service_json reads it (the same failures, the same nesting bound)
// but keeping only what `shape` keeps.
nlohmann::json parse_service_json(std::string_view text,
                                  const JsonShape& shape);

// The object or array that starts `text`, as parse_leading_service_json
// reads it, keeping only what `shape` keeps.
nlohmann::json parse_leading_service_json(std::string_view text,
                                          const JsonShape& shape);

}  // namespace sublimo::detail
