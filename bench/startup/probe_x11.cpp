// The Linux start-up probe: starts a program and times it from just
// before the start to the moment the X server maps its top-level window
// of the given title (MapNotify, seen through SubstructureNotifyMask on
// the root window: with no window manager, as under Xvfb, top-level
// windows are children of the root and map at once). Then it ends the
// program and reaps it. Two programs, by turns; see runs.hpp.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/startup/runs.hpp"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A program that shows nothing in this time is taken as failed.
constexpr std::chrono::seconds SHOW_TIMEOUT{30};
// How long a program may take to end after SIGTERM before it is killed.
constexpr std::chrono::seconds END_TIMEOUT{5};

struct DisplayCloser {
  void operator()(Display* display) const noexcept { XCloseDisplay(display); }
};
using UniqueDisplay = std::unique_ptr<Display, DisplayCloser>;

struct XFreer {
  void operator()(unsigned char* data) const noexcept { XFree(data); }
};
using UniqueXData = std::unique_ptr<unsigned char, XFreer>;

// A started program, ended (SIGTERM, then SIGKILL) and reaped when the
// object goes, also when a measurement fails.
class Child {
 public:
  explicit Child(const std::string& path) {
    std::vector<char*> argv{const_cast<char*>(path.c_str()), nullptr};
    const int error = posix_spawn(&_pid, path.c_str(), nullptr, nullptr,
                                  argv.data(), environ);
    if (error != 0) {
      throw std::runtime_error("cannot start " + path + ": error " +
                               std::to_string(error));
    }
  }
  ~Child() { end(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Whether the program has ended by itself (it is then reaped).
  bool ended() {
    if (_pid <= 0) return true;
    if (waitpid(_pid, nullptr, WNOHANG) == _pid) _pid = 0;
    return _pid == 0;
  }

  void end() noexcept {
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    const Clock::time_point deadline = Clock::now() + END_TIMEOUT;
    while (waitpid(_pid, nullptr, WNOHANG) == 0) {
      if (Clock::now() >= deadline) {
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    _pid = 0;
  }

 private:
  pid_t _pid = 0;
};

class Probe {
 public:
  Probe() : _display(XOpenDisplay(nullptr)) {
    if (!_display) throw std::runtime_error("cannot open the X display");
    _root = DefaultRootWindow(_display.get());
    _net_wm_name = XInternAtom(_display.get(), "_NET_WM_NAME", False);
    _utf8_string = XInternAtom(_display.get(), "UTF8_STRING", False);
    // Creation, mapping and destruction of every top-level window.
    XSelectInput(_display.get(), _root, SubstructureNotifyMask);
    XSync(_display.get(), False);
  }

  double measure(const startup::Program& program) {
    // Events of earlier runs' windows are of no interest.
    XSync(_display.get(), True);
    const Clock::time_point started = Clock::now();
    Child child(program.path);
    const Clock::time_point deadline = started + SHOW_TIMEOUT;
    std::vector<Window> mapped;
    for (;;) {
      while (XPending(_display.get()) > 0) {
        XEvent event;
        XNextEvent(_display.get(), &event);
        Window candidate = None;
        if (event.type == CreateNotify && event.xcreatewindow.parent == _root) {
          // A title set only after mapping is seen too.
          XSelectInput(_display.get(), event.xcreatewindow.window,
                       PropertyChangeMask);
        } else if (event.type == MapNotify && event.xmap.event == _root) {
          candidate = event.xmap.window;
          mapped.push_back(candidate);
        } else if (event.type == PropertyNotify &&
                   (event.xproperty.atom == XA_WM_NAME ||
                    event.xproperty.atom == _net_wm_name) &&
                   std::find(mapped.begin(), mapped.end(),
                             event.xproperty.window) != mapped.end()) {
          candidate = event.xproperty.window;
        }
        if (candidate != None && title_of(candidate) == program.title) {
          const Clock::time_point shown = Clock::now();
          child.end();
          return std::chrono::duration<double, std::milli>(shown - started)
              .count();
        }
      }
      if (child.ended()) {
        throw std::runtime_error(program.path + " ended without its window");
      }
      const Clock::time_point now = Clock::now();
      if (now >= deadline) {
        throw std::runtime_error(program.path + " showed no window titled \"" +
                                 program.title + "\"");
      }
      // Woken by the next event; now and then to see whether the program
      // ended.
      pollfd connection{ConnectionNumber(_display.get()), POLLIN, 0};
      poll(&connection, 1, 50);
    }
  }

 private:
  // _NET_WM_NAME (UTF-8) when set, else WM_NAME; empty for a window
  // already gone.
  std::string title_of(Window window) {
    for (const Atom property : {_net_wm_name, XA_WM_NAME}) {
      Atom type = None;
      int format = 0;
      unsigned long count = 0;
      unsigned long remaining = 0;
      unsigned char* raw = nullptr;
      const int status = XGetWindowProperty(
          _display.get(), window, property, 0, 1024, False,
          property == _net_wm_name ? _utf8_string : AnyPropertyType, &type,
          &format, &count, &remaining, &raw);
      const UniqueXData data(raw);
      if (status == Success && data && format == 8 && count > 0) {
        return std::string(reinterpret_cast<const char*>(data.get()), count);
      }
    }
    return {};
  }

  UniqueDisplay _display;
  Window _root = None;
  Atom _net_wm_name = None;
  Atom _utf8_string = None;
};

// A window of a program that has just been ended may be gone by the time
// its title is asked for: that is no error.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char* argv[]) {
  const std::optional<startup::Arguments> arguments =
      startup::parse_arguments({argv + 1, argv + argc}, std::cerr);
  if (!arguments) return 2;
  try {
    XSetErrorHandler(ignore_x_errors);
    Probe probe;
    startup::run_and_report(
        *arguments,
        [&](const startup::Program& program) { return probe.measure(program); },
        std::cout);
  } catch (const std::exception& e) {
    std::cerr << "startup_probe: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
