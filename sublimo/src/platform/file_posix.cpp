// Opening files by UTF-8 names on Linux: the name's bytes are the name.
#include <cerrno>

#include "platform/file.hpp"

namespace sublimo::detail {

FilePtr open_file(const std::string& path, const char* mode,
                  std::error_code& error) {
  errno = 0;
  FilePtr file(std::fopen(path.c_str(), mode));
  if (!file) error.assign(errno, std::generic_category());
  return file;
}

std::filesystem::path file_path(const std::string& path) { return path; }

bool is_refused_file_name(std::string_view) { return false; }

}  // namespace sublimo::detail
