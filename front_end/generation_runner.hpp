// Runs the steps of the "Generuj" action off the window's thread, so that
// the window keeps painting and moving while captions are fetched, and
// lets the window be closed at any moment.
//
// What runs where: the window's thread calls every member; each step runs
// on a worker thread of its own, one step at a time, and its box travels
// back through `deliver`, which the worker calls. Only the Generation of
// the step in progress is touched by the worker; the window touches it
// again only after the step's box has arrived.
#pragma once

#include <functional>
#include <memory>

#include "front_end/generate_action.hpp"

namespace front_end {

class GenerationRunner {
 public:
  // `deliver` hands a finished step's box to the window's thread without
  // waiting for the window (Qt: a queued call; Win32: PostMessage). It is
  // called on the worker thread, never after abandon() has returned. When
  // it throws, it is called once more with a box saying that the work
  // ended unexpectedly; a second failure ends the worker quietly.
  using Deliver = std::function<void(MessageBox)>;
  explicit GenerationRunner(Deliver deliver);
  // Abandons work still in progress.
  ~GenerationRunner();
  GenerationRunner(const GenerationRunner&) = delete;
  GenerationRunner& operator=(const GenerationRunner&) = delete;

  // Starts retrieve() of `generation` on a worker thread.
  void retrieve(Generation generation);
  // After a question box: starts translate() on a worker thread...
  void translate();
  // ...or gives the box for "Ne" at once.
  MessageBox decline() const;

  // The window is closing: no box is delivered from here on, and no file
  // is started. A file being written is finished first (this waits for
  // it, milliseconds); the network part is left to end by itself, its
  // outcome dropped.
  void abandon();
  // Whether abandon() was called: a box that arrives afterwards, queued
  // before the close, is the window's to drop.
  bool abandoned() const;

  // Worker threads of this process still running, abandoned ones included.
  static int running_workers();
  // Ends the process at once with `exit_code` when a worker still runs, so
  // that the process's static objects (curl's among them) are never torn
  // down under it; otherwise returns. The program calls this when its
  // window has closed.
  static void exit_if_working(int exit_code);

 private:
  struct Shared;
  void run(MessageBox (Generation::*step)());
  // Hands `box` over unless the work was abandoned.
  static void deliver(Shared& shared, MessageBox box);

  std::shared_ptr<Shared> _shared;
  std::shared_ptr<Generation> _generation;
};

}  // namespace front_end
