// The "Generuj" action without a window toolkit: from the two fields to the
// message box the window shows. Both windows (Qt on Linux, Win32 on
// Windows) drive it the same way; they differ only in how they show a box
// and how an outcome reaches their own thread.
//
// What runs where: start() and decline() run on the window's thread;
// retrieve() and translate() do the network and the file, so the window
// runs them on a worker thread (GenerationRunner), one at a time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sublimo/sublimo.hpp"

namespace front_end {

// The 11-character video id in `video_url`, or none: the first match of
// "(?:v=|\/)([0-9A-Za-z_-]{11}).*" searched in the address as typed.
std::optional<std::string> extract_video_id(std::string_view video_url);

// `output_filename` with ".srt" appended unless it already ends with it
// (exactly, case-sensitive).
std::string with_srt_suffix(std::string output_filename);

enum class BoxKind {
  information,  // OK, and "Otevřít složku" when a file was written
  error,        // OK
  question,     // "Ano" and "Ne"; closing the box answers "Ne"
};

// A modal message box: its icon, its title, a short Czech summary, and for
// a failure the exact text behind it. All texts are plain text.
struct MessageBox {
  BoxKind kind;
  std::string title;
  // The text the box shows: what happened, in a sentence or two.
  std::string summary;
  // A failure's exact text, "Chyba při získávání přepisu: " and the
  // failure's own (English) message, which a bug report needs: shown on
  // demand. Empty for boxes that are not failures.
  std::string detail = {};
  // A success's file, as named (against the working directory when it is
  // relative), whose folder "Otevřít složku" opens. Empty for other boxes.
  std::string written_file = {};

  friend bool operator==(const MessageBox&, const MessageBox&) = default;
};

// The box that ends work whose own box could not be made or handed over
// (only running out of memory does that): the unexpected failure's summary.
MessageBox work_ended_box();

// What the action needs of the video service: a video's catalogue, read
// once per press, and the entries of one of its transcripts. The program
// uses YouTubeService; tests stand in for it. Called on the worker thread,
// by one worker at a time.
class CaptionService {
 public:
  virtual ~CaptionService() = default;
  virtual sublimo::TranscriptList list_transcripts(
      const std::string& video_id) = 0;
  virtual std::vector<sublimo::TranscriptEntry> fetch(
      const sublimo::Transcript& transcript) = 0;
};

// YouTube through the sublimo package: no proxies, no cookie file, markup
// removed.
class YouTubeService final : public CaptionService {
 public:
  sublimo::TranscriptList list_transcripts(
      const std::string& video_id) override;
  std::vector<sublimo::TranscriptEntry> fetch(
      const sublimo::Transcript& transcript) override;
};

// An empty file-name field: the window asks for a name in its save dialog,
// proposing `proposal` ("{id}.srt"), puts the chosen path into the field
// and starts again; Cancel ends the press quietly.
struct FileNameNeeded {
  std::string proposal;

  friend bool operator==(const FileNameNeeded&,
                         const FileNameNeeded&) = default;
};

class Generation;
using Start = std::variant<MessageBox, FileNameNeeded, Generation>;

// One press of "Generuj", from the fields to the last box.
class Generation {
 public:
  // Window thread: the fields exactly as typed. Without a video id in the
  // address, the error box to show; with an empty (or blank) file name,
  // the request for one; with a name the system refuses (Windows' device
  // names and characters, checked on Windows only), its error box. In each
  // case nothing else happens. Otherwise the work to run.
  static Start start(std::shared_ptr<CaptionService> service,
                     std::string_view video_url,
                     std::string_view output_filename);

  // The file the work writes: the name as typed, ".srt" added.
  const std::string& output_filename() const { return _output_filename; }

  // Worker thread: reads the catalogue once, fetches the Czech transcript
  // (a manually created track before a generated one) and writes the file.
  // Returns the success box or the error box; or, when the video has no
  // Czech track but a track YouTube can translate into Czech, the question
  // whose answer goes to translate() or decline().
  MessageBox retrieve();
  // Worker thread, after "Ano": the source track translated into Czech,
  // written under the same file rules. The catalogue of retrieve() is
  // reused: no second watch-page request.
  MessageBox translate();
  // Window thread, after "Ne" or a closed question: the error box the
  // video without a Czech track gives.
  MessageBox decline() const;

  // How the file is written: write_srt unless replaced. GenerationRunner
  // wraps it, so that closing the window never cuts a file short.
  using Writer = std::function<void(
      const std::vector<sublimo::TranscriptEntry>&, const std::string&)>;
  void set_writer(Writer writer) { _write = std::move(writer); }

 private:
  Generation(std::shared_ptr<CaptionService> service, std::string video_id,
             std::string output_filename);

  MessageBox write(const std::vector<sublimo::TranscriptEntry>& transcript,
                   const std::string& success_text);

  std::shared_ptr<CaptionService> _service;
  std::string _video_id;
  std::string _output_filename;
  Writer _write;
  // Kept between retrieve() and the answer to its question.
  std::optional<sublimo::Transcript> _translation_source;
  MessageBox _no_czech_box{BoxKind::error, {}, {}};
};

}  // namespace front_end
