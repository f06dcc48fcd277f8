// A list's work: many videos into one folder, two at a time, with the
// progress shown, the translation question asked once, "Zastavit" after
// the videos in hand, and one box at the end. Also the press on a video
// opened from a playlist, which asks first whether to save the whole list.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "front_end/work.hpp"

namespace front_end {

// One video of a list.
struct ListItem {
  std::string video_id;
  // As listed; empty when not known yet (a list of addresses): the
  // catalogue's title is used then.
  std::string title;
  std::size_t position = 0;  // as the list numbers it, from 1
  bool is_playable = true;
};

// How a list's files are named: "{position} {title}.srt" for a playlist
// (the position zero-padded to the digits the list needs), "{title}.srt"
// for a list of addresses, with the format's suffix and, before it, the
// mark of a language other than Czech ("01 Úvod.en.vtt"). Names that come
// out equal are numbered.
enum class ListNaming { numbered, by_title };

// How a list ended, video by video, for the command line's exit status.
struct ListOutcome {
  std::size_t total = 0;
  std::size_t saved = 0;
  std::size_t failed = 0;          // unplayable ones included
  bool connection_failed = false;  // some video failed for the connection
  bool refused = false;            // YouTube refused further requests
  bool stopped = false;            // "Zastavit" ended it early
};

class ListWork final : public Work {
 public:
  // The videos: a playlist by its id (read first), a playlist already
  // read, or videos given one by one (the command line's list of
  // addresses).
  using Source =
      std::variant<std::string, sublimo::Playlist, std::vector<ListItem>>;

  ListWork(std::shared_ptr<CaptionService> service, ActionSettings settings,
           std::string folder, Source source,
           ListNaming naming = ListNaming::numbered);

  std::optional<MessageBox> run(Channel& channel) override;

  // How many videos are fetched at once: 2 (at most), or 1, one after
  // another, for a comparison.
  void set_lanes(std::size_t lanes) { _lanes = lanes < 2 ? 1 : 2; }

  // How the last run ended.
  const ListOutcome& outcome() const { return _outcome; }

 private:
  struct Run;

  std::shared_ptr<CaptionService> _service;
  ActionSettings _settings;
  std::string _folder;
  Source _source;
  ListNaming _naming;
  std::size_t _lanes = 2;
  ListOutcome _outcome;
};

// The press on a video opened from a playlist ("watch?v=…&list=…"): the
// playlist is read, and the user asked whether to save all its videos
// (into a folder: the field's, when it names one, or one chosen in the
// folder dialog) or only this video (under the field's name, or one chosen
// in the save dialog). A playlist that cannot be read gives the single
// video without a question.
class VideoInListWork final : public Work {
 public:
  VideoInListWork(std::shared_ptr<CaptionService> service,
                  ActionSettings settings, std::string video_id,
                  std::string playlist_id, std::string typed_output);

  std::optional<MessageBox> run(Channel& channel) override;

 private:
  std::shared_ptr<CaptionService> _service;
  ActionSettings _settings;
  std::string _video_id;
  std::string _playlist_id;
  std::string _typed_output;
};

}  // namespace front_end
