// Which file names Windows refuses: plain text rules, kept apart from the
// platform's own file calls so that every platform can check them. Also
// the names of new files made beside a file to replace it.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

#include "textfs/ascii.hpp"
#include "textfs/file.hpp"

namespace sublimo::detail {

namespace {

// Windows' device names. The superscript digits are UTF-8 ("¹²³"): Windows
// reserves COM¹ to COM³ and LPT¹ to LPT³ as well.
constexpr std::array<std::string_view, 28> DEVICE_NAMES = {
    "CON",       "PRN",       "AUX",       "NUL",      "COM1",      "COM2",
    "COM3",      "COM4",      "COM5",      "COM6",     "COM7",      "COM8",
    "COM9",      "LPT1",      "LPT2",      "LPT3",     "LPT4",      "LPT5",
    "LPT6",      "LPT7",      "LPT8",      "LPT9",     "COM\u00b9", "COM\u00b2",
    "COM\u00b3", "LPT\u00b9", "LPT\u00b2", "LPT\u00b3"};

constexpr std::string_view REFUSED_CHARACTERS = "<>:\"|?*";

bool is_drive_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The last part of `path`, after its last separator and a drive's "C:\"
// at the start. "a:b" has no drive: its colon is refused, as a drive
// without a separator ("a:" with the current folder of drive A) is not
// what a user typing it means.
std::string_view last_part(std::string_view path) {
  if (path.size() >= 3 && is_drive_letter(path[0]) && path[1] == ':' &&
      (path[2] == '\\' || path[2] == '/')) {
    path.remove_prefix(3);
  }
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path
                                             : path.substr(separator + 1);
}

// Windows reads "NUL.srt", "nul .txt" and "NUL" as the device: the part
// before the first dot, without the blanks at its end, names it.
bool is_device_name(std::string_view part) {
  std::string_view stem = part.substr(0, part.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  return std::any_of(
      DEVICE_NAMES.begin(), DEVICE_NAMES.end(),
      [stem](std::string_view device) { return iequals(stem, device); });
}

}  // namespace

std::string new_file_name() {
  // Unpredictable enough that two writers rarely meet; when they do, the
  // exclusive creation fails and the caller draws again.
  thread_local std::mt19937_64 random(
      std::random_device{}() ^
      static_cast<std::uint64_t>(
          std::chrono::steady_clock::now().time_since_epoch().count()));
  char name[32];
  std::snprintf(name, sizeof name, ".titulky-%08x.tmp",
                static_cast<unsigned>(random() & 0xFFFFFFFFU));
  return name;
}

bool read_rest(std::FILE* file, std::string& content) {
  constexpr std::size_t chunk = std::size_t{1} << 16;
  for (;;) {
    const std::size_t old_size = content.size();
    content.resize(old_size + chunk);
    const std::size_t count =
        std::fread(content.data() + old_size, 1, chunk, file);
    content.resize(old_size + count);
    if (count < chunk) return std::ferror(file) == 0;
  }
}

bool windows_refuses_file_name(std::string_view path) {
  const std::string_view part = last_part(path);
  if (part.empty()) return false;
  if (part.back() == '.' || part.back() == ' ') return true;
  for (const char c : part) {
    if (static_cast<unsigned char>(c) < 0x20 ||
        REFUSED_CHARACTERS.find(c) != std::string_view::npos) {
      return true;
    }
  }
  return is_device_name(part);
}

}  // namespace sublimo::detail
