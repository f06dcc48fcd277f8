// Placement of the window's elements.
#include "front_end/win32/layout.hpp"

#include <algorithm>

namespace front_end::win32 {

namespace {

struct Spaces {
  int padding;
  int text_pad;
  int button_pad;
  int browse_gap;
  int label_gap;
  int choice_gap;
};

Spaces spaces_at(int dpi) {
  return {scale(CONTAINER_PADDING, dpi), scale(TEXT_PAD, dpi),
          scale(BUTTON_PAD, dpi),        scale(BROWSE_GAP, dpi),
          scale(LABEL_GAP, dpi),         scale(CHOICE_GAP, dpi)};
}

// The row of choices: its height, that of its tallest element, and its
// natural width.
int choices_height(const LayoutMetrics& m) {
  return std::max({m.format_label.height, m.format_choice.height,
                   m.language_label.height, m.language_choice.height});
}

int choices_width(const LayoutMetrics& m, const Spaces& s) {
  return m.format_label.width + s.label_gap + m.format_choice.width +
         s.choice_gap + m.language_label.width + s.label_gap +
         m.language_choice.width;
}

// The file-name field's line: the field and "Procházet…", side by side.
int output_line_height(const LayoutMetrics& m) {
  return std::max(m.field_height, m.browse_button.height);
}

// A list's progress line and bar with the space above and between them.
int progress_height(const LayoutMetrics& m, const Spaces& s) {
  return s.button_pad + m.progress_line_height + s.text_pad +
         m.progress_bar_height;
}

}  // namespace

Size natural_client_size(const LayoutMetrics& m, bool with_progress) {
  const Spaces s = spaces_at(m.dpi);
  const int inner_width = std::max(
      {m.url_label.width, m.output_label.width, m.field_width,
       m.minimum_output_field_width + s.browse_gap + m.browse_button.width,
       choices_width(m, s), m.generate_button.width});
  const int inner_height = m.url_label.height + m.field_height +
                           m.output_label.height + output_line_height(m) +
                           choices_height(m) + 10 * s.text_pad +
                           m.generate_button.height + 2 * s.button_pad +
                           (with_progress ? progress_height(m, s) : 0);
  return {inner_width + 2 * s.padding, inner_height + 2 * s.padding};
}

Size minimum_client_size(const LayoutMetrics& m, bool with_progress) {
  const Size natural = natural_client_size(m, with_progress);
  return {std::max(natural.width, scale(WINDOW_WIDTH, m.dpi)),
          std::max(natural.height, scale(WINDOW_HEIGHT, m.dpi))};
}

WindowLayout lay_out(Size client, const LayoutMetrics& m, bool with_progress) {
  const Spaces s = spaces_at(m.dpi);
  WindowLayout layout;
  layout.container = {s.padding, s.padding,
                      std::max(0, client.width - 2 * s.padding),
                      std::max(0, client.height - 2 * s.padding)};
  const int left = layout.container.x;
  const int inner_width = layout.container.width;

  // The extra height, split equally between the two fields' slots; an odd
  // pixel goes to the second.
  const int extra =
      std::max(0, client.height - natural_client_size(m, with_progress).height);
  const int url_extra = extra / 2;
  const int output_extra = extra - url_extra;

  int y = layout.container.y;
  // A label: natural size, at the left.
  const auto place_label = [&](Size natural) {
    y += s.text_pad;
    const Rect rect{left, y, std::min(natural.width, inner_width),
                    natural.height};
    y += natural.height + s.text_pad;
    return rect;
  };
  // A field's slot: its pads, its height and its share of the extra
  // height; the slot's top, with the field centred in it.
  const auto slot_top = [&](int height, int share) {
    const int top = y + s.text_pad + share / 2;
    y += height + 2 * s.text_pad + share;
    return top;
  };

  layout.url_label = place_label(m.url_label);
  layout.url_field = {left, slot_top(m.field_height, url_extra), inner_width,
                      m.field_height};

  layout.output_label = place_label(m.output_label);
  const int line_height = output_line_height(m);
  const int line_top = slot_top(line_height, output_extra);
  const int browse_width = std::min(m.browse_button.width, inner_width);
  layout.browse_button = {left + inner_width - browse_width,
                          line_top + (line_height - m.browse_button.height) / 2,
                          browse_width, m.browse_button.height};
  layout.output_field = {left, line_top + (line_height - m.field_height) / 2,
                         std::max(0, inner_width - browse_width - s.browse_gap),
                         m.field_height};

  // The row of choices, left to right, each element centred on its height.
  y += s.text_pad;
  const int row_height = choices_height(m);
  int x = left;
  const auto place_in_row = [&](Size natural, int gap_after) {
    const Rect rect{x, y + (row_height - natural.height) / 2, natural.width,
                    natural.height};
    x += natural.width + gap_after;
    return rect;
  };
  layout.format_label = place_in_row(m.format_label, s.label_gap);
  layout.format_choice = place_in_row(m.format_choice, s.choice_gap);
  layout.language_label = place_in_row(m.language_label, s.label_gap);
  layout.language_choice = place_in_row(m.language_choice, 0);
  y += row_height + s.text_pad;

  if (with_progress) {
    y += s.button_pad;
    layout.progress_line = {left, y, inner_width, m.progress_line_height};
    y += m.progress_line_height + s.text_pad;
    layout.progress_bar = {left, y, inner_width, m.progress_bar_height};
    y += m.progress_bar_height;
  }
  y += s.button_pad;
  const int button_width = std::min(m.generate_button.width, inner_width);
  layout.generate_button = {(client.width - button_width) / 2, y, button_width,
                            m.generate_button.height};
  return layout;
}

}  // namespace front_end::win32
