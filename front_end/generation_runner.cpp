// Worker threads for the action's steps, and abandoning them when the
// window closes.
#include "front_end/generation_runner.hpp"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "front_end/srt_writer.hpp"

namespace front_end {

namespace {

std::atomic<int> workers{0};

// Thrown into the step when the window closed before its file was started;
// its box is never delivered.
class Abandoned : public std::runtime_error {
 public:
  Abandoned() : std::runtime_error("the window was closed") {}
};

}  // namespace

// What the window and its workers share. `mutex` is held while a file is
// written and while a box is handed over, so that once abandon() holds it
// and sets `abandoned`, neither happens again.
struct GenerationRunner::Shared {
  std::mutex mutex;
  bool abandoned = false;
  Deliver deliver;
};

GenerationRunner::GenerationRunner(Deliver deliver)
    : _shared(std::make_shared<Shared>()) {
  _shared->deliver = std::move(deliver);
}

GenerationRunner::~GenerationRunner() { abandon(); }

void GenerationRunner::retrieve(Generation generation) {
  _generation = std::make_shared<Generation>(std::move(generation));
  _generation->set_writer(
      [shared = std::weak_ptr<Shared>(_shared)](
          const std::vector<sublimo::TranscriptEntry>& transcript,
          const std::string& output_filename) {
        const std::shared_ptr<Shared> state = shared.lock();
        if (!state) throw Abandoned();
        const std::lock_guard lock(state->mutex);
        if (state->abandoned) throw Abandoned();
        write_srt(transcript, output_filename);
      });
  run(&Generation::retrieve);
}

void GenerationRunner::translate() { run(&Generation::translate); }

MessageBox GenerationRunner::decline() const {
  if (!_generation) throw std::logic_error("no question was asked");
  return _generation->decline();
}

void GenerationRunner::abandon() {
  const std::lock_guard lock(_shared->mutex);
  _shared->abandoned = true;
}

bool GenerationRunner::abandoned() const {
  const std::lock_guard lock(_shared->mutex);
  return _shared->abandoned;
}

void GenerationRunner::run(MessageBox (Generation::*step)()) {
  if (!_generation) throw std::logic_error("nothing to run");
  // Made here, on the window's thread, so that the worker has a box to
  // deliver even when it cannot make its own.
  MessageBox ended = work_ended_box();
  ++workers;
  try {
    std::thread([shared = _shared, generation = _generation, step,
                 ended = std::move(ended)]() mutable {
      // Nothing may leave a worker: the process would end. The step
      // reports its own failures in its box; what reaches here (memory
      // running out while the box is made or handed over) ends the work
      // with the prepared box, or, when even that fails, quietly.
      try {
        deliver(*shared, ((*generation).*step)());
      } catch (...) {
        try {
          deliver(*shared, std::move(ended));
        } catch (...) {
        }
      }
      // Let go of everything before counting down, so that a finished
      // count means nothing of the step is left.
      generation.reset();
      shared.reset();
      --workers;
    }).detach();
  } catch (...) {
    --workers;
    throw;
  }
}

void GenerationRunner::deliver(Shared& shared, MessageBox box) {
  const std::lock_guard lock(shared.mutex);
  if (!shared.abandoned) shared.deliver(std::move(box));
}

int GenerationRunner::running_workers() { return workers.load(); }

void GenerationRunner::exit_if_working(int exit_code) {
  if (running_workers() > 0) std::_Exit(exit_code);
}

}  // namespace front_end
