// What the action shows the user: a modal box with a short Czech summary
// and, for a failure, the exact text behind it. Both windows show it their
// own way; the command line prints it.
#pragma once

#include <string>

namespace front_end {

enum class BoxKind {
  information,  // OK, and "Otevřít složku" when a file or folder was written
  error,        // OK
  question,     // "Ano" and "Ne"; closing the box answers "Ne"
};

// A modal message box: its icon, its title, a short Czech summary, and for
// a failure the exact text behind it. All texts are plain text.
struct MessageBox {
  BoxKind kind;
  std::string title;
  // The text the box shows: what happened, in a sentence or two.
  std::string summary;
  // A failure's exact text, "Chyba při získávání přepisu: " and the
  // failure's own (English) message, which a bug report needs; for a list,
  // one line per video not saved: shown on demand. Empty otherwise.
  std::string detail = {};
  // A success's file, as named (against the working directory when it is
  // relative), whose folder "Otevřít složku" opens. Empty for other boxes.
  std::string written_file = {};
  // A list's folder, which "Otevřít složku" opens; empty for other boxes.
  std::string written_folder = {};

  friend bool operator==(const MessageBox&, const MessageBox&) = default;
};

}  // namespace front_end
