// The Windows start-up probe (run under Wine): starts a program with
// CreateProcessW and times it with QueryPerformanceCounter from just
// before the start to the moment its top-level window of the given title
// becomes visible (ShowWindow), then closes it with WM_CLOSE and waits for
// it to end, killing it if it does not. Two programs, by turns; see
// runs.hpp.
//
// The moment of showing: an out-of-context EVENT_OBJECT_SHOW hook gives it
// where Windows sends that event. Wine 8 sends only EVENT_OBJECT_CREATE
// across processes, so the same hook also names the program's new
// top-level windows, and only those are then polled for visibility every
// millisecond: one cheap wineserver request each, instead of a FindWindowW
// poll that reads every top-level window's title while the starting
// program needs the wineserver most. A slow FindWindowW poll stays as a
// safety net and says so when it is the one that saw the window.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/startup/runs.hpp"

namespace {

// A program that shows nothing in this time is taken as failed.
constexpr DWORD SHOW_TIMEOUT_MS = 30'000;
// How long a program may take to end after WM_CLOSE before it is killed.
constexpr DWORD END_TIMEOUT_MS = 5'000;

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using UniqueHandle =
    std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

struct HookRemover {
  void operator()(HWINEVENTHOOK hook) const noexcept { UnhookWinEvent(hook); }
};
using UniqueHook =
    std::unique_ptr<std::remove_pointer_t<HWINEVENTHOOK>, HookRemover>;

std::wstring widen(const std::string& utf8) {
  const int length = MultiByteToWideChar(
      CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                      wide.data(), length);
  return wide;
}

std::string narrow(const wchar_t* utf16) {
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, utf16, -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16, -1, text.data(), length, nullptr,
                      nullptr);
  text.resize(text.size() - 1);
  return text;
}

double milliseconds_between(LARGE_INTEGER from, LARGE_INTEGER to) {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 /
         static_cast<double>(frequency);
}

// The window being waited for; the hook's callback has no other way in.
struct Awaited {
  std::wstring title;
  DWORD process_id = 0;
  std::vector<HWND> created;  // top-level windows of the process so far
  HWND window = nullptr;
  LARGE_INTEGER shown{};
};
Awaited* awaited = nullptr;

bool is_top_level_of_awaited(HWND window) {
  if (window == nullptr || awaited == nullptr) return false;
  if (GetAncestor(window, GA_PARENT) != GetDesktopWindow()) return false;
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  return process_id == awaited->process_id;
}

bool has_awaited_title(HWND window) {
  // Another process's window: its title is read without a message to it.
  wchar_t title[256] = {};
  GetWindowTextW(window, title, static_cast<int>(std::size(title)));
  return awaited->title == title;
}

void CALLBACK on_event(HWINEVENTHOOK, DWORD event, HWND window, LONG object,
                       LONG child, DWORD, DWORD) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  if (awaited == nullptr || awaited->window != nullptr) return;
  if (object != OBJID_WINDOW || child != CHILDID_SELF) return;
  if (!is_top_level_of_awaited(window)) return;
  if (event == EVENT_OBJECT_CREATE) {
    awaited->created.push_back(window);
  } else if (event == EVENT_OBJECT_SHOW && has_awaited_title(window)) {
    awaited->window = window;
    awaited->shown = now;
  }
}

// The period of the polls: while no top-level window of the program
// exists yet (only the safety net then), and once one does.
constexpr DWORD SAFETY_POLL_MS = 100;
constexpr DWORD VISIBILITY_POLL_MS = 1;

int polled_runs = 0;

double measure(const startup::Program& program) {
  const std::wstring path = widen(program.path);
  std::wstring command_line = L"\"" + path + L"\"";
  STARTUPINFOW startup_info{};
  startup_info.cb = sizeof startup_info;
  PROCESS_INFORMATION info{};
  Awaited state;
  state.title = widen(program.title);

  LARGE_INTEGER started;
  QueryPerformanceCounter(&started);
  // Suspended until the hook for its process id is in place.
  if (!CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr,
                      FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup_info,
                      &info)) {
    throw std::runtime_error("cannot start " + program.path + ": error " +
                             std::to_string(GetLastError()));
  }
  const UniqueHandle process(info.hProcess);
  const UniqueHandle thread(info.hThread);
  state.process_id = info.dwProcessId;
  awaited = &state;
  // Every process's events: Wine 8 delivers none when the hook names the
  // process; the callback picks the program's.
  const UniqueHook hook(
      SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW, nullptr, on_event,
                      0, 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS));
  ResumeThread(thread.get());

  HANDLE waited = process.get();
  bool ended = false;
  while (state.window == nullptr && !ended) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (milliseconds_between(started, now) > SHOW_TIMEOUT_MS) break;
    const DWORD period =
        state.created.empty() ? SAFETY_POLL_MS : VISIBILITY_POLL_MS;
    const DWORD woken =
        MsgWaitForMultipleObjects(1, &waited, FALSE, period, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) ended = true;
    // The hook's events arrive as messages of this thread.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
    }
    for (const HWND window : state.created) {
      if (state.window == nullptr && IsWindowVisible(window) &&
          has_awaited_title(window)) {
        QueryPerformanceCounter(&state.shown);
        state.window = window;
      }
    }
    if (state.window == nullptr && state.created.empty() &&
        woken == WAIT_TIMEOUT) {
      const HWND found = FindWindowW(nullptr, state.title.c_str());
      if (found != nullptr && IsWindowVisible(found) &&
          is_top_level_of_awaited(found)) {
        QueryPerformanceCounter(&state.shown);
        state.window = found;
        ++polled_runs;
      }
    }
  }
  awaited = nullptr;

  const bool shown = state.window != nullptr;
  if (shown) PostMessageW(state.window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.get(), shown ? END_TIMEOUT_MS : 0) !=
      WAIT_OBJECT_0) {
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), END_TIMEOUT_MS);
  }
  if (!shown) {
    throw std::runtime_error(
        program.path +
        (ended ? " ended without its window"
               : " showed no window titled \"" + program.title + "\""));
  }
  return milliseconds_between(started, state.shown);
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(narrow(argv[i]));
  const std::optional<startup::Arguments> arguments =
      startup::parse_arguments(args, std::cerr);
  if (!arguments) return 2;
  try {
    startup::run_and_report(*arguments, measure, std::cout);
  } catch (const std::exception& e) {
    std::cerr << "startup_probe: " << e.what() << '\n';
    return 1;
  }
  if (polled_runs > 0) {
    std::cout << "(no window event came in " << polled_runs
              << " runs: those were timed by a poll every " << SAFETY_POLL_MS
              << " ms)\n";
  }
  return 0;
}
