// Where the window's elements go, as a pure function of the client area's
// size and the natural sizes of the elements: the window measures, this
// places, and tests check the numbers without a window.
//
// The elements are stacked top to bottom inside a container that fills the
// client area with 20 px of padding on every side: the address label and
// field, the file-name label, the file-name field with "Procházet…" on its
// line, the row of choices ("Formát:" and its list, "Jazyk:" and its list,
// from the left), and "Generuj" centred. Each element has outer space above
// and below (5 px for labels, fields and the row, 20 px for the button)
// that adds up between neighbours. Extra height is split equally between
// the two fields' slots, each field centred in its slot; the row keeps its
// height. Every fixed number is in pixels at 96 DPI and scaled to the
// window's DPI.
//
// The second label is as wide as the wider of its texts ("Uložit jako:",
// "Uložit do složky:" for a playlist), so nothing moves when it switches.
//
// While a list runs, its progress line and bar sit between the file-name
// line and the button, across the inner width: the button's 20 px above
// them and 5 px between them, as in the Qt window, where the eye goes
// after pressing the button and where a stopped list's line shows beside
// "Zastavit". They need 56 px at 96 DPI (Segoe UI); the idle window at its
// minimum has none to spare (the row of choices took the 29 px that 500 ×
// 250 had, and 4 more), and no place beside the fields or the centred
// button holds a bar of a useful width. So the minimum grows
// by their height while they show (with_progress), and the window grows
// downward to it when they appear if it is shorter; it shrinks back when
// they go, unless the user has resized it meanwhile. The idle window keeps
// its minimum and its look; a window made tall enough keeps its size.
#pragma once

namespace front_end::win32 {

// Pixels at 96 DPI, the reference of every fixed size here.
constexpr int REFERENCE_DPI = 96;
// The client area the window opens with and never gets smaller than (as
// long as its elements fit), at 96 DPI.
constexpr int WINDOW_WIDTH = 500;
constexpr int WINDOW_HEIGHT = 250;
constexpr int CONTAINER_PADDING = 20;
constexpr int TEXT_PAD = 5;     // above and below each label and field
constexpr int BUTTON_PAD = 20;  // above and below "Generuj"
// Between the file-name field and "Procházet…": Windows' spacing between
// related controls.
constexpr int BROWSE_GAP = 7;
constexpr int FIELD_WIDTH_IN_CHARACTERS = 50;
// A progress bar's height, Windows' 8 dialog units in Segoe UI 9 pt.
constexpr int PROGRESS_BAR_HEIGHT = 15;
// Beside "Procházet…" the file-name field may give up width, down to this.
constexpr int MINIMUM_FIELD_WIDTH_IN_CHARACTERS = 40;
// Between a choice's label and its list, and between the two choices.
constexpr int LABEL_GAP = 6;
constexpr int CHOICE_GAP = 20;

// `pixels` at 96 DPI scaled to `dpi`, rounded to the nearest pixel.
constexpr int scale(int pixels, int dpi) {
  const long long product = static_cast<long long>(pixels) * dpi;
  return static_cast<int>(product >= 0
                              ? (product + REFERENCE_DPI / 2) / REFERENCE_DPI
                              : (product - REFERENCE_DPI / 2) / REFERENCE_DPI);
}

// Windows' sizes for a text box and a command button with Segoe UI 9 pt
// at 96 DPI are 23 px high (the 16 px text line and 7 px of frame and
// air) and, for a button, at least 75 px wide; they grow with the font.
constexpr int CONTROL_AIR = 7;
constexpr int MINIMUM_BUTTON_WIDTH = 75;
constexpr int BUTTON_TEXT_MARGIN = 10;

// The height of a text box or a command button whose font's lines are
// `line_height` high, at `dpi`.
constexpr int control_height(int line_height, int dpi) {
  return line_height + scale(CONTROL_AIR, dpi);
}

// The width of a command button whose text is `text_width` wide, at `dpi`.
constexpr int button_width(int text_width, int dpi) {
  const int natural = text_width + 2 * scale(BUTTON_TEXT_MARGIN, dpi);
  const int minimum = scale(MINIMUM_BUTTON_WIDTH, dpi);
  return natural > minimum ? natural : minimum;
}

struct Size {
  int width = 0;
  int height = 0;

  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  int right() const { return x + width; }
  int bottom() const { return y + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The natural sizes of the elements at the window's DPI, in its font.
struct LayoutMetrics {
  int dpi = REFERENCE_DPI;
  Size url_label;
  // The wider of the second label's two texts.
  Size output_label;
  // A field's height and its width for 50 average characters (text area,
  // margins and frame); the file-name field's width for 40.
  int field_height = 0;
  int field_width = 0;
  int minimum_output_field_width = 0;
  Size browse_button;
  // The row of choices: the labels, and the lists closed (as wide as their
  // longest item with the arrow).
  Size format_label;
  Size format_choice;
  Size language_label;
  Size language_choice;
  Size generate_button;
  // A list's progress: a line of text, and the bar.
  int progress_line_height = 0;
  int progress_bar_height = 0;
};

struct WindowLayout {
  Rect container;
  Rect url_label;
  Rect url_field;
  Rect output_label;
  Rect output_field;
  Rect browse_button;
  // Each centred on the row's height; a list's rectangle is its closed
  // size.
  Rect format_label;
  Rect format_choice;
  Rect language_label;
  Rect language_choice;
  // Empty while no list's progress is shown.
  Rect progress_line;
  Rect progress_bar;
  Rect generate_button;
};

// The client size at which every element has its natural size and no
// extra height is left; `with_progress` while a list's progress shows.
Size natural_client_size(const LayoutMetrics& metrics,
                         bool with_progress = false);
// 500 × 250 scaled to the DPI, or more where the elements need it (a large
// font, Segoe UI's row of choices, a list's progress).
Size minimum_client_size(const LayoutMetrics& metrics,
                         bool with_progress = false);
// The elements placed in a client area of `client` pixels. A client area
// smaller than the minimum (only while Windows resizes) keeps the natural
// heights and the top part in place.
WindowLayout lay_out(Size client, const LayoutMetrics& metrics,
                     bool with_progress = false);

}  // namespace front_end::win32
