// Replacing what a terminal or a window must not be handed raw.
#include "front_end/shown_text.hpp"

#include <utility>

#include "textfs/utf8.hpp"

namespace front_end {

bool is_unshown(char32_t code_point) {
  return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F) ||
         (code_point >= 0x202A && code_point <= 0x202E) ||
         (code_point >= 0x2066 && code_point <= 0x2069) ||
         code_point == 0x2028 || code_point == 0x2029;
}

std::string shown_text(std::string_view text, LineEnds line_ends) {
  std::string shown;
  // Only a first guess: each replaced one-byte control grows to the three bytes of U+FFFD, so an
  // ESC alone gives three bytes.
  shown.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t code_point = textfs::next_code_point(text, pos);
    // With LineEnds::kept only "\n" is spared: "a\r\nb" becomes "a", U+FFFD, "\n", "b", so a
    // carriage return cannot overwrite the start of a line.
    if (is_unshown(code_point) &&
        !(code_point == U'\n' && line_ends == LineEnds::kept)) {
      code_point = textfs::REPLACEMENT_CHARACTER;
    }
    textfs::append_utf8(shown, code_point);
  }
  return shown;
}

// The box is taken by value, so the caller's own box keeps its raw texts.
MessageBox shown_box(MessageBox box) {
  box.title = shown_text(box.title, LineEnds::kept);
  box.summary = shown_text(box.summary, LineEnds::kept);
  box.detail = shown_text(box.detail, LineEnds::kept);
  return box;
}

}  // namespace front_end
