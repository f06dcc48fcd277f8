// The markup of a cue's text as WebVTT takes it, and a text with no
// markup at all: the caption texts may hold HTML-like tags (<i>, <font
// color="...">) when formatting is kept, and stray "<", ">" and "&".
#pragma once

#include <string>
#include <string_view>

namespace front_end {

// `text` (valid UTF-8) as WebVTT cue text: "&", "<" and ">" escaped
// ("&amp;", "&lt;", "&gt;"); <i>, <b>, <u> and their closing tags kept in
// lower case without attributes, balanced (a closing tag without its
// opening one left out, inner ones closed with it, and what is left open
// closed at the end); any other tag ("<", an optional "/", a letter,
// anything up to ">") left out, its text kept. A "<" that starts no tag is
// text. The result holds "<" only in kept tags, "&" only in the three
// escapes, and white space only where `text` had it.
std::string vtt_cue_markup(std::string_view text);

// `text` with every tag (as above) left out; the rest as it was.
std::string without_markup(std::string_view text);

}  // namespace front_end
