// A program run by a test as a real process: its standard input given,
// its standard output and error captured (through pipes, or standard
// error and input on a pseudo-terminal), a signal sent while it runs, and
// its exit status. Linux only.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace test_cli {

struct Finished {
  int status = -1;     // the exit status; 128 + N when signal N ended it
  std::string output;  // standard output
  std::string error;   // standard error (or the terminal's bytes)
};

// One descriptor, closed on destruction.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : _fd(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : _fd(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      _fd = other.release();
    }
    return *this;
  }
  int get() const { return _fd; }
  int release() {
    const int fd = _fd;
    _fd = -1;
    return fd;
  }
  void reset() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
  }

 private:
  int _fd = -1;
};

inline std::pair<Descriptor, Descriptor> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    throw std::system_error(errno, std::generic_category(),
                            "cannot make a pipe");
  }
  return {Descriptor(fds[0]), Descriptor(fds[1])};
}

class ChildProcess {
 public:
  struct Options {
    std::string input;              // written to standard input, then closed
    bool input_stays_open = false;  // not closed: a pipe that never ends
    bool terminal = false;          // standard input and error on a pty
    unsigned short columns = 0;     // the pty's width
    std::string folder;             // the working folder ("" : the test's)
    // Set in the child's environment (over the test's).
    std::map<std::string, std::string> environment;
  };

  ChildProcess(const std::vector<std::string>& command, Options options)
      : _options(std::move(options)) {
    auto [out_read, out_write] = make_pipe();
    _output = std::move(out_read);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    Descriptor in_write;
    Descriptor err_write;
    std::string terminal_name;
    if (_options.terminal) {
      _error = Descriptor(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
      if (_error.get() < 0 || ::grantpt(_error.get()) != 0 ||
          ::unlockpt(_error.get()) != 0) {
        throw std::runtime_error("cannot open a pseudo-terminal");
      }
      terminal_name = ::ptsname(_error.get());
      if (_options.columns > 0) {
        winsize size{};
        size.ws_col = _options.columns;
        size.ws_row = 24;
        ::ioctl(_error.get(), TIOCSWINSZ, &size);
      }
      posix_spawn_file_actions_addopen(&actions, 0, terminal_name.c_str(),
                                       O_RDWR | O_NOCTTY, 0);
      posix_spawn_file_actions_adddup2(&actions, 0, 2);
    } else {
      auto [in_read, in_w] = make_pipe();
      auto [err_read, err_w] = make_pipe();
      in_write = std::move(in_w);
      err_write = std::move(err_w);
      _error = std::move(err_read);
      posix_spawn_file_actions_adddup2(&actions, in_read.get(), 0);
      posix_spawn_file_actions_adddup2(&actions, err_write.get(), 2);
      _input = std::move(in_write);
      _input_read = std::move(in_read);
    }
    posix_spawn_file_actions_adddup2(&actions, out_write.get(), 1);
    if (!_options.folder.empty()) {
      posix_spawn_file_actions_addchdir_np(&actions, _options.folder.c_str());
    }

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      const std::string name = text.substr(0, text.find('='));
      if (!_options.environment.count(name)) environment.push_back(text);
    }
    for (const auto& [name, value] : _options.environment) {
      environment.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = command;
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const int failed = ::posix_spawnp(&_pid, argv[0], &actions, nullptr,
                                      argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
      throw std::system_error(failed, std::generic_category(),
                              "cannot start " + command[0]);
    }
    out_write.reset();
    err_write.reset();
    _input_read.reset();
    if (_options.terminal) {
      // Typed answers wait in the terminal until the program reads them.
      write_all(_error.get(), _options.input);
    } else {
      write_all(_input.get(), _options.input);
      if (!_options.input_stays_open) _input.reset();
    }
  }

  ~ChildProcess() {
    if (_pid > 0) {
      ::kill(_pid, SIGKILL);
      int status = 0;
      ::waitpid(_pid, &status, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return _pid; }
  void signal(int number) { ::kill(_pid, number); }

  // Whether the child has set a handler of its own for signal `number`
  // (its SigCgt in /proc), so that a test sends it only once the program
  // is ready for it.
  bool catches(int number) const {
    std::ifstream status("/proc/" + std::to_string(_pid) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("SigCgt:", 0) == 0) {
        const unsigned long long mask =
            std::stoull(line.substr(7), nullptr, 16);
        return (mask >> (number - 1)) & 1u;
      }
    }
    return false;
  }

  // Reads both streams to their ends and waits for the exit, at most
  // `limit` (then the child is killed and the status is -1).
  Finished finish(std::chrono::seconds limit = std::chrono::seconds(60)) {
    Finished finished;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool output_open = true;
    bool error_open = true;
    bool exited = false;
    int status = 0;
    while (output_open || error_open) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(_pid, SIGKILL);
        break;
      }
      pollfd fds[2] = {{_output.get(), POLLIN, 0}, {_error.get(), POLLIN, 0}};
      ::poll(fds, 2, 100);
      if (output_open && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        output_open = drain(_output.get(), finished.output);
      }
      if (error_open && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
        error_open = drain(_error.get(), finished.error);
      }
      // A pty stays open while the test holds its master: end once the
      // child has exited and the terminal is read empty.
      if (_options.terminal && !exited &&
          ::waitpid(_pid, &status, WNOHANG) == _pid) {
        exited = true;
      }
      if (_options.terminal && exited && !output_open) {
        while (drain_ready(_error.get(), finished.error)) {
        }
        break;
      }
    }
    if (!exited) ::waitpid(_pid, &status, 0);
    _pid = -1;
    if (WIFEXITED(status)) {
      finished.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      finished.status = 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() > deadline) finished.status = -1;
    return finished;
  }

 private:
  static void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  // False at the end of the stream (or an error, such as a pty whose
  // other side has closed).
  static bool drain(int fd, std::string& into) {
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  static bool drain_ready(int fd, std::string& into) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 50) <= 0 || !(ready.revents & POLLIN)) return false;
    return drain(fd, into);
  }

  Options _options;
  pid_t _pid = -1;
  Descriptor _output;
  Descriptor _error;
  Descriptor _input;
  Descriptor _input_read;
};

}  // namespace test_cli
