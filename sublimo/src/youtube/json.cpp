// Parsing the service's JSON: a scan for the nesting depth first, since the
// JSON model copies, compares and prints nested values recursively; the
// same scan finds where a value embedded in a page ends.
#include "youtube/json.hpp"

namespace sublimo::detail {

using nlohmann::json;

namespace {

// JSON's white space.
bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Scans `text` for the nesting of arrays and objects, brackets inside
// strings not counted, and throws nlohmann's parse_error at the first
// bracket that opens a level deeper than MAX_JSON_DEPTH. With
// `first_value_only`, returns the position just past the bracket that
// closes the first level opened; otherwise, or when nothing closes it,
// text.size(). Text that is not JSON may pass or fail here; the parse
// judges it.
std::size_t scan_nesting(std::string_view text, bool first_value_only) {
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
          throw json::parse_error::create(101, at + 1,
                                          "nesting deeper than " +
                                              std::to_string(MAX_JSON_DEPTH) +
                                              " levels",
                                          nullptr);
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        if (depth == 0 && first_value_only) return at + 1;
        break;
      default:
        break;
    }
  }
  return text.size();
}

// Stops nlohmann's SAX reader at the first string member `key` of the
// object it starts with, keeping its value; at anything that shows there is
// none, it stops too.
class MemberFinder final : public json::json_sax_t {
 public:
  explicit MemberFinder(std::string_view key) : _key(key) {}

  std::optional<std::string> found;

  bool null() override { return value(); }
  bool boolean(bool) override { return value(); }
  bool number_integer(number_integer_t) override { return value(); }
  bool number_unsigned(number_unsigned_t) override { return value(); }
  bool number_float(number_float_t, const string_t&) override {
    return value();
  }
  bool binary(binary_t&) override { return value(); }
  bool string(string_t& text) override {
    if (_depth == 1 && _wanted) {
      found = std::move(text);
      return false;
    }
    return value();
  }
  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool key(string_t& name) override {
    _wanted = _depth == 1 && name == _key;
    return true;
  }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&,
                   const json::exception&) override {
    return false;
  }

 private:
  // A value other than a string: at the top level, it is not the member
  // wanted; outside any object, there is no object to read.
  bool value() {
    _wanted = false;
    return _depth > 0;
  }
  bool open(bool is_object) {
    if (_depth == 0 && !is_object) return false;
    _wanted = false;
    return ++_depth <= MAX_JSON_DEPTH;
  }
  // The object read to its end has no such member.
  bool close() { return --_depth > 0; }

  std::string_view _key;
  std::size_t _depth = 0;
  bool _wanted = false;
};

}  // namespace

void check_json_nesting(std::string_view text) { scan_nesting(text, false); }

std::string_view leading_json_value(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && is_white_space(text[start])) ++start;
  if (start == text.size() || (text[start] != '{' && text[start] != '[')) {
    throw json::parse_error::create(101, start + 1,
                                    "expected an object or an array", nullptr);
  }
  text.remove_prefix(start);
  return text.substr(0, scan_nesting(text, true));
}

json parse_service_json(std::string_view text) {
  check_json_nesting(text);
  return json::parse(text);
}

json parse_leading_service_json(std::string_view text) {
  return json::parse(leading_json_value(text));
}

std::optional<std::string> leading_object_string(std::string_view text,
                                                 std::string_view key) {
  MemberFinder finder(key);
  // Not strict: the reader stops at the member, or at the object's end,
  // and never looks at what follows.
  json::sax_parse(text.begin(), text.end(), &finder, json::input_format_t::json,
                  false);
  return std::move(finder.found);
}

}  // namespace sublimo::detail
