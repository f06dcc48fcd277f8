// Which file names Windows refuses: plain text rules, kept apart from the
// platform's own file calls so that every platform can check them. Also
// the names of new files made beside a file to replace it.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>

#include "textfs/ascii.hpp"
#include "textfs/file.hpp"

namespace textfs {

namespace {

// Windows' device names: COM0 to COM9 and LPT0 to LPT9 (with the
// superscript digits "¹²³" in UTF-8 as well), and the console's CONIN$ and
// CONOUT$.
constexpr std::array<std::string_view, 32> DEVICE_NAMES = {
    "CON",       "PRN",       "AUX",       "NUL",       "COM0",
    "COM1",      "COM2",      "COM3",      "COM4",      "COM5",
    "COM6",      "COM7",      "COM8",      "COM9",      "LPT0",
    "LPT1",      "LPT2",      "LPT3",      "LPT4",      "LPT5",
    "LPT6",      "LPT7",      "LPT8",      "LPT9",      "COM\u00b9",
    "COM\u00b2", "COM\u00b3", "LPT\u00b9", "LPT\u00b2", "LPT\u00b3",
    "CONIN$",    "CONOUT$"};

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

bool is_planted_link(const LinkPlace& place) {
  return place.folder_sticky && place.folder_writable_by_others &&
         place.link_owner != place.user &&
         place.link_owner != place.folder_owner;
}

bool is_new_file_name(std::string_view name) {
  constexpr std::string_view start = ".titulky-";
  constexpr std::string_view end = ".tmp";
  constexpr std::size_t digits = 8;
  if (name.size() != start.size() + digits + end.size() ||
      !name.starts_with(start) || !name.ends_with(end)) {
    return false;
  }
  return std::all_of(
      name.begin() + start.size(), name.begin() + start.size() + digits,
      [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void remove_stale_new_files(const std::string& folder) {
  // Looked at once per folder and run: a list puts hundreds of files into
  // one folder, which may be a slow share.
  static std::mutex mutex;
  static std::set<std::string> seen;
  {
    const std::lock_guard lock(mutex);
    if (!seen.insert(folder).second) return;
  }
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator entries(
      file_path(folder.empty() ? std::string(".") : folder), error);
  if (error) return;
  const auto oldest = fs::file_time_type::clock::now() - STALE_AFTER;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) return;
    const fs::directory_entry& entry = *entries;
    const std::u8string name = entry.path().filename().u8string();
    const std::string part(name.begin(), name.end());
    const std::string path = folder + part;
    if (!is_new_file_name(part) || !entry.is_regular_file(error) ||
        !is_own_file(path) || entry.last_write_time(error) > oldest || error) {
      error.clear();
      continue;
    }
    remove_file(path);
  }
}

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

}  // namespace textfs
