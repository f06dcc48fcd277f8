// The parts of the action's work that every front end shares: the video
// service it asks, the settings it follows, the Channel through which it
// talks to its user while it runs, and the checks of names and
// transcripts it makes before writing.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "front_end/failures.hpp"
#include "front_end/message_box.hpp"
#include "front_end/subtitle_format.hpp"
#include "sublimo/sublimo.hpp"

namespace front_end {

// What the action needs of the video service: a video's catalogue, read
// once per video, the entries of one of its transcripts, and a playlist's
// videos. The program uses YouTubeService; tests stand in for it. Called
// on worker threads.
class CaptionService : public std::enable_shared_from_this<CaptionService> {
 public:
  virtual ~CaptionService() = default;
  virtual sublimo::TranscriptList list_transcripts(
      const std::string& video_id) = 0;
  virtual std::vector<sublimo::TranscriptEntry> fetch(
      const sublimo::Transcript& transcript) = 0;
  virtual sublimo::Playlist list_playlist(const std::string& playlist_id) = 0;
  // A service for one thread that fetches many videos one after another,
  // which may keep its connection from one video to the next; by default
  // this service itself, which must then serve several threads at once.
  virtual std::shared_ptr<CaptionService> lane() { return shared_from_this(); }
};

// Machine translation of a video without a track in the wanted languages:
// asked (the windows; the command line on a terminal), always, or never.
enum class Translation { ask, always, never };

struct ActionSettings {
  // The priority list: the first code found wins, a manually created
  // track before a generated one; translations go into the first code.
  sublimo::LanguageCodes languages = sublimo::LanguageCodes{"cs"};
  Translation translation = Translation::ask;
  // The form the files are written in.
  SubtitleFormat format = SubtitleFormat::srt;
};

// Thrown out of a Channel's calls, and so out of the work, when the work
// was abandoned: its window closed, or "Zastavit" ended a single video's
// fetch. The work ends without a box.
class Abandoned : public std::runtime_error {
 public:
  Abandoned() : std::runtime_error("the work was abandoned") {}
};

// Where a list stands, for the progress bar and its line.
struct Progress {
  std::size_t done = 0;     // videos finished: written, failed or skipped
  std::size_t total = 0;    // videos in the list
  std::size_t current = 0;  // the number of the video started last (1-based)
  std::string title;        // its title

  friend bool operator==(const Progress&, const Progress&) = default;
};

// "Video 3 z 25: Přednáška 3", the title made shown text; "" before any
// video has started.
std::string progress_line(const Progress& progress);

// A video that was not saved, or a list that could not be read, as the
// command line reports it when it happens: which one, the box a single
// video would show for it, and the kind of its failure (for the exit
// status).
struct FailureReport {
  std::size_t position = 0;  // in its list, from 1; 0 outside a list
  std::string title;         // the video's as shown; empty outside a list
  MessageBox box;
  FailureKind kind = FailureKind::other;

  friend bool operator==(const FailureReport&, const FailureReport&) = default;
};

// How work talks to its user while it runs. Called on the work's threads
// (a list's two at once); each call may throw Abandoned.
class Channel {
 public:
  virtual ~Channel() = default;
  // A list's progress: at its start and after each video.
  virtual void progress(const Progress& progress) = 0;
  // A question box; true for "Ano". Waits for the answer.
  virtual bool ask(const MessageBox& question) = 0;
  // The save dialog, proposing `proposal` (a bare file name); the chosen
  // path, or none when cancelled.
  virtual std::optional<std::string> ask_file_name(
      const std::string& proposal) = 0;
  // The folder dialog, proposing `proposal` (a folder, or empty for the
  // remembered one); the chosen folder, or none when cancelled.
  virtual std::optional<std::string> ask_folder(
      const std::string& proposal) = 0;
  // "Zastavit" was pressed: a list takes no further video.
  virtual bool stop_requested() = 0;
  // Writes `transcript` to `file` in `format` (write_subtitles), whole or
  // not at all.
  virtual void write(const std::vector<sublimo::TranscriptEntry>& transcript,
                     const std::string& file, SubtitleFormat format) = 0;
  // `file` has been written.
  virtual void written(const std::string& /*file*/) {}
  // A failure, as it happens: each video of a list not saved (unplayable
  // ones too), a single video's failure and a list that cannot be read,
  // each before its box. The windows show the boxes alone.
  virtual void failed(const FailureReport& /*report*/) {}
};

// One press's work, from its first request to its last box.
class Work {
 public:
  virtual ~Work() = default;
  // The last box; none when the work ended quietly (a dialog cancelled).
  virtual std::optional<MessageBox> run(Channel& channel) = 0;
};

// The save dialog, proposing `proposal` (a bare file name): the window
// asks for the file a single video goes to.
struct FileNameNeeded {
  std::string proposal;
  friend bool operator==(const FileNameNeeded&,
                         const FileNameNeeded&) = default;
};

// The folder dialog, proposing `proposal` (a folder; empty for the one
// remembered): the window asks for the folder a list goes to. Returned by
// start_generation for a playlist address with an empty folder field: the
// window puts the chosen folder into the field and starts again; Cancel
// ends the press quietly.
struct FolderNeeded {
  std::string proposal;
  friend bool operator==(const FolderNeeded&, const FolderNeeded&) = default;
};

// The transcript's entries as the action writes them, or
// UnusableTranscript: none at all, or an entry whose start or duration is
// negative or not finite (or whose end overflows).
void check_usable(const std::vector<sublimo::TranscriptEntry>& transcript);

// The box for "Zadejte název souboru, ne složku." and the other checks of
// a single video's file name (as typed, and settled with its suffix);
// none when the name will do.
std::optional<MessageBox> file_name_box(std::string_view typed,
                                        const std::string& settled);

}  // namespace front_end
