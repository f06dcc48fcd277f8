// Files by UTF-8 names on Linux: the name's bytes are the name. A file is
// replaced by renaming a new one over it, within its folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "textfs/file.hpp"

namespace sublimo::detail {

namespace {

// Hops of symbolic links followed before giving up, as the kernel does.
constexpr int MAX_LINK_HOPS = 40;

// `path` up to and with its last '/'; empty for a name in the current folder.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

FilePtr open_file(const std::string& path, const char* mode,
                  std::error_code& error) {
  errno = 0;
  FilePtr file(std::fopen(path.c_str(), mode));
  if (!file) error.assign(errno, std::generic_category());
  return file;
}

std::filesystem::path file_path(const std::string& path) { return path; }

bool is_refused_file_name(std::string_view) { return false; }

FileTarget examine_file(const std::string& path) {
  if (path.empty() || path.back() == '/') return {FileKind::other, path};
  std::string current = path;
  for (int hop = 0; hop <= MAX_LINK_HOPS; ++hop) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0) {
      if (errno == ENOENT) return {FileKind::missing, current};
      return {FileKind::other, path};
    }
    if (!S_ISLNK(status.st_mode)) {
      if (S_ISREG(status.st_mode)) return {FileKind::regular, current};
      return {FileKind::other, path};
    }
    std::string target(static_cast<std::size_t>(status.st_size) + 256, '\0');
    const ssize_t length =
        ::readlink(current.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
      return {FileKind::other, path};
    }
    target.resize(static_cast<std::size_t>(length));
    current = target.front() == '/' ? target : folder_of(current) + target;
  }
  return {FileKind::other, path};  // a loop: opening it names the reason
}

bool may_write_file(const std::string& path, std::error_code& error) {
  // Asked as opening would be: by the effective user, read-only file
  // systems included.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return true;
  error.assign(errno, std::generic_category());
  return false;
}

FilePtr create_file_beside(const std::string& beside, const char* mode,
                           std::string& created, std::error_code& error) {
  const std::string folder = folder_of(beside);
  struct stat old {};
  const bool replaces =
      ::stat(beside.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  constexpr int ATTEMPTS = 100;
  for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
    std::string name = folder + new_file_name();
    // 0666 less the umask, as fopen creates files.
    const int fd = ::open(
        name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error.assign(errno, std::generic_category());
      return nullptr;
    }
    if (replaces) {
      // A failure is ignored: some file systems (FAT) keep no such bits,
      // and the content matters more than the bits.
      static_cast<void>(::fchmod(fd, old.st_mode & 0777));
    }
    FilePtr file(::fdopen(fd, mode));
    if (!file) {
      error.assign(errno, std::generic_category());
      ::close(fd);
      ::unlink(name.c_str());
      return nullptr;
    }
    created = std::move(name);
    return file;
  }
  error = std::make_error_code(std::errc::file_exists);
  return nullptr;
}

bool replace_file(const std::string& from, const std::string& to,
                  std::error_code& error) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  error.assign(errno, std::generic_category());
  return false;
}

void remove_file(const std::string& path) noexcept { ::unlink(path.c_str()); }

}  // namespace sublimo::detail
