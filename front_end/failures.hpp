// What went wrong, as the user is told: a short Czech summary picked by the
// failure's type, and the failure's exact text as the detail. One table
// serves the windows' boxes and the command line's messages.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "front_end/message_box.hpp"

namespace front_end {

// A transcript the action will not write: one without entries, or an entry
// whose start or duration is negative or not a finite number. Thrown
// before any file is touched; its text names the entry.
class UnusableTranscript : public std::runtime_error {
 public:
  enum class Reason { empty, bad_time };
  UnusableTranscript(Reason reason, const std::string& what)
      : std::runtime_error(what), _reason(reason) {}
  Reason reason() const noexcept { return _reason; }

 private:
  Reason _reason;
};

// The kinds of failure a script tells apart (the command line's exit
// status): no connection to YouTube, YouTube refusing further requests
// from this connection, and the rest.
enum class FailureKind { other, connection, refused };

// The failure being handled (call it inside a catch block) as an error
// box: the summary of its kind, and "Chyba při získávání přepisu: " and
// its text as the detail. `writing`: it came from writing `output_filename`.
MessageBox current_failure_box(const std::string& output_filename,
                               bool writing = false);

FailureKind failure_kind(const std::exception_ptr& failure);

// The kind as a list sees it: YouTube's answer 429 (Too Many Requests) to
// any of its requests also refuses further requests, since the rest of
// the list would meet it again (and prolong it). A single video keeps the
// kind and box of failure_kind.
FailureKind list_failure_kind(const std::exception_ptr& failure);

// The box of the unexpected failure, for work whose own box could not be
// made or handed over (only running out of memory does that).
MessageBox work_ended_box();

// The box of a failure of the window itself, outside the action's work (a
// thread that cannot start, a control the system refused): its text as
// the detail.
MessageBox window_failure_box(const std::exception_ptr& failure);

// The prefix of every failure's detail.
inline constexpr std::string_view DETAIL_PREFIX =
    "Chyba při získávání přepisu: ";

}  // namespace front_end
