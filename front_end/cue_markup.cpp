// Tags in cue texts: kept, balanced and escaped for WebVTT, or dropped.
#include "front_end/cue_markup.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "textfs/ascii.hpp"

namespace front_end {

namespace {

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_ascii_alphanumeric(char c) {
  return is_ascii_letter(c) || (c >= '0' && c <= '9');
}

// A tag at `pos` of a text: "<", an optional "/", a letter, anything up
// to the first ">".
struct Tag {
  std::size_t size;  // its bytes, "<" to ">"
  bool closing;      // "</..."
  std::string name;  // the letters and digits after "<" or "</", lower case
};

// Finds the tags of a text from its start to its end, looking for each
// ">" once, so that a long text full of "<" takes linear time.
class TagReader {
 public:
  explicit TagReader(std::string_view text)
      : _text(text), _close(text.find('>')) {}

  std::optional<Tag> at(std::size_t start) {
    if (_text[start] != '<') return std::nullopt;
    std::size_t pos = start + 1;
    const bool closing = pos < _text.size() && _text[pos] == '/';
    if (closing) ++pos;
    if (pos >= _text.size() || !is_ascii_letter(_text[pos])) {
      return std::nullopt;
    }
    if (_close != std::string_view::npos && _close < pos) {
      _close = _text.find('>', pos);
    }
    if (_close == std::string_view::npos) return std::nullopt;
    std::string name;
    while (pos < _close && is_ascii_alphanumeric(_text[pos])) {
      name += textfs::ascii_lower(_text[pos++]);
    }
    return Tag{_close + 1 - start, closing, std::move(name)};
  }

 private:
  std::string_view _text;
  std::size_t _close;  // the first ">" not before the last tag looked at
};

// The tags WebVTT shares with the captions' formatting, written as they are.
bool is_kept(const std::string& name) {
  return name == "i" || name == "b" || name == "u";
}

}  // namespace

std::string vtt_cue_markup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::vector<std::string> open;
  TagReader tags(text);
  for (std::size_t pos = 0; pos < text.size();) {
    if (const std::optional<Tag> tag = tags.at(pos)) {
      pos += tag->size;
      if (!is_kept(tag->name)) continue;
      if (!tag->closing) {
        out += "<" + tag->name + ">";
        open.push_back(tag->name);
        continue;
      }
      // Closing a tag closes those opened inside it, so that the tags
      // nest as WebVTT requires.
      const auto found = std::find(open.rbegin(), open.rend(), tag->name);
      if (found == open.rend()) continue;
      const std::size_t keep = open.size() - 1 - (found - open.rbegin());
      while (open.size() > keep) {
        out += "</" + open.back() + ">";
        open.pop_back();
      }
      continue;
    }
    switch (text[pos]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += text[pos];
    }
    ++pos;
  }
  while (!open.empty()) {
    out += "</" + open.back() + ">";
    open.pop_back();
  }
  return out;
}

std::string without_markup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  TagReader tags(text);
  for (std::size_t pos = 0; pos < text.size();) {
    if (const std::optional<Tag> tag = tags.at(pos)) {
      pos += tag->size;
    } else {
      out += text[pos++];
    }
  }
  return out;
}

}  // namespace front_end
