// Runs the action's work off the window's thread, so that the window keeps
// painting and moving while captions are fetched, and lets the window be
// closed, or the work stopped, at any moment.
//
// What runs where: the window's thread calls every member; the work runs on
// a worker thread of its own (a list's second lane on one more), and what
// it has to show travels back through `deliver`, which the worker calls,
// as events tagged with the number of the work. The window answers a
// question or a dialog through answer(); the worker waits for that.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "front_end/work.hpp"

namespace front_end {

// The work is over: its last box, or none when it ended quietly.
struct Finished {
  std::optional<MessageBox> box;
  friend bool operator==(const Finished&, const Finished&) = default;
};

// What the work asks of the window. A MessageBox is a question, answered
// "Ano" or "Ne"; the dialogs are answered with a path or none.
using Event =
    std::variant<Progress, MessageBox, FileNameNeeded, FolderNeeded, Finished>;

class GenerationRunner {
 public:
  // `deliver` hands an event of work number `work` to the window's thread
  // without waiting for the window (Qt: a queued call; Win32: PostMessage).
  // It is called on the work's threads, never for a work that was
  // abandoned. When handing over the last box throws, it is called once
  // more with a box saying that the work ended unexpectedly; a second
  // failure ends the worker quietly.
  using Deliver = std::function<void(std::uint64_t work, Event event)>;
  explicit GenerationRunner(Deliver deliver);
  // Abandons work still in progress.
  ~GenerationRunner();
  GenerationRunner(const GenerationRunner&) = delete;
  GenerationRunner& operator=(const GenerationRunner&) = delete;

  // Runs `work` on a worker thread and returns its number, which its
  // events carry. A work stopped at once may still be ending on its own
  // thread; its events are no longer accepted.
  std::uint64_t start(std::unique_ptr<Work> work);

  // Whether an event of work number `work`, arriving now, is for the
  // window: the work is the current one and was neither abandoned nor
  // stopped at once. An event queued just before is dropped otherwise.
  bool accepts(std::uint64_t work) const;

  // The answer to the question or dialog of the current work's last event.
  void answer(bool yes);
  void answer(std::optional<std::string> chosen);

  // "Zastavit": a list (work that has shown progress) takes no further
  // video, finishes those in hand and delivers its box; any other work is
  // abandoned at once: nothing more is delivered, no file is started.
  void stop();

  // The window is closing: no event is delivered from here on, and no file
  // is started. A file being written is finished on its thread (this does
  // not wait for it; exit_if_working does); the network part is left to
  // end by itself, its outcome dropped.
  void abandon();
  // Whether abandon() was called.
  bool abandoned() const;

  // Worker threads of this process still running, abandoned ones included.
  static int running_workers();
  // Ends the process with `exit_code` when a worker still runs, once the
  // files being written are whole, so that the process's static objects
  // (curl's among them) are never torn down under it; otherwise returns.
  // The program calls this when its window has closed.
  static void exit_if_working(int exit_code);

  // For tests: `hook` runs on the work's thread as each file of the works
  // started from now on is about to be written, outside every lock.
  void set_before_write(std::function<void()> hook) {
    _before_write = std::move(hook);
  }

 private:
  struct Job;
  class WorkChannel;

  Deliver _deliver;
  std::function<void()> _before_write;
  std::shared_ptr<Job> _job;
  std::uint64_t _next_work = 1;
  bool _abandoned = false;
};

}  // namespace front_end
