// One video: the catalogue, the wanted track or its translation, the file.
#include "front_end/video_work.hpp"

#include <algorithm>
#include <utility>

#include "front_end/action_texts.hpp"
#include "front_end/failures.hpp"
#include "front_end/file_names.hpp"

namespace front_end {

namespace {

// The track to machine-translate into `code`: the first translatable one
// in the catalogue's order (manually created tracks come first) that
// YouTube can put into that language.
std::optional<sublimo::Transcript> translation_source(
    const sublimo::TranscriptList& catalogue, const std::string& code) {
  for (const sublimo::Transcript& transcript : catalogue) {
    const auto& targets = transcript.translation_languages();
    if (std::any_of(targets.begin(), targets.end(), [&](const auto& target) {
          return target.language_code == code;
        })) {
      return transcript;
    }
  }
  return std::nullopt;
}

// The failure being handled as its box, told to `channel` first.
MessageBox reported(Channel& channel, const std::string& file, bool writing) {
  FailureReport report{0,
                       {},
                       current_failure_box(file, writing),
                       failure_kind(std::current_exception())};
  channel.failed(report);
  return std::move(report.box);
}

// The language a video's file will be in, for the name proposed before
// fetching: the wanted track's, or the first wanted language, into which
// another track would be translated.
std::string expected_language(const sublimo::TranscriptList& catalogue,
                              const sublimo::LanguageCodes& languages) {
  try {
    return catalogue.find_transcript(languages).language_code();
  } catch (const sublimo::NoTranscriptFound&) {
    return languages.empty() ? std::string() : languages.codes().front();
  }
}

// Whether a translation of `source` is wanted: as the settings say, or as
// `ask` answers when they leave it to the user.
bool wanted(Translation translation, const TranslationDecision& ask,
            const sublimo::Transcript& source) {
  switch (translation) {
    case Translation::always:
      return true;
    case Translation::never:
      return false;
    case Translation::ask:
      break;
  }
  return ask(source);
}

}  // namespace

Fetched fetch_wanted(CaptionService& service,
                     const sublimo::TranscriptList& catalogue,
                     const ActionSettings& settings,
                     const TranslationDecision& decide) {
  Fetched fetched;
  try {
    const sublimo::Transcript& found =
        catalogue.find_transcript(settings.languages);
    fetched.language_code = found.language_code();
    fetched.entries = service.fetch(found);
  } catch (const sublimo::NoTranscriptFound&) {
    if (settings.languages.empty()) throw;
    const std::string& target = settings.languages.codes().front();
    const std::optional<sublimo::Transcript> source =
        translation_source(catalogue, target);
    if (!source || !wanted(settings.translation, decide, *source)) throw;
    fetched.entries = service.fetch(source->translate(target));
    fetched.language_code = target;
    fetched.translated_from = source->language();
  }
  check_usable(fetched.entries);
  return fetched;
}

VideoWork::VideoWork(std::shared_ptr<CaptionService> service,
                     ActionSettings settings, std::string video_id,
                     std::string output_filename)
    : _service(std::move(service)),
      _settings(std::move(settings)),
      _video_id(std::move(video_id)),
      _output_filename(std::move(output_filename)) {}

std::optional<MessageBox> VideoWork::run(Channel& channel) {
  std::string file = _output_filename;
  Fetched fetched;
  try {
    const sublimo::TranscriptList catalogue =
        _service->list_transcripts(_video_id);
    if (file.empty()) {
      // The title is known now: the dialog proposes it as the name, with
      // the language's mark.
      const SubtitleFormat format = _settings.format;
      const std::string code =
          expected_language(catalogue, _settings.languages);
      const std::optional<std::string> chosen =
          channel.ask_file_name(with_language_mark(
              title_file_name(catalogue.title(), _video_id, format,
                              language_mark_room({code})),
              code, format));
      if (!chosen) return std::nullopt;
      file = with_format_suffix(*chosen, format);
      if (std::optional<MessageBox> box = file_name_box(*chosen, file)) {
        return box;
      }
    }
    fetched = fetch_wanted(*_service, catalogue, _settings,
                           [&](const sublimo::Transcript& source) {
                             return channel.ask(translation_question(
                                 _settings.languages, source.language()));
                           });
  } catch (const Abandoned&) {
    throw;
  } catch (...) {
    return reported(channel, file, /*writing=*/false);
  }
  try {
    channel.write(fetched.entries, file, _settings.format);
  } catch (const Abandoned&) {
    throw;
  } catch (...) {
    return reported(channel, file, /*writing=*/true);
  }
  channel.written(file);
  return MessageBox{BoxKind::information,
                    "Hotovo",
                    saved_text(file, fetched.translated_from),
                    {},
                    file};
}

}  // namespace front_end
