// What comes from the service as JSON, read into catalogues: a watch page
// (the bytes before the first NUL) and an answer of the player service (the
// bytes after it; the whole input when there is no NUL). Reading either may
// fail only with a member of the failure family or a failure of the JSON
// model; a catalogue it gives prints as valid UTF-8 and translates as it
// promises, and the page's title reads as valid UTF-8 whatever the page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "sublimo/errors.hpp"
#include "sublimo/transcripts.hpp"
#include "sublimo_internals.hpp"
#include "textfs/utf8.hpp"
#include "transcript_list_fetcher.hpp"
#include "youtube/player.hpp"
#include "youtube/watch_page.hpp"

namespace {

const std::string VIDEO_ID = "abcdefghijk";

void check(bool condition) {
  if (!condition) std::abort();
}

// Everything a caller can do with a catalogue without the network.
void use(const sublimo::TranscriptList& list, bool from_player) {
  check(textfs::is_valid_utf8(list.str()));
  for (const sublimo::Transcript& transcript : list) {
    check(textfs::is_valid_utf8(transcript.str()));
    sublimo::detail::is_withheld_address(transcript._url());
    // The player's addresses are read without fmt=srv3 already.
    if (from_player) {
      check(sublimo::detail::without_srv3(transcript._url()) ==
            transcript._url());
    }
    for (const sublimo::TranslationLanguage& target :
         transcript.translation_languages()) {
      const sublimo::Transcript translated =
          transcript.translate(target.language_code);
      check(!translated.is_translatable() && translated.is_generated());
    }
  }
}

// Copying and comparing recurse through every level of a value: whatever
// the readers let through must survive both.
void copy_and_compare(const nlohmann::json& value) {
  const nlohmann::json copy = value;
  check(copy == value);
}

void read_page(std::string_view bytes) {
  const std::string page =
      sublimo::detail::unescape(textfs::to_valid_utf8(bytes));
  sublimo::detail::innertube_api_key(page);
  check(textfs::is_valid_utf8(sublimo::detail::extract_video_title(page)));
  const sublimo::detail::TranscriptListFetcher fetcher(nullptr);
  try {
    const nlohmann::json description =
        fetcher._extract_captions_json(page, VIDEO_ID);
    copy_and_compare(description);
    use(sublimo::TranscriptList::build(nullptr, VIDEO_ID, description), false);
  } catch (const sublimo::CouldNotRetrieveTranscript&) {
  } catch (const nlohmann::json::exception&) {
  }
}

void read_answer(std::string_view bytes) {
  try {
    const sublimo::detail::PlayerAnswer answer =
        sublimo::detail::read_player_answer(bytes);
    if (answer.captions) {
      copy_and_compare(*answer.captions);
      use(sublimo::TranscriptList::build(nullptr, VIDEO_ID, *answer.captions),
          true);
    }
  } catch (const sublimo::CouldNotRetrieveTranscript&) {
  } catch (const nlohmann::json::exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  read_page(input.substr(0, nul));
  read_answer(nul == std::string_view::npos ? input : input.substr(nul + 1));
  return 0;
}
