// One video's work: its catalogue, the wanted track or a machine
// translation of another, and the subtitle file. The single-video press runs it
// alone; a list runs its steps for each of its videos.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "front_end/work.hpp"

namespace front_end {

// What fetching one video gave: its entries, the code of their language
// (the track's, or the one translated into), and the name of the
// language they were machine-translated from (empty when they were not).
struct Fetched {
  std::vector<sublimo::TranscriptEntry> entries;
  std::string language_code;
  std::string translated_from;
};

// Asks the user whether to machine-translate `source`, the video's first
// track that YouTube can put into the wanted language.
using TranslationDecision = std::function<bool(const sublimo::Transcript&)>;

// The entries of the first track of `catalogue` in `settings.languages`
// (a manually created track before a generated one of the same code); when
// there is none, the translation of the first translatable track (manually
// created tracks first) into the first wanted language, if
// `settings.translation` says so (Translation::ask: if `decide` answers
// yes). Otherwise the NoTranscriptFound of the search is thrown on. The
// entries are checked (check_usable).
Fetched fetch_wanted(CaptionService& service,
                     const sublimo::TranscriptList& catalogue,
                     const ActionSettings& settings,
                     const TranslationDecision& decide);

// The single-video press.
class VideoWork final : public Work {
 public:
  // `output_filename` settled with its suffix, or empty: the save dialog
  // asks for a name once the catalogue (and the video's title) is known.
  VideoWork(std::shared_ptr<CaptionService> service, ActionSettings settings,
            std::string video_id, std::string output_filename);

  std::optional<MessageBox> run(Channel& channel) override;

 private:
  std::shared_ptr<CaptionService> _service;
  ActionSettings _settings;
  std::string _video_id;
  std::string _output_filename;
};

}  // namespace front_end
