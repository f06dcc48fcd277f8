// Worker threads for the action's work, the channel through which the work
// asks the window, and abandoning the work when the window closes.
#include "front_end/generation_runner.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "front_end/failures.hpp"
#include "front_end/srt_writer.hpp"

namespace front_end {

namespace {

std::atomic<int> workers{0};

// Files being written by any work of this process: the process waits for
// them before it ends with work still running.
std::mutex writes_mutex;
std::condition_variable writes_ended;
int writes = 0;

// Counts a write from its start to its end.
class WriteInProgress {
 public:
  WriteInProgress() {
    const std::lock_guard lock(writes_mutex);
    ++writes;
  }
  ~WriteInProgress() {
    {
      const std::lock_guard lock(writes_mutex);
      --writes;
    }
    writes_ended.notify_all();
  }
  WriteInProgress(const WriteInProgress&) = delete;
  WriteInProgress& operator=(const WriteInProgress&) = delete;
};

using Reply = std::variant<bool, std::optional<std::string>>;

}  // namespace

// What the window and one work's threads share. `mutex` is held while a
// write is begun and while an event is handed over, so that once the
// window holds it and sets `abandoned`, neither happens again; a write
// itself goes on outside it, so that a slow disk never holds the window.
struct GenerationRunner::Job {
  Job(std::uint64_t number, Deliver deliver, std::function<void()> before_write)
      : number(number),
        deliver(std::move(deliver)),
        before_write(std::move(before_write)) {}

  const std::uint64_t number;
  const Deliver deliver;
  const std::function<void()> before_write;
  std::mutex mutex;
  std::condition_variable answered;
  bool abandoned = false;
  bool stopping = false;
  // A list has shown progress: "Zastavit" lets it finish what it holds.
  bool shows_progress = false;
  std::optional<Reply> reply;

  // Hands `event` over unless the work was abandoned; the caller holds
  // `mutex`.
  void hand_over(Event event) {
    if (abandoned) throw Abandoned();
    deliver(number, std::move(event));
  }
};

// The work's side: each call checks for abandonment first.
class GenerationRunner::WorkChannel final : public Channel {
 public:
  explicit WorkChannel(std::shared_ptr<Job> job) : _job(std::move(job)) {}

  void progress(const Progress& progress) override {
    const std::lock_guard lock(_job->mutex);
    _job->shows_progress = true;
    _job->hand_over(progress);
  }

  bool ask(const MessageBox& question) override {
    return std::get<bool>(wait_for_answer(question));
  }

  std::optional<std::string> ask_file_name(
      const std::string& proposal) override {
    return std::get<std::optional<std::string>>(
        wait_for_answer(FileNameNeeded{proposal}));
  }

  std::optional<std::string> ask_folder(const std::string& proposal) override {
    return std::get<std::optional<std::string>>(
        wait_for_answer(FolderNeeded{proposal}));
  }

  bool stop_requested() override {
    const std::lock_guard lock(_job->mutex);
    return _job->stopping;
  }

  void write(const std::vector<sublimo::TranscriptEntry>& transcript,
             const std::string& file, SubtitleFormat format) override {
    std::optional<WriteInProgress> counted;
    {
      // Begun under the lock: no write starts once the work is abandoned.
      const std::lock_guard lock(_job->mutex);
      if (_job->abandoned) throw Abandoned();
      counted.emplace();
    }
    // Finished whatever the window does meanwhile; the process waits for
    // it before it ends (exit_if_working).
    if (_job->before_write) _job->before_write();
    write_subtitles(transcript, file, format);
  }

 private:
  Reply wait_for_answer(Event event) {
    // One question at a time, whichever of a list's lanes asks.
    const std::lock_guard asking(_asking);
    std::unique_lock lock(_job->mutex);
    _job->reply.reset();
    _job->hand_over(std::move(event));
    _job->answered.wait(lock, [&] { return _job->reply || _job->abandoned; });
    if (_job->abandoned) throw Abandoned();
    Reply reply = std::move(*_job->reply);
    _job->reply.reset();
    return reply;
  }

  std::shared_ptr<Job> _job;
  std::mutex _asking;
};

GenerationRunner::GenerationRunner(Deliver deliver)
    : _deliver(std::move(deliver)) {}

GenerationRunner::~GenerationRunner() { abandon(); }

std::uint64_t GenerationRunner::start(std::unique_ptr<Work> work) {
  if (!work) throw std::logic_error("nothing to run");
  if (_abandoned) throw std::logic_error("the window has closed");
  auto job = std::make_shared<Job>(_next_work++, _deliver, _before_write);
  // Made here, on the window's thread, so that the worker has a box to
  // deliver even when it cannot make its own.
  MessageBox ended = work_ended_box();
  ++workers;
  try {
    std::thread([job, work = std::move(work),
                 ended = std::move(ended)]() mutable {
      // Nothing may leave a worker: the process would end. The work
      // reports its own failures in its box; what reaches here (memory
      // running out while the box is made or handed over) ends the work
      // with the prepared box, or, when even that fails, quietly.
      bool over = false;
      Finished finished;
      try {
        WorkChannel channel(job);
        finished.box = work->run(channel);
      } catch (const Abandoned&) {
        over = true;
      } catch (...) {
        finished.box = ended;
      }
      if (!over) {
        try {
          const std::lock_guard lock(job->mutex);
          job->hand_over(std::move(finished));
        } catch (const Abandoned&) {
        } catch (...) {
          try {
            const std::lock_guard lock(job->mutex);
            job->hand_over(Finished{std::move(ended)});
          } catch (...) {
          }
        }
      }
      // Let go of everything before counting down, so that a finished
      // count means nothing of the work is left.
      work.reset();
      job.reset();
      --workers;
    }).detach();
  } catch (...) {
    --workers;
    throw;
  }
  _job = std::move(job);
  return _job->number;
}

bool GenerationRunner::accepts(std::uint64_t work) const {
  if (_abandoned || !_job) return false;
  const std::lock_guard lock(_job->mutex);
  return work == _job->number && !_job->abandoned;
}

void GenerationRunner::answer(bool yes) {
  if (!_job) return;
  {
    const std::lock_guard lock(_job->mutex);
    _job->reply = yes;
  }
  _job->answered.notify_all();
}

void GenerationRunner::answer(std::optional<std::string> chosen) {
  if (!_job) return;
  {
    const std::lock_guard lock(_job->mutex);
    _job->reply = std::move(chosen);
  }
  _job->answered.notify_all();
}

void GenerationRunner::stop() {
  if (!_job) return;
  {
    const std::lock_guard lock(_job->mutex);
    if (_job->shows_progress) {
      _job->stopping = true;
    } else {
      _job->abandoned = true;
    }
  }
  _job->answered.notify_all();
}

void GenerationRunner::abandon() {
  _abandoned = true;
  if (!_job) return;
  {
    const std::lock_guard lock(_job->mutex);
    _job->abandoned = true;
  }
  _job->answered.notify_all();
}

bool GenerationRunner::abandoned() const { return _abandoned; }

int GenerationRunner::running_workers() { return workers.load(); }

void GenerationRunner::exit_if_working(int exit_code) {
  if (running_workers() == 0) return;
  {
    std::unique_lock lock(writes_mutex);
    writes_ended.wait(lock, [] { return writes == 0; });
  }
  std::_Exit(exit_code);
}

}  // namespace front_end
