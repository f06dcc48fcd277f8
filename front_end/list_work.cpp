// A list's videos, two at a time, and the box that sums them up.
#include "front_end/list_work.hpp"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "front_end/action_texts.hpp"
#include "front_end/failures.hpp"
#include "front_end/file_names.hpp"
#include "front_end/folders.hpp"
#include "front_end/video_work.hpp"
#include "textfs/file.hpp"
#include "textfs/utf8.hpp"

namespace front_end {

namespace {

// A video's file in the list's folder.
std::string in_folder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  if (last == '/' || (textfs::BACKSLASH_SEPARATES && last == '\\')) {
    return folder + name;
  }
  return folder + textfs::PREFERRED_SEPARATOR + name;
}

std::vector<ListItem> items_of(const sublimo::Playlist& playlist) {
  std::vector<ListItem> items;
  items.reserve(playlist.videos.size());
  for (const sublimo::PlaylistVideo& video : playlist.videos) {
    items.push_back(
        {video.video_id, video.title, video.position, video.is_playable});
  }
  return items;
}

// Why an unplayable video was not saved, in a failure's report.
constexpr const char* UNPLAYABLE = "Video nelze přehrát.";

std::string shown_title(const ListItem& item) {
  return item.title.empty() ? item.video_id : item.title;
}

}  // namespace

// One run of a list: its videos, their outcomes, and what the two lanes
// share. `mutex` guards everything below it.
struct ListWork::Run {
  enum class State { not_reached, saved, failed, unplayable };
  struct Result {
    State state = State::not_reached;
    std::string summary;  // why a failed video was not saved
    FailureKind kind = FailureKind::other;
  };
  enum class Decision { unknown, asking, yes, no };

  Run(const ActionSettings& settings, std::string folder,
      std::vector<ListItem> items, ListNaming naming)
      : settings(settings),
        folder(std::move(folder)),
        items(std::move(items)),
        naming(naming),
        room(language_mark_room(settings.languages)),
        names(this->items.size()),
        proposed(this->items.size()),
        results(this->items.size()) {
    if (naming == ListNaming::numbered) {
      // Named before any video is fetched, in the list's order, so that
      // equal titles are numbered the same way in every run.
      std::size_t highest = 0;
      for (const ListItem& item : this->items) {
        highest = std::max(highest, item.position);
      }
      for (std::size_t i = 0; i < this->items.size(); ++i) {
        const ListItem& item = this->items[i];
        if (!item.is_playable) continue;
        names[i] = taken.claim(
            title_file_name(
                padded_position(item.position, highest) + " " + item.title,
                padded_position(item.position, highest) + " " + item.video_id,
                settings.format, room),
            suffix_of(settings.format));
      }
      settled = this->items.size();
    }
  }

  const ActionSettings& settings;
  const std::string folder;
  const std::vector<ListItem> items;
  const ListNaming naming;
  // Kept in every name for the mark of any wanted language but Czech.
  const std::size_t room;
  FileNames taken;

  // One file written at a time, so that a name that turns out to be a file
  // written earlier in this run (a folder that ignores case on Linux) is
  // seen before it is written over. Taken outside `mutex`.
  std::mutex write_mutex;
  std::set<std::string> written;  // the files' identities

  std::mutex mutex;
  std::condition_variable decided;
  // The files' names. A numbered list's are made up front. A list of
  // addresses learns a title only when the video's catalogue is read, in
  // whatever order the lanes get there: each video proposes its name then
  // (or none, when it failed before), and names are claimed in the list's
  // order up to the first video not heard from, so that equal titles are
  // numbered by position in every run. A video waits for its name only
  // when it is about to write, by which time every earlier video in hand
  // has read its catalogue.
  std::vector<std::string> names;
  std::vector<std::optional<std::string>> proposed;  // "": needs no name
  std::size_t settled = 0;  // names[0, settled) are final
  std::condition_variable named;
  std::vector<Result> results;
  std::size_t next = 0;
  std::size_t done = 0;
  bool stopped = false;
  bool refused = false;
  bool abandoned = false;
  Decision decision = Decision::unknown;

  Progress progress(std::size_t current, const std::string& title) {
    const std::lock_guard lock(mutex);
    return {done, items.size(), current, title};
  }

  // The next playable video to fetch, or none when the list is over or
  // stopped. Unplayable ones on the way are counted as skipped.
  std::optional<std::size_t> take(Channel& channel) {
    const bool stop = channel.stop_requested();
    std::vector<std::size_t> skipped;
    std::optional<std::size_t> taken;
    {
      const std::lock_guard lock(mutex);
      while (next < items.size() && !items[next].is_playable) {
        results[next].state = State::unplayable;
        propose_locked(next, {});
        skipped.push_back(next);
        ++done;
        ++next;
      }
      // Stopping after the last video has been taken stops nothing.
      if (stop && next < items.size()) stopped = true;
      if (!stopped && !refused && !abandoned && next < items.size()) {
        taken = next++;
      }
    }
    for (const std::size_t index : skipped) {
      report(channel, {items[index].position, shown_title(items[index]),
                       MessageBox{BoxKind::error, "Chyba", UNPLAYABLE}});
    }
    return taken;
  }

  // The work is abandoned: every wait ends. The caller holds `mutex`.
  void abandon_locked() {
    abandoned = true;
    decided.notify_all();
    named.notify_all();
  }

  // `name` for the video at `index` (empty: none), and the names of the
  // list settled as far as proposals reach. The caller holds `mutex`.
  void propose_locked(std::size_t index, std::string name) {
    if (settled > index || proposed[index]) return;
    proposed[index] = std::move(name);
    bool advanced = false;
    while (settled < items.size() && proposed[settled]) {
      if (!proposed[settled]->empty()) {
        names[settled] =
            taken.claim(*proposed[settled], suffix_of(settings.format));
      }
      ++settled;
      advanced = true;
    }
    if (advanced) named.notify_all();
  }

  void propose(std::size_t index, std::string name) {
    const std::lock_guard lock(mutex);
    propose_locked(index, std::move(name));
  }

  // The name of the video at `index`, once every earlier one is settled.
  std::string name_of(std::size_t index) {
    std::unique_lock lock(mutex);
    named.wait(lock, [&] { return settled > index || abandoned; });
    if (settled <= index) throw Abandoned();
    return names[index];
  }

  // Writes `entries` as the file `name` in the folder, unless that file is
  // one written earlier in this run: then as the next free numbered name.
  // Returns the file written.
  std::string write_new(Channel& channel,
                        const std::vector<sublimo::TranscriptEntry>& entries,
                        std::string name, std::string_view suffix) {
    const std::lock_guard lock(write_mutex);
    std::string file = in_folder(folder, name);
    for (std::string identity = textfs::file_identity(file);
         !identity.empty() && written.count(identity) != 0;
         identity = textfs::file_identity(file)) {
      name = taken.claim(name, suffix);
      file = in_folder(folder, name);
    }
    channel.write(entries, file, settings.format);
    const std::string identity = textfs::file_identity(file);
    if (!identity.empty()) written.insert(identity);
    return file;
  }

  // Tells `channel` of a video not saved; outside the lock, as the
  // channel may take its time.
  void report(Channel& channel, const FailureReport& failure) {
    try {
      channel.failed(failure);
    } catch (const Abandoned&) {
      const std::lock_guard lock(mutex);
      abandon_locked();
      throw;
    }
  }

  // Whether to machine-translate: asked once, by the first lane that needs
  // it; the other lane waits for that answer.
  bool decide(Channel& channel, const std::string& title) {
    std::unique_lock lock(mutex);
    decided.wait(lock, [&] { return decision != Decision::asking; });
    if (abandoned) throw Abandoned();
    if (decision != Decision::unknown) return decision == Decision::yes;
    decision = Decision::asking;
    lock.unlock();
    bool yes = false;
    try {
      yes = channel.ask(list_translation_question(settings.languages, title));
    } catch (...) {
      lock.lock();
      decision = Decision::unknown;
      abandon_locked();  // nothing but Abandoned leaves a question unanswered
      throw;
    }
    lock.lock();
    decision = yes ? Decision::yes : Decision::no;
    decided.notify_all();
    return yes;
  }

  void fetch(std::size_t index, CaptionService& service, Channel& channel) {
    const ListItem& item = items[index];
    Result result;
    std::string file;
    bool writing = false;
    std::string title = item.title;
    MessageBox failure{BoxKind::error, {}, {}};
    try {
      const sublimo::TranscriptList catalogue =
          service.list_transcripts(item.video_id);
      if (title.empty()) title = catalogue.title();
      propose(index,
              title_file_name(title, item.video_id, settings.format, room));
      const Fetched fetched = fetch_wanted(
          service, catalogue, settings, [&](const sublimo::Transcript&) {
            return decide(channel, title.empty() ? item.video_id : title);
          });
      std::string name = name_of(index);
      file = in_folder(folder, name);
      // The file's language is known now: its mark goes into the name,
      // which is claimed too, so that it cannot be another title's
      // ("Úvod" in English and a Czech "Úvod.en").
      std::string suffix(suffix_of(settings.format));
      const std::string marked =
          with_language_mark(name, fetched.language_code, settings.format);
      if (marked != name) {
        suffix = "." + fetched.language_code + suffix;
        name = taken.claim(marked, suffix);
        file = in_folder(folder, name);
      }
      writing = true;
      file = write_new(channel, fetched.entries, std::move(name), suffix);
      result.state = State::saved;
    } catch (const Abandoned&) {
      const std::lock_guard lock(mutex);
      propose_locked(index, {});
      abandon_locked();
      throw;
    } catch (...) {
      propose(index, {});
      result.state = State::failed;
      failure = current_failure_box(file, writing);
      result.summary = failure.summary;
      result.kind = list_failure_kind(std::current_exception());
    }
    if (result.state == State::saved) channel.written(file);
    const FailureKind kind = result.kind;
    {
      const std::lock_guard lock(mutex);
      if (result.kind == FailureKind::refused) refused = true;
      results[index] = std::move(result);
      ++done;
    }
    if (!failure.summary.empty()) {
      report(channel, {item.position, title.empty() ? item.video_id : title,
                       std::move(failure), kind});
    }
  }

  void lane(CaptionService& service, Channel& channel) {
    while (const std::optional<std::size_t> index = take(channel)) {
      const ListItem& item = items[*index];
      channel.progress(progress(item.position, shown_title(item)));
      fetch(*index, service, channel);
    }
  }

  ListOutcome outcome() const {
    ListOutcome outcome;
    outcome.total = items.size();
    outcome.stopped = stopped;
    outcome.refused = refused;
    for (std::size_t i = 0; i < results.size(); ++i) {
      const Result& result = results[i];
      if (result.state == State::saved) ++outcome.saved;
      if (result.state == State::failed || !items[i].is_playable) {
        ++outcome.failed;
      }
      if (result.kind == FailureKind::connection) {
        outcome.connection_failed = true;
      }
    }
    return outcome;
  }

  MessageBox summary_box() const {
    const ListOutcome counts = outcome();
    std::size_t not_reached = 0;
    std::string detail;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const Result& result = results[i];
      std::string why;
      // An unplayable video a stopped list never reached is still one.
      const State state =
          items[i].is_playable ? result.state : State::unplayable;
      switch (state) {
        case State::saved:
          continue;
        case State::failed:
          why = result.summary;
          break;
        case State::unplayable:
          why = "nelze přehrát";
          break;
        case State::not_reached:
          ++not_reached;
          why = refused ? "neuloženo, YouTube odmítl další požadavky"
                        : "neuloženo, ukládání bylo zastaveno";
          break;
      }
      if (!detail.empty()) detail += '\n';
      detail += std::to_string(items[i].position) + ". " +
                shown_title(items[i]) + ": " + why;
    }
    std::string summary =
        counts.saved == 0
            ? std::string("Nic se neuložilo.")
            : "Uloženo " + std::to_string(counts.saved) + " z " +
                  (items.size() == 1
                       ? std::string("1 titulku")
                       : std::to_string(items.size()) + " titulků") +
                  " do složky „" + folder + "“.";
    if (refused) {
      summary +=
          " YouTube teď z tohoto připojení odmítá další požadavky a chce "
          "ověřit, že nejste robot";
      if (not_reached == 0) {
        summary += ".";
      } else {
        const bool few = not_reached >= 2 && not_reached <= 4;
        summary += (few ? "; zbývají " : "; zbývá ") +
                   czech_count(not_reached, "video", "videa", "videí") + ".";
      }
      summary += " Zkuste to později.";
    } else if (stopped) {
      summary += " Ukládání bylo zastaveno.";
    }
    const bool failure = counts.saved == 0 && !stopped;
    MessageBox box{failure ? BoxKind::error : BoxKind::information,
                   failure ? "Chyba" : "Hotovo", summary, detail};
    if (counts.saved > 0) box.written_folder = folder;
    return box;
  }
};

ListWork::ListWork(std::shared_ptr<CaptionService> service,
                   ActionSettings settings, std::string folder, Source source,
                   ListNaming naming)
    : _service(std::move(service)),
      _settings(std::move(settings)),
      _folder(std::move(folder)),
      _source(std::move(source)),
      _naming(naming) {}

std::optional<MessageBox> ListWork::run(Channel& channel) {
  std::vector<ListItem> items;
  if (const auto* playlist_id = std::get_if<std::string>(&_source)) {
    try {
      items = items_of(_service->list_playlist(*playlist_id));
    } catch (const Abandoned&) {
      throw;
    } catch (...) {
      FailureReport report{0,
                           {},
                           current_failure_box({}),
                           list_failure_kind(std::current_exception())};
      channel.failed(report);
      return std::move(report.box);
    }
  } else if (const auto* playlist = std::get_if<sublimo::Playlist>(&_source)) {
    items = items_of(*playlist);
  } else {
    items = std::get<std::vector<ListItem>>(_source);
  }
  if (items.empty()) {
    return MessageBox{BoxKind::error, "Chyba", "Seznam videí je prázdný."};
  }

  Run run(_settings, _folder, std::move(items), _naming);
  channel.progress(run.progress(0, {}));
  // Each lane its own service, so that each keeps its own connection.
  std::exception_ptr second_failure;
  std::optional<std::thread> second;
  // At most two videos at once: twice as fast as one after another, and no
  // more than a person's browser asks of the service.
  if (_lanes > 1 && run.items.size() > 1) {
    second.emplace([&, service = _service->lane()] {
      try {
        run.lane(*service, channel);
      } catch (...) {
        second_failure = std::current_exception();
      }
    });
  }
  std::exception_ptr first_failure;
  try {
    run.lane(*_service->lane(), channel);
  } catch (...) {
    first_failure = std::current_exception();
  }
  if (second) second->join();
  _outcome = run.outcome();
  if (run.abandoned) throw Abandoned();
  if (first_failure) std::rethrow_exception(first_failure);
  if (second_failure) std::rethrow_exception(second_failure);
  channel.progress(run.progress(0, {}));
  return run.summary_box();
}

VideoInListWork::VideoInListWork(std::shared_ptr<CaptionService> service,
                                 ActionSettings settings, std::string video_id,
                                 std::string playlist_id,
                                 std::string typed_output)
    : _service(std::move(service)),
      _settings(std::move(settings)),
      _video_id(std::move(video_id)),
      _playlist_id(std::move(playlist_id)),
      _typed_output(std::move(typed_output)) {}

std::optional<MessageBox> VideoInListWork::run(Channel& channel) {
  std::optional<sublimo::Playlist> playlist;
  try {
    playlist = _service->list_playlist(_playlist_id);
  } catch (const Abandoned&) {
    throw;
  } catch (...) {
    // A list that cannot be read: the video alone, as without the list.
  }
  const std::string typed(textfs::trim_white_space(_typed_output));
  if (playlist && !playlist->videos.empty()) {
    const MessageBox question{
        BoxKind::question, "Titulky",
        "Adresa patří do seznamu videí „" + playlist->title + "“ (" +
            czech_count(playlist->videos.size(), "video", "videa", "videí") +
            "). Uložit titulky všech videí ze seznamu?"};
    if (channel.ask(question)) {
      std::string folder = typed;
      if (folder.empty() || !names_folder(folder)) {
        const std::optional<std::string> chosen = channel.ask_folder(
            folder.empty() ? std::string() : parent_folder(folder));
        if (!chosen) return std::nullopt;
        folder = *chosen;
      }
      if (std::optional<MessageBox> box = prepare_folder(folder)) return box;
      return ListWork(_service, _settings, folder, std::move(*playlist))
          .run(channel);
    }
  }
  std::string settled;
  if (!typed.empty()) {
    settled = with_format_suffix(_typed_output, _settings.format);
    if (std::optional<MessageBox> box = file_name_box(_typed_output, settled)) {
      return box;
    }
  }
  return VideoWork(_service, _settings, _video_id, settled).run(channel);
}

}  // namespace front_end
