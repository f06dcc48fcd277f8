// The console seam on Linux: file descriptors 0 to 2, isatty, the
// terminal's window size, the list read with poll and read, and SIGINT
// caught by sigaction.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>

#include "front_end/cli/console.hpp"

namespace front_end::cli {

namespace {

std::atomic<bool> interrupt_seen{false};
static_assert(std::atomic<bool>::is_always_lock_free,
              "a signal handler may touch only lock-free atomics");

// The notice of the first Ctrl+C, chosen before the signal can come.
constexpr char NOTICE_PLAIN[] =
    "Přerušeno: rozpracovaná videa se dokončí, další se nezačnou. Dalším "
    "Ctrl+C program ukončíte ihned.\n";
constexpr char NOTICE_TERMINAL[] =
    "\nPřerušeno: rozpracovaná videa se dokončí, další se nezačnou. Dalším "
    "Ctrl+C program ukončíte ihned.\n";
std::atomic<bool> notice_on_terminal{false};

extern "C" void on_interrupt(int) {
  interrupt_seen.store(true);
  const int saved = errno;
  const bool terminal = notice_on_terminal.load();
  const char* notice = terminal ? NOTICE_TERMINAL : NOTICE_PLAIN;
  const std::size_t size =
      (terminal ? sizeof NOTICE_TERMINAL : sizeof NOTICE_PLAIN) - 1;
  // write() is safe in a signal handler; a short write loses only text.
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, notice, size);
  errno = saved;
}

// A descriptor this file opened, closed when it goes.
struct OpenedFile {
  int fd = -1;
  OpenedFile() = default;
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  ~OpenedFile() {
    if (fd >= 0) ::close(fd);
  }
};

int descriptor(Stream stream) {
  return stream == Stream::output ? STDOUT_FILENO : STDERR_FILENO;
}

}  // namespace

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void load_dlls_from_system32_only() {}

bool is_terminal(Stream stream) { return ::isatty(descriptor(stream)) == 1; }

bool input_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

std::size_t terminal_width() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col;
  }
  return 80;
}

void write_text(Stream stream, std::string_view text) {
  const int fd = descriptor(stream);
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to tell it (see the header)
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::optional<std::string> read_answer() {
  std::string line;
  char c = 0;
  while (true) {
    const ssize_t got = ::read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) {
      if (interrupted()) return std::nullopt;
      continue;
    }
    if (got <= 0) return line.empty() ? std::nullopt : std::optional(line);
    if (c == '\n') return line;
    line += c;
  }
}

std::string read_list(const std::string& name, std::size_t limit) {
  OpenedFile opened;
  if (name != "-") {
    opened.fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened.fd < 0) {
      throw ListUnreadable(true, {errno, std::generic_category()});
    }
  }
  const int fd = name == "-" ? STDIN_FILENO : opened.fd;
  std::string bytes;
  char buffer[65536];
  while (bytes.size() <= limit) {
    // Waiting in poll with a short time-out rather than in read: a Ctrl+C
    // that comes just before a read would otherwise leave it waiting on a
    // pipe that never ends.
    if (interrupted()) return bytes;
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, 100);
    if (polled < 0 && errno != EINTR) {
      throw ListUnreadable(false, {errno, std::generic_category()});
    }
    if (polled <= 0) continue;
    const std::size_t wanted =
        std::min(sizeof buffer, limit + 1 - bytes.size());
    const ssize_t got = ::read(fd, buffer, wanted);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      throw ListUnreadable(false, {errno, std::generic_category()});
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

void catch_interrupts(bool terminal) {
  notice_on_terminal.store(terminal);
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  // The second Ctrl+C finds the default action again and ends the
  // program. No SA_RESTART: a question waiting for its answer returns.
  action.sa_flags = SA_RESETHAND;
  if (::sigaction(SIGINT, &action, nullptr) != 0) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot catch SIGINT");
  }
}

bool interrupted() { return interrupt_seen.load(); }

}  // namespace front_end::cli
