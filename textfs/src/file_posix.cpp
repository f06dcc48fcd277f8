// Files by UTF-8 names on Linux: the name's bytes are the name. A file is
// replaced by renaming a new one over it, within its folder.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "textfs/file.hpp"

namespace textfs {

namespace {

// Hops of symbolic links followed before giving up, as the kernel does.
constexpr int MAX_LINK_HOPS = 40;

// `path` up to and with its last '/'; empty for a name in the current folder.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// ---- new files removed when a signal ends the process ----------------------
// The new files being written, in fixed slots that a signal handler can
// read: a slot's state is free, being filled, or holding a name.
constexpr std::size_t NEW_FILE_SLOTS = 16;
enum SlotState : int { slot_free, slot_filling, slot_named };
std::array<std::atomic<int>, NEW_FILE_SLOTS> slot_states{};
char slot_names[NEW_FILE_SLOTS][PATH_MAX];
static_assert(std::atomic<int>::is_always_lock_free,
              "a signal handler may touch only lock-free atomics");

// The signals that end the program while it may be writing, and what was
// set for them before.
constexpr std::array<int, 3> ENDING_SIGNALS = {SIGTERM, SIGHUP, SIGINT};
std::array<struct sigaction, ENDING_SIGNALS.size()> previous_actions{};
std::array<std::atomic<bool>, ENDING_SIGNALS.size()> previous_called{};

void (*before_replace_hook)() = nullptr;

void remember_new_file(const std::string& name) {
  if (name.size() >= PATH_MAX) return;  // left, like a kill -9 leaves it
  for (std::atomic<int>& state : slot_states) {
    int expected = slot_free;
    if (!state.compare_exchange_strong(expected, slot_filling)) continue;
    char* const slot = slot_names[&state - slot_states.data()];
    std::memcpy(slot, name.c_str(), name.size() + 1);
    state.store(slot_named);
    return;
  }
}

void forget_new_file(const std::string& name) {
  for (std::atomic<int>& state : slot_states) {
    if (state.load() == slot_named &&
        name == slot_names[&state - slot_states.data()]) {
      state.store(slot_free);
      return;
    }
  }
}

// A signal that ends the program removes the new files first, then ends
// it as the signal would have. A handler that was there before (the command
// line's first Ctrl+C) still runs; once it has reset itself (SA_RESETHAND),
// the next signal ends the program.
extern "C" void on_ending_signal(int signal, siginfo_t* info, void* context) {
  std::size_t index = 0;
  while (index < ENDING_SIGNALS.size() && ENDING_SIGNALS[index] != signal) {
    ++index;
  }
  if (index == ENDING_SIGNALS.size()) return;
  const struct sigaction& previous = previous_actions[index];
  const bool handled =
      (previous.sa_flags & SA_SIGINFO) != 0
          ? previous.sa_sigaction != nullptr
          : previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN;
  if (handled && !((previous.sa_flags & SA_RESETHAND) != 0 &&
                   previous_called[index].exchange(true))) {
    if ((previous.sa_flags & SA_SIGINFO) != 0) {
      previous.sa_sigaction(signal, info, context);
    } else {
      previous.sa_handler(signal);
    }
    return;
  }
  const int saved = errno;
  remove_new_files_now();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  errno = saved;
  // Delivered once this handler returns, the signal now unblocked.
  ::raise(signal);
}

// Installed before each new file, over the default action and over a
// handler the program set meanwhile (kept as the one to run first), never
// over an ignored signal. Once installed, a look costs one system call a
// signal.
void catch_ending_signals() {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
    struct sigaction current {};
    if (::sigaction(ENDING_SIGNALS[i], nullptr, &current) != 0) continue;
    const bool with_info = (current.sa_flags & SA_SIGINFO) != 0;
    if ((with_info && current.sa_sigaction == on_ending_signal) ||
        (!with_info && current.sa_handler == SIG_IGN)) {
      continue;
    }
    previous_actions[i] = current;
    previous_called[i].store(false);
    struct sigaction action {};
    action.sa_sigaction = on_ending_signal;
    action.sa_mask = current.sa_mask;
    action.sa_flags = (current.sa_flags & ~SA_RESETHAND) | SA_SIGINFO;
    ::sigaction(ENDING_SIGNALS[i], &action, nullptr);
  }
}

}  // namespace

// In a signal handler: unlink() and atomics only.
void remove_new_files_now() noexcept {
  for (std::atomic<int>& state : slot_states) {
    if (state.load() == slot_named) {
      ::unlink(slot_names[&state - slot_states.data()]);
    }
  }
}

void set_before_replace_for_testing(void (*hook)()) {
  before_replace_hook = hook;
}

bool is_own_file(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && status.st_uid == ::geteuid();
}

FilePtr open_file(const std::string& path, const char* mode,
                  std::error_code& error) {
  errno = 0;
  FilePtr file(std::fopen(path.c_str(), mode));
  if (!file) error.assign(errno, std::generic_category());
  return file;
}

std::filesystem::path file_path(const std::string& path) { return path; }

bool is_refused_file_name(std::string_view) { return false; }

std::string file_name_key(std::string_view name) { return std::string(name); }

std::string file_identity(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return {};
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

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
    // As the kernel's protected_symlinks refuses to follow it for a plain
    // open: a link another user left in a shared folder such as /tmp.
    const std::string folder = folder_of(current);
    struct stat folder_status {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &folder_status) != 0 ||
        is_planted_link({(folder_status.st_mode & S_ISVTX) != 0,
                         (folder_status.st_mode & S_IWOTH) != 0,
                         folder_status.st_uid, status.st_uid, ::geteuid()})) {
      throw std::system_error(EACCES, std::generic_category(),
                              "cannot open file " + path);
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
  remove_stale_new_files(folder);
  catch_ending_signals();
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
    remember_new_file(name);
    created = std::move(name);
    return file;
  }
  error = std::make_error_code(std::errc::file_exists);
  return nullptr;
}

bool replace_file(const std::string& from, const std::string& to,
                  std::error_code& error) {
  if (before_replace_hook != nullptr) before_replace_hook();
  if (::rename(from.c_str(), to.c_str()) == 0) {
    forget_new_file(from);
    return true;
  }
  error.assign(errno, std::generic_category());
  return false;
}

void remove_file(const std::string& path) noexcept {
  ::unlink(path.c_str());
  forget_new_file(path);
}

}  // namespace textfs
