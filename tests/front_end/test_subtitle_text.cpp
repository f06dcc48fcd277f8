// Tests of composing subtitle files: the same cues as SRT, WebVTT and
// text, WebVTT's markup of cue texts, and the times that cannot be
// written. The files themselves are tested with the writer.
#include "front_end/subtitle_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "front_end/cue_markup.hpp"

namespace {

using front_end::format_subtitles;
using front_end::SubtitleFormat;
using sublimo::TranscriptEntry;

// One transcript and the exact text expected from it in each of the three formats; an empty string
// means the format writes nothing at all.
struct FormatsCase {
  const char* name;
  std::vector<TranscriptEntry> entries;
  std::string srt;
  std::string vtt;
  std::string txt;
};

// Each case is checked in all three formats. EXPECT_EQ does not stop the loop, so a mismatch in
// one format still lets the others and the later cases run. In the first case the second cue
// starts at 2.5 and lasts 3.0, so it ends at 5.5. Because it starts before the first cue's end at
// 4.0, both SRT and WebVTT write its start as 4.001.
TEST(FormatSubtitles, TheSameCuesInTheThreeFormats) {
  const FormatsCase cases[] = {
      {"wrapped, moved and empty cues",
       {
           {"Dobrý den, vítejte u dalšího dílu.", 0.0, 4.0},
           {"Dnes si ukážeme, jak z videa získat titulky a uložit je do "
            "souboru.",
            2.5, 3.0},
           {" \t\n ", 5.5, 2.3},
           {"Začínáme.", 6.0, 1.25},
       },
       "1\n00:00:00,000 --> 00:00:04,000\nDobrý den, vítejte u dalšího "
       "dílu.\n\n"
       "2\n00:00:04,001 --> 00:00:05,500\nDnes si ukážeme, jak z videa "
       "získat\ntitulky a uložit je do souboru.\n\n"
       "3\n00:00:05,500 --> 00:00:07,799\n\n\n"
       "4\n00:00:07,801 --> 00:00:07,250\nZačínáme.\n\n",
       // The empty cue ends at once; the last one, whose end SRT puts
       // before its start, ends 1 ms after it.
       "WEBVTT\n\n"
       "00:00:00.000 --> 00:00:04.000\nDobrý den, vítejte u dalšího dílu.\n\n"
       "00:00:04.001 --> 00:00:05.500\nDnes si ukážeme, jak z videa "
       "získat\ntitulky a uložit je do souboru.\n\n"
       "00:00:05.500 --> 00:00:07.799\n\n"
       "00:00:07.801 --> 00:00:07.802\nZačínáme.\n\n",
       "Dobrý den, vítejte u dalšího dílu.\n"
       "Dnes si ukážeme, jak z videa získat titulky a uložit je do souboru.\n"
       "Začínáme.\n"},
      {"markup, escapes and a text holding -->",
       {
           {"<i>Tom & Jerry</i> a<b", 1, 2},
           {"<B>bold <u>under</b> rest</u> </i>x <font "
            "color=\"red\">red</font>",
            3, 2},
           {"a --> b", 5, 1},
           {"<i>open only", 9.5, 0.5},
       },
       // SRT keeps the texts as they came, tags and all.
       "1\n00:00:01,000 --> 00:00:03,000\n<i>Tom & Jerry</i> a<b\n\n"
       "2\n00:00:03,000 --> 00:00:05,000\n<B>bold <u>under</b> rest</u> "
       "</i>x <font\ncolor=\"red\">red</font>\n\n"
       "3\n00:00:05,000 --> 00:00:06,000\na --> b\n\n"
       "4\n00:00:09,500 --> 00:00:10,000\n<i>open only\n\n",
       "WEBVTT\n\n"
       "00:00:01.000 --> 00:00:03.000\n<i>Tom &amp; Jerry</i> a&lt;b\n\n"
       "00:00:03.000 --> 00:00:05.000\n<b>bold <u>under</u></b> rest x "
       "red\n\n"
       "00:00:05.000 --> 00:00:06.000\na --&gt; b\n\n"
       "00:00:09.500 --> 00:00:10.000\n<i>open only</i>\n\n",
       // A pause of 3.5 s before the last cue.
       "Tom & Jerry a<b\nbold under rest x red\na --> b\n\nopen only\n"},
      {"starts out of order, equal starts, ends within a millisecond",
       {
           {"A", 10, 1},
           {"B", 5, 0.5},  // moved after A's end, its own end before it
           {"C", 7, 1},    // after B's end, so not moved: before A
           {"D", 20, 0},
           {"E", 20, 1},
           {"F", 30.0001, 0.0005},
       },
       // SRT keeps its order and its times (11.001 is cut to 11,000).
       "1\n00:00:10,000 --> 00:00:11,000\nA\n\n"
       "2\n00:00:11,000 --> 00:00:05,500\nB\n\n"
       "3\n00:00:07,000 --> 00:00:08,000\nC\n\n"
       "4\n00:00:20,000 --> 00:00:20,000\nD\n\n"
       "5\n00:00:20,000 --> 00:00:21,000\nE\n\n"
       "6\n00:00:30,000 --> 00:00:30,000\nF\n\n",
       "WEBVTT\n\n"
       "00:00:07.000 --> 00:00:08.000\nC\n\n"
       "00:00:10.000 --> 00:00:11.000\nA\n\n"
       "00:00:11.000 --> 00:00:11.001\nB\n\n"
       "00:00:20.000 --> 00:00:20.001\nD\n\n"
       "00:00:20.000 --> 00:00:21.000\nE\n\n"
       "00:00:30.000 --> 00:00:30.001\nF\n\n",
       // In the transcript's order; pauses of 12 s and 9 s.
       "A\nB\nC\n\nD\nE\n\nF\n"},
      {"repeated and empty cues, a pause of exactly 3 s",
       {
           {"Ahoj", 0, 1},
           {"Ahoj", 1, 1},
           {"A  ještě\njednou", 2, 1},
           {"", 3, 1},
           {"<b>Po pauze</b>", 7, 1},
           {"Po pauze", 8.5, 1},
           {"Konec", 12.4, 1},  // 2.9 s after
       },
       "1\n00:00:00,000 --> 00:00:01,000\nAhoj\n\n"
       "2\n00:00:01,000 --> 00:00:02,000\nAhoj\n\n"
       "3\n00:00:02,000 --> 00:00:03,000\nA ještě jednou\n\n"
       "4\n00:00:03,000 --> 00:00:04,000\n\n\n"
       "5\n00:00:07,000 --> 00:00:08,000\n<b>Po pauze</b>\n\n"
       "6\n00:00:08,500 --> 00:00:09,500\nPo pauze\n\n"
       "7\n00:00:12,400 --> 00:00:13,400\nKonec\n\n",
       "WEBVTT\n\n"
       "00:00:00.000 --> 00:00:01.000\nAhoj\n\n"
       "00:00:01.000 --> 00:00:02.000\nAhoj\n\n"
       "00:00:02.000 --> 00:00:03.000\nA ještě jednou\n\n"
       "00:00:03.000 --> 00:00:04.000\n\n"
       "00:00:07.000 --> 00:00:08.000\n<b>Po pauze</b>\n\n"
       "00:00:08.500 --> 00:00:09.500\nPo pauze\n\n"
       "00:00:12.400 --> 00:00:13.400\nKonec\n\n",
       "Ahoj\nA ještě jednou\n\nPo pauze\nKonec\n"},
      {"no cues", {}, "", "WEBVTT\n\n", ""},
      {"hours past 99, three lines folded into two",
       {{"jedna dva tři čtyři pět šest sedm osm devět deset jedenáct "
         "dvanáct třináct čtrnáct patnáct šestnáct sedmnáct osmnáct",
         360000, 1.5}},
       "1\n100:00:00,000 --> 100:00:01,500\njedna dva tři čtyři pět šest "
       "sedm osm\ndevět deset jedenáct dvanáct třináct čtrnáct patnáct "
       "šestnáct sedmnáct osmnáct\n\n",
       "WEBVTT\n\n100:00:00.000 --> 100:00:01.500\njedna dva tři čtyři pět "
       "šest sedm osm\ndevět deset jedenáct dvanáct třináct čtrnáct patnáct "
       "šestnáct sedmnáct osmnáct\n\n",
       "jedna dva tři čtyři pět šest sedm osm devět deset jedenáct dvanáct "
       "třináct čtrnáct patnáct šestnáct sedmnáct osmnáct\n"},
  };
  // SCOPED_TRACE adds the case name to every failure reported inside this iteration, so a failure
  // points to the row that caused it.
  for (const FormatsCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_subtitles(c.entries, SubtitleFormat::srt), c.srt);
    EXPECT_EQ(format_subtitles(c.entries, SubtitleFormat::vtt), c.vtt);
    EXPECT_EQ(format_subtitles(c.entries, SubtitleFormat::txt), c.txt);
  }
}

// One cue text with two expected results: its WebVTT form, and its text with all markup taken out.
struct MarkupCase {
  const char* name;
  std::string text;
  std::string vtt;
  std::string plain;
};

// Each row runs vtt_cue_markup and without_markup on the same input. The rows show three things.
// Only i, b and u survive, lower-cased and without attributes. Escapes are applied to every & and
// to any < or > that does not form a tag. Tags are balanced by closing the inner ones and dropping
// stray closings.
TEST(CueMarkup, WebVttTagsAndEscapesAndPlainText) {
  const MarkupCase cases[] = {
      {"kept tags in lower case without attributes",
       "<I class=\"x\">a</I> <b\tx>b</b> <U>c</u>",
       "<i>a</i> <b>b</b> <u>c</u>", "a b c"},
      {"a closing tag without its opening one", "a</b> b</i>", "a b", "a b"},
      {"a tag left open is closed at the end", "<i>a <b>b", "<i>a <b>b</b></i>",
       "a b"},
      {"closing the outer tag closes the inner one", "<i><b>a</i>b</b>c</i>",
       "<i><b>a</b></i>bc", "abc"},
      {"other tags go, their text stays",
       "<font color=\"red\">r</font><c.x>c</c><v Bob>v</v><img src=x>i<br/>",
       "rcvi", "rcvi"},
      {"a tag across lines", "<font\ncolor=x>t</font>", "t", "t"},
      {"a < that starts no tag is text", "1 < 2, a<3, <>, < b>, </ 2>, <1>",
       "1 &lt; 2, a&lt;3, &lt;&gt;, &lt; b&gt;, &lt;/ 2&gt;, &lt;1&gt;",
       "1 < 2, a<3, <>, < b>, </ 2>, <1>"},
      {"a tag without its >", "<b never closed", "&lt;b never closed",
       "<b never closed"},
      {"ampersands, also of escapes", "&amp; & ;", "&amp;amp; &amp; ;",
       "&amp; & ;"},
      {"the cue timing arrow", "a-->b --> c", "a--&gt;b --&gt; c",
       "a-->b --> c"},
      {"timestamps in the text are tags", "a <00:00:01.000>b",
       "a &lt;00:00:01.000&gt;b", "a <00:00:01.000>b"},
  };
  // Both functions see the same raw text, so the vtt and plain columns of a row can be compared
  // directly.
  for (const MarkupCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(front_end::vtt_cue_markup(c.text), c.vtt);
    EXPECT_EQ(front_end::without_markup(c.text), c.plain);
  }
}

// A WebVTT line counts what a viewer sees: tags nothing, an escape one
// character. SRT counts the text as it is.
TEST(FormatSubtitles, WebVttWrapsTheTextAViewerSees) {
  // A single cue. A viewer sees 20 + 3 + 19 = 42 characters, because the tags count for nothing
  // and the escape for one. SRT counts all 56 characters, the tags included. So WebVTT keeps the
  // cue on one line, while SRT breaks it after "&".
  const std::vector<TranscriptEntry> entries = {
      {"<i>" + std::string(20, 'a') + "</i> & <b>" + std::string(19, 'b') +
           "</b>",
       0, 1}};
  // The WebVTT output keeps the tags and escapes the ampersand, yet stays on one line.
  EXPECT_EQ(format_subtitles(entries, SubtitleFormat::vtt),
            "WEBVTT\n\n00:00:00.000 --> 00:00:01.000\n<i>" +
                std::string(20, 'a') + "</i> &amp; <b>" + std::string(19, 'b') +
                "</b>\n\n");
  // SRT leaves "&" unescaped and breaks the line before "<b>".
  EXPECT_EQ(format_subtitles(entries, SubtitleFormat::srt),
            "1\n00:00:00,000 --> 00:00:01,000\n<i>" + std::string(20, 'a') +
                "</i> &\n<b>" + std::string(19, 'b') + "</b>\n\n");
}

// A cue whose time the given format cannot write, and the exact domain_error message expected. The
// message quotes the offending value as it prints: nan, inf or -5.
struct TimeCase {
  const char* name;
  TranscriptEntry entry;
  SubtitleFormat format;
  std::string message;
};

// Error cases include NaN, infinity and negative times. In the infinite-duration case the start is
// 1, so the end 1 + inf is the value reported.
TEST(FormatSubtitles, TimesThatCannotBeWrittenThrow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // In the negative-start row, the bad cue comes after "back", whose end 1 + (-10) = -9 lies
  // before its start. So the cue with start -5 follows a negative end.
  const TimeCase cases[] = {
      {"SRT, nan",
       {"x", nan, 1},
       SubtitleFormat::srt,
       "cannot format time nan as an SRT timestamp"},
      {"WebVTT, nan",
       {"x", nan, 1},
       SubtitleFormat::vtt,
       "cannot format time nan as a WebVTT timestamp"},
      {"WebVTT, infinite duration",
       {"x", 1, inf},
       SubtitleFormat::vtt,
       "cannot format time inf as a WebVTT timestamp"},
      // WebVTT has no times before the start; SRT writes negative hours.
      // (A negative end is moved as any end before its start.)
      {"WebVTT, a negative start after a negative end",
       {"x", -5, 1},
       SubtitleFormat::vtt,
       "cannot format time -5 as a WebVTT timestamp"},
      {"text, nan",
       {"x", 2, nan},
       SubtitleFormat::txt,
       "cannot format time nan as a pause in a transcript"},
  };
  // Each bad cue sits between well-formed cues. The check therefore covers a time met in the
  // middle of the output, not only at its first or last cue.
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A normal return is recorded by ADD_FAILURE. Only std::domain_error is caught here; any other
    // exception leaves the loop and fails the test through gtest.
    try {
      format_subtitles(
          {{"before", 0, 1}, {"back", 1, -10}, c.entry, {"after", 20, 1}},
          c.format);
      ADD_FAILURE() << "no exception";
    } catch (const std::domain_error& e) {
      // what() is compared in full, so the format's name and the quoted value must both match
      // exactly.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
