// A video service for the action's tests that answers from memory: a
// catalogue built from a caption description, entries per transcript, and
// playlists. Shared by the tests of the toolkit-free action and of both
// windows. Safe to call from a list's two lanes at once.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "front_end/generate_action.hpp"
#include "sublimo/sublimo.hpp"

namespace test_support {

// A caption track of a description; `translatable` gives it the
// description's translation languages.
inline std::string caption_track(const std::string& code,
                                 const std::string& name,
                                 const std::string& kind = "",
                                 bool translatable = false) {
  return "{\"baseUrl\":\"https://www.youtube.com/api/timedtext?v=Ab3_De6-Gh9"
         "&lang=" +
         code + "\",\"name\":{\"simpleText\":\"" + name +
         "\"},\"languageCode\":\"" + code + "\",\"kind\":\"" + kind +
         "\",\"isTranslatable\":" + (translatable ? "true" : "false") + "}";
}

// A description of `tracks` (caption_track texts, comma-separated) whose
// translation languages are Czech and German.
inline std::string caption_description(const std::string& tracks) {
  return "{\"captionTracks\":[" + tracks +
         "],\"translationLanguages\":["
         "{\"languageCode\":\"de\",\"languageName\":{\"simpleText\":"
         "\"German\"}},"
         "{\"languageCode\":\"cs\",\"languageName\":{\"simpleText\":"
         "\"Czech\"}}]}";
}

// A real video's listing as a user met it: two English tracks (manually
// created and generated), both translatable, into 125 languages, Czech
// among them when `with_czech`.
inline std::string long_listing_description(bool with_czech = true) {
  std::string languages;
  for (int i = 0; i < 125; ++i) {
    const bool czech = with_czech && i == 0;
    const std::string number = std::to_string(i);
    if (i > 0) languages += ",";
    languages += "{\"languageCode\":\"" + (czech ? "cs" : "x" + number) +
                 "\",\"languageName\":{\"simpleText\":\"" +
                 (czech ? "Czech" : "Language " + number) + "\"}}";
  }
  return "{\"captionTracks\":[" + caption_track("en", "English", "", true) +
         "," + caption_track("en", "English (auto-generated)", "asr", true) +
         "],\"translationLanguages\":[" + languages + "]}";
}

class StandInService : public front_end::CaptionService {
 public:
  // The catalogue every listing returns, unless `descriptions` has one for
  // the video.
  std::string description = caption_description(caption_track("cs", "Czech"));
  std::map<std::string, std::string> descriptions;
  // The videos' titles, by id; none when absent.
  std::map<std::string, std::string> titles;
  // Called with the video id before a listing answers: may throw.
  std::function<void(const std::string&)> listing;
  // The playlists list_playlist knows; others are unavailable.
  std::map<std::string, sublimo::Playlist> playlists;
  // The entries of a fetched transcript; by default `entries`.
  std::function<std::vector<sublimo::TranscriptEntry>(
      const sublimo::Transcript&)>
      fetching;
  std::vector<sublimo::TranscriptEntry> entries = {
      {"Dobrý den, vítejte u videa.", 0.0, 2.5},
      {"Druhý řádek", 2.5, 3.25},
  };
  // What was asked, in order: "list <id>", "fetch <code> <address>".
  std::vector<std::string> calls() const {
    const std::lock_guard lock(_mutex);
    return _calls;
  }

  sublimo::TranscriptList list_transcripts(
      const std::string& video_id) override {
    record("list " + video_id);
    wait_while_held();
    if (listing) listing(video_id);
    const auto own = descriptions.find(video_id);
    const auto title = titles.find(video_id);
    return sublimo::TranscriptList::build(
        nullptr, video_id,
        nlohmann::json::parse(own != descriptions.end() ? own->second
                                                        : description),
        nullptr, title != titles.end() ? title->second : std::string());
  }

  sublimo::Playlist list_playlist(const std::string& playlist_id) override {
    record("playlist " + playlist_id);
    const auto found = playlists.find(playlist_id);
    if (found == playlists.end()) {
      throw sublimo::PlaylistUnavailable(playlist_id,
                                         "This playlist does not exist.");
    }
    return found->second;
  }

  std::vector<sublimo::TranscriptEntry> fetch(
      const sublimo::Transcript& transcript) override {
    record("fetch " + transcript.language_code() + " " + transcript._url());
    return fetching ? fetching(transcript) : entries;
  }

  // While held, a listing waits: the work stays in progress until release().
  void hold() {
    const std::lock_guard lock(_mutex);
    _held = true;
  }
  void release() {
    {
      const std::lock_guard lock(_mutex);
      _held = false;
    }
    _released.notify_all();
  }
  // Whether a listing is waiting in hold.
  bool waiting() const {
    const std::lock_guard lock(_mutex);
    return _waiting;
  }

 private:
  void record(std::string call) {
    const std::lock_guard lock(_mutex);
    _calls.push_back(std::move(call));
  }
  void wait_while_held() {
    std::unique_lock lock(_mutex);
    _waiting = _held;
    _released.wait(lock, [this] { return !_held; });
    _waiting = false;
  }

  mutable std::mutex _mutex;
  std::condition_variable _released;
  bool _held = false;
  bool _waiting = false;
  std::vector<std::string> _calls;
};

// For the pictures of a window at work: a course of twelve lectures,
// "PLkurz", whose listing from the seventh lecture on waits for ever, so
// that the progress line and bar stay on the screen.
inline std::shared_ptr<StandInService> course_that_stops_halfway() {
  auto service = std::make_shared<StandInService>();
  sublimo::Playlist course{"PLkurz", "Úvod do fyziky", {}};
  for (int i = 1; i <= 12; ++i) {
    course.videos.push_back({"lecture" + std::to_string(1000 + i),
                             "Přednáška " + std::to_string(i),
                             static_cast<std::size_t>(i), true});
  }
  service->playlists["PLkurz"] = course;
  service->listing = [](const std::string& id) {
    if (id >= "lecture1007") {
      std::mutex never;
      std::condition_variable nothing;
      std::unique_lock lock(never);
      nothing.wait(lock, [] { return false; });
    }
  };
  return service;
}

}  // namespace test_support
