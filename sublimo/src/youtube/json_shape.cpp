// The shaped reading: nlohmann's SAX events build only what the shape keeps.
// A value passed over is counted through (its brackets only), so its
// contents are never built; a value is placed in its parent once whole, so
// that a value dropped at its end is never searched for there.
#include "youtube/json_shape.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "youtube/json.hpp"

namespace sublimo::detail {

using nlohmann::json;

namespace {

using Keep = JsonShape::Keep;
using Sequence = JsonShape::Sequence;

// Kept as an empty object or array, or a scalar as it is: where only the
// type counts.
constexpr JsonShape TYPE_ONLY{};

class ShapedBuilder {
 public:
  explicit ShapedBuilder(const JsonShape& root) : _root(root) {}

  json result;

  bool null() { return scalar(json(nullptr)); }
  bool boolean(bool value) { return scalar(json(value)); }
  bool number_integer(json::number_integer_t value) {
    return scalar(json(value));
  }
  bool number_unsigned(json::number_unsigned_t value) {
    return scalar(json(value));
  }
  bool number_float(json::number_float_t value, const std::string&) {
    return scalar(json(value));
  }
  bool string(std::string& value) { return scalar(json(std::move(value))); }
  bool binary(json::binary_t& value) { return scalar(json(std::move(value))); }
  bool start_object(std::size_t) { return open(json::value_t::object); }
  bool start_array(std::size_t) { return open(json::value_t::array); }
  bool key(std::string& name) {
    if (_passed_over > 0) return true;
    Frame& frame = _frames.back();
    frame.next_shape = frame.shape->other_fields;
    for (const JsonField& field : frame.shape->fields) {
      if (field.name == name) frame.next_shape = field.shape;
    }
    frame.next_name = std::move(name);
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  // The reader's own failure, of its own type, as json::parse throws it.
  template <typename Failure>
  bool parse_error(std::size_t, const std::string&, const Failure& failure) {
    throw failure;
  }

 private:
  struct Frame {
    json value;
    const JsonShape* shape;
    std::string name;  // its member name in its parent; "" for an element
    std::string next_name;
    const JsonShape* next_shape = nullptr;
    bool ended = false;  // an array whose further elements do not count
  };

  // The shape of the value about to be read; none when it is passed over.
  const JsonShape* next_shape() const {
    if (_frames.empty()) return &_root;
    const Frame& parent = _frames.back();
    if (parent.value.is_object()) return parent.next_shape;
    return parent.ended ? nullptr : parent.shape->elements;
  }

  // Whether the parent is an array that stops at a non-object element.
  bool stops_at_non_object() const {
    if (_frames.empty() || !_frames.back().value.is_array()) return false;
    const Sequence sequence = _frames.back().shape->sequence;
    return sequence == Sequence::up_to_non_object ||
           sequence == Sequence::text_runs;
  }

  bool scalar(json value) {
    if (_passed_over > 0) return true;
    const JsonShape* shape = next_shape();
    const bool kept =
        shape != nullptr &&
        (stops_at_non_object() || shape->keep == Keep::always ||
         (shape->keep == Keep::by_finish && shape->keeps_scalars));
    place(std::move(value), kept);
    return true;
  }

  bool open(json::value_t type) {
    if (_passed_over > 0) {
      ++_passed_over;
      return true;
    }
    const JsonShape* shape = next_shape();
    if (shape == nullptr) {
      place(json(), false);
      ++_passed_over;
      return true;
    }
    if (type == json::value_t::array && stops_at_non_object()) {
      shape = &TYPE_ONLY;
    }
    std::string name;
    if (!_frames.empty() && _frames.back().value.is_object()) {
      name = std::move(_frames.back().next_name);
    }
    _frames.push_back({json(type), shape, std::move(name), {}, nullptr});
    return true;
  }

  bool close() {
    if (_passed_over > 0) {
      --_passed_over;
      return true;
    }
    Frame frame = std::move(_frames.back());
    _frames.pop_back();
    bool kept = true;
    switch (frame.shape->keep) {
      case Keep::always:
        break;
      case Keep::when_filled:
        kept = !frame.value.empty();
        break;
      case Keep::by_finish:
        kept = frame.shape->finish(frame.value, frame.name);
        break;
    }
    if (!_frames.empty() && _frames.back().value.is_object()) {
      _frames.back().next_name = std::move(frame.name);
    }
    place(std::move(frame.value), kept);
    return true;
  }

  // Puts a whole value in its parent, or drops it.
  void place(json value, bool kept) {
    if (_frames.empty()) {
      result = std::move(value);
      return;
    }
    Frame& parent = _frames.back();
    if (parent.value.is_object()) {
      if (kept) {
        parent.value[parent.next_name] = std::move(value);
      } else {
        parent.value.erase(parent.next_name);
      }
      return;
    }
    if (!kept) return;
    switch (parent.shape->sequence) {
      case Sequence::all:
        parent.value.push_back(std::move(value));
        break;
      case Sequence::up_to_non_object:
        parent.ended = !value.is_object();
        parent.value.push_back(std::move(value));
        break;
      case Sequence::text_runs:
        add_run(parent, std::move(value));
        break;
      case Sequence::first_kept:
        parent.value.push_back(std::move(value));
        parent.ended = true;
        break;
    }
  }

  // A run that reads is joined to the one before (every one kept before a
  // run that does not read reads); one that does not read ends the runs.
  static void add_run(Frame& runs, json run) {
    const auto text = run.is_object() ? run.find("text") : run.end();
    if (!run.is_object() || text == run.end() || !text->is_string()) {
      runs.value.push_back(std::move(run));
      runs.ended = true;
    } else if (runs.value.empty()) {
      runs.value.push_back(std::move(run));
    } else {
      runs.value.back()["text"].get_ref<std::string&>() +=
          text->get_ref<const std::string&>();
    }
  }

  const JsonShape& _root;
  std::vector<Frame> _frames;
  std::size_t _passed_over = 0;  // levels open inside a value passed over
};

json parse_shaped(std::string_view text, const JsonShape& shape) {
  ShapedBuilder builder(shape);
  json::sax_parse(text.begin(), text.end(), &builder);
  return std::move(builder.result);
}

}  // namespace

json parse_service_json(std::string_view text, const JsonShape& shape) {
  check_json_nesting(text);
  return parse_shaped(text, shape);
}

json parse_leading_service_json(std::string_view text, const JsonShape& shape) {
  return parse_shaped(leading_json_value(text), shape);
}

}  // namespace sublimo::detail
