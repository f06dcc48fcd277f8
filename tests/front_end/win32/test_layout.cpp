// Tests of the Win32 window's layout function: the fixed spaces at several
// DPIs, the minimum size, and where each element goes at several client
// sizes, idle and with a list's progress shown, with natural sizes as
// Windows' message fonts give them.
#include "front_end/win32/layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using front_end::win32::lay_out;
using front_end::win32::LayoutMetrics;
using front_end::win32::minimum_client_size;
using front_end::win32::natural_client_size;
using front_end::win32::Rect;
using front_end::win32::scale;
using front_end::win32::Size;
using front_end::win32::WindowLayout;

TEST(Scale, RoundsToTheNearestPixel) {
  struct ScaleCase {
    int pixels;
    int dpi;
    int scaled;
  };
  const std::vector<ScaleCase> cases = {
      {20, 96, 20},    {20, 120, 25},  {20, 144, 30}, {20, 192, 40},
      {5, 120, 6},     {7, 144, 11},   {7, 120, 9},   {500, 144, 750},
      {250, 168, 438}, {-7, 144, -11}, {0, 144, 0},
  };
  for (const ScaleCase& c : cases) {
    EXPECT_EQ(scale(c.pixels, c.dpi), c.scaled)
        << c.pixels << " px at " << c.dpi << " DPI";
  }
}

// Natural sizes as the window measures them: Segoe UI 9 pt (Windows 10 and
// 11) at 96 and 144 DPI, Wine's Tahoma 8 pt, and a large message font that
// needs more than 500 × 250.
LayoutMetrics segoe_ui_96() {
  LayoutMetrics m;
  m.dpi = 96;
  m.url_label = {117, 16};
  m.output_label = {96, 16};  // "Uložit do složky:", the wider text
  m.field_height = 23;
  m.field_width = 50 * 7 + 8;
  m.minimum_output_field_width = 40 * 7 + 8;
  m.browse_button = {75, 23};
  m.format_label = {41, 16};
  m.format_choice = {141, 23};
  m.language_label = {34, 16};
  m.language_choice = {100, 23};
  m.generate_button = {75, 23};
  m.progress_line_height = 16;
  m.progress_bar_height = 15;
  return m;
}

LayoutMetrics segoe_ui_144() {
  LayoutMetrics m;
  m.dpi = 144;
  m.url_label = {176, 24};
  m.output_label = {144, 24};
  m.field_height = 35;
  m.field_width = 50 * 11 + 12;
  m.minimum_output_field_width = 40 * 11 + 12;
  m.browse_button = {113, 35};
  m.format_label = {62, 24};
  m.format_choice = {211, 35};
  m.language_label = {51, 24};
  m.language_choice = {150, 35};
  m.generate_button = {113, 35};
  m.progress_line_height = 24;
  m.progress_bar_height = 23;
  return m;
}

LayoutMetrics tahoma_96() {
  LayoutMetrics m;
  m.dpi = 96;
  m.url_label = {107, 13};
  m.output_label = {86, 13};
  m.field_height = 20;
  m.field_width = 50 * 5 + 8;
  m.minimum_output_field_width = 40 * 5 + 8;
  m.browse_button = {75, 20};
  m.format_label = {37, 13};
  m.format_choice = {121, 21};
  m.language_label = {30, 13};
  m.language_choice = {86, 21};
  m.generate_button = {75, 20};
  m.progress_line_height = 13;
  m.progress_bar_height = 15;
  return m;
}

LayoutMetrics large_font_96() {
  LayoutMetrics m;
  m.dpi = 96;
  m.url_label = {230, 32};
  m.output_label = {190, 32};
  m.field_height = 39;
  m.field_width = 50 * 14 + 10;
  m.minimum_output_field_width = 40 * 14 + 10;
  m.browse_button = {150, 39};
  m.format_label = {80, 32};
  m.format_choice = {260, 40};
  m.language_label = {70, 32};
  m.language_choice = {190, 40};
  m.generate_button = {110, 39};
  m.progress_line_height = 32;
  m.progress_bar_height = 15;
  return m;
}

TEST(MinimumClientSize,
     IsFiveHundredByTwoHundredFiftyScaledOrWhatTheFontNeeds) {
  struct MinimumCase {
    const char* name;
    LayoutMetrics metrics;
    Size minimum;
    // While a list's progress is shown: the idle minimum has no room for
    // its line and bar (20 + line + 5 + bar at 96 DPI), so it grows.
    Size with_progress;
  };
  const std::vector<MinimumCase> cases = {
      // Idle 221 px high by nature, and 5 + 23 + 5 for the row of choices:
      // 254, more than 250; 254 + 20 + 16 + 5 + 15.
      {"Segoe UI at 96 DPI", segoe_ui_96(), {500, 254}, {500, 310}},
      // Idle 337 + 8 + 35 + 8; 388 + 30 + 24 + 8 + 23.
      {"Segoe UI at 144 DPI", segoe_ui_144(), {750, 388}, {750, 473}},
      // Idle 206 + 5 + 21 + 5; 237 + 20 + 13 + 5 + 15: Wine's font too
      // needs more with the progress.
      {"Tahoma at 96 DPI", tahoma_96(), {500, 250}, {500, 290}},
      // Across: 2 × 20 + (40 × 14 + 10) + 7 + 150, the file-name line being
      // the widest; down: 2 × 20 + 2 × 32 + 2 × 39 + 40 + 10 × 5 + 39 +
      // 2 × 20, and 20 + 32 + 5 + 15 more with the progress.
      {"a large font", large_font_96(), {767, 351}, {767, 423}},
  };
  for (const MinimumCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(minimum_client_size(c.metrics), c.minimum);
    EXPECT_EQ(minimum_client_size(c.metrics, /*with_progress=*/true),
              c.with_progress);
  }
  EXPECT_EQ(natural_client_size(large_font_96()), (Size{767, 351}));
  EXPECT_EQ(natural_client_size(large_font_96(), /*with_progress=*/true),
            (Size{767, 423}));
}

// What every placement must satisfy, the fixed spaces given at 96 DPI.
void expect_placement(const WindowLayout& l, const LayoutMetrics& m,
                      Size client, bool with_progress) {
  const int padding = scale(20, m.dpi);
  const int text_pad = scale(5, m.dpi);
  const int button_pad = scale(20, m.dpi);
  const int gap = scale(7, m.dpi);
  const int inner_width = client.width - 2 * padding;

  EXPECT_EQ(l.container,
            (Rect{padding, padding, inner_width, client.height - 2 * padding}));

  // Labels: natural size at the left; the second one as wide as the wider
  // of its texts, whichever it shows.
  EXPECT_EQ(l.url_label.x, padding);
  EXPECT_EQ(l.output_label.x, padding);
  EXPECT_EQ((Size{l.url_label.width, l.url_label.height}), m.url_label);
  EXPECT_EQ((Size{l.output_label.width, l.output_label.height}),
            m.output_label);

  // The address field across the inner width; the file-name field and
  // "Procházet…" share it, the field never under 40 characters.
  EXPECT_EQ(l.url_field.x, padding);
  EXPECT_EQ(l.url_field.width, inner_width);
  EXPECT_EQ(l.url_field.height, m.field_height);
  EXPECT_EQ(l.output_field.x, padding);
  EXPECT_EQ(l.output_field.height, m.field_height);
  EXPECT_GE(l.output_field.width, m.minimum_output_field_width);
  EXPECT_EQ(l.output_field.right() + gap, l.browse_button.x);
  EXPECT_EQ(l.browse_button.right(), client.width - padding);
  EXPECT_EQ((Size{l.browse_button.width, l.browse_button.height}),
            m.browse_button);
  EXPECT_NEAR(l.browse_button.y + l.browse_button.height / 2.0,
              l.output_field.y + l.output_field.height / 2.0, 0.5);

  // The row of choices below the file-name line: label, list, label, list
  // from the left at their natural sizes, each centred on the row.
  const int label_gap = scale(6, m.dpi);
  const int choice_gap = scale(20, m.dpi);
  EXPECT_EQ(l.format_label.x, padding);
  EXPECT_EQ(l.format_choice.x, l.format_label.right() + label_gap);
  EXPECT_EQ(l.language_label.x, l.format_choice.right() + choice_gap);
  EXPECT_EQ(l.language_choice.x, l.language_label.right() + label_gap);
  EXPECT_EQ((Size{l.format_label.width, l.format_label.height}),
            m.format_label);
  EXPECT_EQ((Size{l.format_choice.width, l.format_choice.height}),
            m.format_choice);
  EXPECT_EQ((Size{l.language_label.width, l.language_label.height}),
            m.language_label);
  EXPECT_EQ((Size{l.language_choice.width, l.language_choice.height}),
            m.language_choice);
  const int row_top = std::min({l.format_label.y, l.format_choice.y,
                                l.language_label.y, l.language_choice.y});
  const int row_bottom =
      std::max({l.format_label.bottom(), l.format_choice.bottom(),
                l.language_label.bottom(), l.language_choice.bottom()});
  for (const Rect& r :
       {l.format_label, l.format_choice, l.language_label, l.language_choice}) {
    EXPECT_LE(std::abs((r.y - row_top) - (row_bottom - r.bottom())), 1);
  }
  EXPECT_EQ(
      (with_progress ? l.progress_line.y : l.generate_button.y) - row_bottom,
      text_pad + button_pad);

  // "Generuj": natural size, centred.
  EXPECT_EQ((Size{l.generate_button.width, l.generate_button.height}),
            m.generate_button);
  EXPECT_NEAR(l.generate_button.x + l.generate_button.width / 2.0,
              client.width / 2.0, 0.5);

  // A list's progress: its line and bar across the inner width, between
  // the file-name line and the button, the button's pad above them and a
  // text pad between them; nothing while no list runs.
  if (with_progress) {
    EXPECT_EQ(l.progress_line.x, padding);
    EXPECT_EQ(l.progress_line.width, inner_width);
    EXPECT_EQ(l.progress_line.height, m.progress_line_height);
    EXPECT_EQ(l.progress_bar.x, padding);
    EXPECT_EQ(l.progress_bar.width, inner_width);
    EXPECT_EQ(l.progress_bar.height, m.progress_bar_height);
    EXPECT_EQ(l.progress_bar.y, l.progress_line.bottom() + text_pad);
    EXPECT_EQ(l.generate_button.y, l.progress_bar.bottom() + button_pad);
  } else {
    EXPECT_EQ(l.progress_line, Rect{});
    EXPECT_EQ(l.progress_bar, Rect{});
  }

  // Vertically: fixed space at both ends; between neighbours their pads
  // add up, plus half of a field's share of the extra height on each side
  // of that field.
  EXPECT_EQ(l.url_label.y, padding + text_pad);
  EXPECT_EQ(client.height - l.generate_button.bottom(), padding + button_pad);
  // Each field's slot runs from the outer space of the element above to
  // that of the element below; beyond the field and its pads it holds the
  // field's share of the extra height.
  const int extra =
      client.height - natural_client_size(m, with_progress).height;
  const int url_slot_top = l.url_label.bottom() + text_pad;
  const int url_slot_bottom = l.output_label.y - text_pad;
  const int output_slot_top = l.output_label.bottom() + text_pad;
  const int output_slot_bottom = row_top - text_pad;
  const int url_share =
      url_slot_bottom - url_slot_top - m.field_height - 2 * text_pad;
  const int output_share =
      output_slot_bottom - output_slot_top - m.field_height - 2 * text_pad;
  EXPECT_EQ(url_share + output_share, extra);
  EXPECT_LE(std::abs(url_share - output_share), 1);
  // Each field centred in its slot: as much space above it as below it.
  EXPECT_LE(std::abs((l.url_field.y - url_slot_top) -
                     (url_slot_bottom - l.url_field.bottom())),
            1);
  EXPECT_LE(std::abs((l.output_field.y - output_slot_top) -
                     (output_slot_bottom - l.output_field.bottom())),
            1);
}

TEST(LayOut, PlacesTheElementsAtEverySize) {
  struct LayoutCase {
    const char* name;
    LayoutMetrics metrics;
    Size client;
    bool with_progress;
  };
  const std::vector<LayoutCase> cases = {
      {"Segoe UI, initial size", segoe_ui_96(), {500, 254}, false},
      {"Segoe UI, taller", segoe_ui_96(), {500, 450}, false},
      {"Segoe UI, wider and taller", segoe_ui_96(), {700, 451}, false},
      {"Segoe UI at 144 DPI, initial size", segoe_ui_144(), {750, 388}, false},
      {"Segoe UI at 144 DPI, larger", segoe_ui_144(), {1000, 700}, false},
      {"Tahoma, initial size", tahoma_96(), {500, 250}, false},
      {"Tahoma, larger", tahoma_96(), {640, 480}, false},
      {"a large font, its minimum", large_font_96(), {767, 351}, false},
      {"progress, Segoe UI, its minimum", segoe_ui_96(), {500, 310}, true},
      {"progress, Segoe UI, taller", segoe_ui_96(), {500, 451}, true},
      {"progress, Segoe UI at 144 DPI, its minimum",
       segoe_ui_144(),
       {750, 473},
       true},
      {"progress, Segoe UI at 144 DPI, larger",
       segoe_ui_144(),
       {1000, 700},
       true},
      {"progress, Tahoma, its minimum", tahoma_96(), {500, 290}, true},
      {"progress, a large font, its minimum",
       large_font_96(),
       {767, 423},
       true},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    expect_placement(lay_out(c.client, c.metrics, c.with_progress), c.metrics,
                     c.client, c.with_progress);
  }
}

// The numbers themselves at the minimum with the progress shown, where no
// extra height is left, at 96 and 144 DPI.
TEST(LayOut, ProgressSitsBetweenTheFileLineAndTheButton) {
  struct ProgressCase {
    const char* name;
    LayoutMetrics metrics;
    Size client;
    Rect output_field;
    Rect progress_line;
    Rect progress_bar;
    Rect generate_button;
  };
  const std::vector<ProgressCase> cases = {
      // 25 + 16 + 10 + 23 + 10 + 16 + 10 = 110 for the file-name line,
      // 10 more to the row of choices (23 high), then 5 + 20 to the
      // progress line, 5 to the bar, 20 to the button.
      {"Segoe UI at 96 DPI",
       segoe_ui_96(),
       {500, 310},
       {20, 110, 378, 23},
       {20, 191, 460, 16},
       {20, 212, 460, 15},
       {212, 247, 75, 23}},
      // The same at 144 DPI: pads of 30, 8 (7.5 rounded up) and 30, the
      // gap beside "Procházet…" 11.
      {"Segoe UI at 144 DPI",
       segoe_ui_144(),
       {750, 473},
       {30, 169, 566, 35},
       {30, 293, 690, 24},
       {30, 325, 690, 23},
       {318, 378, 113, 35}},
  };
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowLayout l = lay_out(c.client, c.metrics, true);
    EXPECT_EQ(l.output_field, c.output_field);
    EXPECT_EQ(l.progress_line, c.progress_line);
    EXPECT_EQ(l.progress_bar, c.progress_bar);
    EXPECT_EQ(l.generate_button, c.generate_button);
    EXPECT_EQ(c.client.height - l.generate_button.bottom(),
              2 * scale(20, c.metrics.dpi));
  }
}

// With room to spare, the progress takes its height from the fields'
// shares: the labels and fields move up by half of it each, the button
// stays where it is.
TEST(LayOut, ProgressInATallWindowLeavesTheButtonInPlace) {
  const LayoutMetrics m = segoe_ui_96();
  const WindowLayout idle = lay_out({500, 450}, m);
  const WindowLayout busy = lay_out({500, 450}, m, true);
  EXPECT_EQ(busy.generate_button, idle.generate_button);
  EXPECT_EQ(busy.url_label, idle.url_label);
  // 56 px for the progress: 28 from each field's slot.
  EXPECT_EQ(busy.url_field.y, idle.url_field.y - 14);
  EXPECT_EQ(busy.output_label.y, idle.output_label.y - 28);
  EXPECT_EQ(busy.output_field.y, idle.output_field.y - 42);
}

TEST(LayOut, ExtraHeightGoesToTheFieldsInEqualShares) {
  const LayoutMetrics m = segoe_ui_96();
  const WindowLayout initial = lay_out({500, 254}, m);
  const WindowLayout taller = lay_out({500, 454}, m);
  // 200 more pixels: 100 more for each field's slot, 50 on each side.
  EXPECT_EQ(taller.url_label, initial.url_label);
  EXPECT_EQ(taller.url_field.y, initial.url_field.y + 50);
  EXPECT_EQ(taller.output_label.y, initial.output_label.y + 100);
  EXPECT_EQ(taller.output_field.y, initial.output_field.y + 150);
  EXPECT_EQ(taller.format_choice.y, initial.format_choice.y + 200);
  EXPECT_EQ(taller.generate_button.y, initial.generate_button.y + 200);
  // Wider: only the fields and what sits right of or centred on them move.
  const WindowLayout wider = lay_out({700, 254}, m);
  EXPECT_EQ(wider.url_field.width, initial.url_field.width + 200);
  EXPECT_EQ(wider.output_field.width, initial.output_field.width + 200);
  EXPECT_EQ(wider.browse_button.x, initial.browse_button.x + 200);
  EXPECT_EQ(wider.generate_button.x, initial.generate_button.x + 100);
  EXPECT_EQ(wider.url_label, initial.url_label);
  EXPECT_EQ(wider.language_choice, initial.language_choice);
}

TEST(LayOut, AtTheNaturalHeightOnlyThePadsSeparateTheElements) {
  const LayoutMetrics m = tahoma_96();
  const Size natural = natural_client_size(m);
  const WindowLayout l = lay_out(natural, m);
  EXPECT_EQ(l.url_field.y - l.url_label.bottom(), 10);
  EXPECT_EQ(l.output_label.y - l.url_field.bottom(), 10);
  EXPECT_EQ(l.output_field.y - l.output_label.bottom(), 10);
  EXPECT_EQ(l.format_choice.y - l.output_field.bottom(), 10);
  EXPECT_EQ(l.generate_button.y - l.format_choice.bottom(), 25);
  EXPECT_EQ(natural.height - l.generate_button.bottom(), 40);
}

TEST(LayOut, BelowTheMinimumKeepsNaturalHeightsAndNoNegativeSizes) {
  const LayoutMetrics m = segoe_ui_96();
  const WindowLayout l = lay_out({100, 60}, m, /*with_progress=*/true);
  for (const Rect& r : {l.container, l.url_label, l.url_field, l.output_label,
                        l.output_field, l.browse_button, l.format_label,
                        l.format_choice, l.language_label, l.language_choice,
                        l.progress_line, l.progress_bar, l.generate_button}) {
    EXPECT_GE(r.width, 0);
    EXPECT_GE(r.height, 0);
  }
  EXPECT_EQ(l.url_field.height, m.field_height);
  EXPECT_EQ(l.url_label.y, 25);
}

}  // namespace
