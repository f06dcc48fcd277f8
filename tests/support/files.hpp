// Files as the tests read them back: paths named in UTF-8 (as the program
// names its files, on Windows too), a file's bytes, a folder's names.
// Header-only, with nothing but the standard library, so that the tests
// built for Windows use it as well.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace test_support {

// `name` (UTF-8) as a path.
inline std::filesystem::path from_utf8(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// `path` in UTF-8.
inline std::string utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The bytes of the file `path`; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names (UTF-8) in `folder`, sorted; none when it is no folder.
inline std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  if (!std::filesystem::is_directory(folder)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(utf8(entry.path().filename()));
  }
  return names;
}

}  // namespace test_support
