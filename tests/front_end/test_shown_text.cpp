// Text from outside as the terminal and the windows are handed it: the
// controls, DEL and the bidi overrides and isolates replaced, everything
// else byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front_end/shown_text.hpp"

namespace {

using front_end::LineEnds;
using front_end::shown_text;

// Each replaced code point becomes this one three-byte sequence, whatever its own length: the
// two-byte U+0080 and the three-byte U+202A each turn into a single R.
const std::string R = "\xEF\xBF\xBD";  // U+FFFD

TEST(ShownText, ReplacesWhatATerminalOrAWindowWouldActOn) {
  // One call of shown_text per case: text goes in with the chosen LineEnds, and shown is the exact
  // string expected back.
  struct Case {
    const char* name;
    std::string text;
    LineEnds line_ends;
    std::string shown;
  };
  // The control case is built with an explicit length of 8 because its literal holds a NUL, which
  // would end a plain C string after "a". In the case with LineEnds::kept, each LF stays while the
  // CR before one and the trailing ESC still become R.
  const std::vector<Case> cases = {
      {"plain Czech and an emoji stay", "Přednáška 3 – Úvod 🎓",
       LineEnds::replaced, "Přednáška 3 – Úvod 🎓"},
      {"an OSC that retitles the terminal, then a colour",
       "\x1b]0;PWNED\x07\x1b[31mRED", LineEnds::replaced,
       R + "]0;PWNED" + R + R + "[31mRED"},
      {"every C0 control, DEL",
       std::string("a\x00\x01\t\r\x1f\x7f"
                   "b",
                   8),
       LineEnds::replaced, "a" + R + R + R + R + R + R + "b"},
      {"the C1 controls as characters (U+0080, CSI U+009B, U+009F)",
       "\xC2\x80x\xC2\x9B"
       "31m\xC2\x9F",
       LineEnds::replaced, R + "x" + R + "31m" + R},
      {"a lone C1 byte is ill-formed UTF-8",
       "a\x9B"
       "31m",
       LineEnds::replaced, "a" + R + "31m"},
      {"U+00A0 and U+00A9 after the C1 range stay", "\xC2\xA0\xC2\xA9",
       LineEnds::replaced, "\xC2\xA0\xC2\xA9"},
      {"the bidi embeddings and overrides U+202A-U+202E",
       "\xE2\x80\xAA"
       "a\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\xE2\x80\xAE"
       "txt.exe",
       LineEnds::replaced, R + "a" + R + R + R + R + "txt.exe"},
      {"the isolates U+2066-U+2069, not U+2064 before them",
       "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9\xE2\x81\xA4",
       LineEnds::replaced, R + R + R + R + "\xE2\x81\xA4"},
      {"the marks U+200E, U+200F and a zero-width joiner stay",
       "\xE2\x80\x8E\xE2\x80\x8F\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB",
       LineEnds::replaced,
       "\xE2\x80\x8E\xE2\x80\x8F\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"},
      {"the line and paragraph separators",
       "a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       LineEnds::replaced, "a" + R + "b" + R},
      {"a line end in a title", "a\nb", LineEnds::replaced, "a" + R + "b"},
      {"line ends kept in a box's text, CR not", "a\nb\r\n\x1b", LineEnds::kept,
       "a\nb" + R + "\n" + R},
      {"empty", "", LineEnds::replaced, ""},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE adds the case's name to any failure reported inside the loop, so a mismatch
    // names its case.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shown_text(c.text, c.line_ends), c.shown);
  }
}

TEST(ShownText, ABoxKeepsItsLinesAndTheNamesItOpens) {
  // The fields are given in the aggregate's order: kind, title, summary, detail, written_file,
  // written_folder, as the checks below read them.
  const front_end::MessageBox box{front_end::BoxKind::error,
                                  "Kurz\x1b[2J",
                                  "Uloženo 1 z 2 titulků.\nVideo \xE2\x80\xAE"
                                  "abc",
                                  "2 Titul\x07: nelze přehrát\n3 x",
                                  "a\x01.srt",
                                  "b\x01"};
  // shown_box is expected to clean the title, summary and detail, and to copy written_file,
  // written_folder and kind unchanged, the control byte in the names included.
  const front_end::MessageBox shown = front_end::shown_box(box);
  EXPECT_EQ(shown.title, "Kurz" + R + "[2J");
  // Summary and detail keep their LF line ends, while the ESC, BEL and U+202E override in them
  // become R.
  EXPECT_EQ(shown.summary, "Uloženo 1 z 2 titulků.\nVideo " + R + "abc");
  EXPECT_EQ(shown.detail, "2 Titul" + R + ": nelze přehrát\n3 x");
  EXPECT_EQ(shown.written_file, box.written_file);
  EXPECT_EQ(shown.written_folder, box.written_folder);
  EXPECT_EQ(shown.kind, box.kind);
}

}  // namespace
