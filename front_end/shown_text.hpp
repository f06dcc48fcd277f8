// Text from outside (a video's or a playlist's title, a line of the user's
// list, a failure's message) made harmless to show: on a terminal an ESC
// or a C1 CSI starts a sequence that retitles the window or colours what
// follows, and a bidi override reorders the text after it, so that a
// title can pass for another. Every place that shows such text (the
// command line's standard error, both windows' boxes and progress lines)
// passes it through here.
#pragma once

#include <string>
#include <string_view>

#include "front_end/message_box.hpp"

namespace front_end {

enum class LineEnds {
  replaced,  // a title, a list line: one line, whatever it holds
  kept,      // a box's text or a detail: "\n" separates its lines
};

// Whether `code_point` is replaced in shown text: the C0 controls, DEL,
// the C1 controls, the bidi embeddings, overrides and isolates
// (U+202A-U+202E, U+2066-U+2069) and the line and paragraph separators
// (U+2028, U+2029), which break a line as "\n" does. The marks U+200E and
// U+200F stay: a right-to-left title needs them, and they cannot reorder
// a run of text as an override does.
bool is_unshown(char32_t code_point);

// `text` with each code point is_unshown() names replaced by U+FFFD (the
// character ill-formed UTF-8 already becomes, so one sign means "a
// character not shown"; a "?" would pass for a real one), ill-formed
// UTF-8 too. With LineEnds::kept, "\n" stays.
std::string shown_text(std::string_view text,
                       LineEnds line_ends = LineEnds::replaced);

// `box` with its title, summary and detail made shown text (their line
// ends kept); the names it opens stay as they are.
MessageBox shown_box(MessageBox box);

}  // namespace front_end
