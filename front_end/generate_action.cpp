// The rules of the "Generuj" action: the video id, the file name's suffix,
// the Czech transcript or its machine translation, and the box for each
// outcome.
#include "front_end/generate_action.hpp"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "front_end/srt_writer.hpp"
// The library's platform failures pass through unwrapped; their types tell
// the boxes apart. Only this file names them.
#include "http/session.hpp"
#include "platform/file.hpp"
#include "text/number.hpp"
#include "text/utf8.hpp"
#include "youtube/timed_text.hpp"

namespace front_end {

namespace {

constexpr std::size_t VIDEO_ID_LENGTH = 11;
constexpr std::string_view SRT_SUFFIX = ".srt";
constexpr const char* CZECH = "cs";

// The message of a thrown object that is not a std::exception.
constexpr const char* UNKNOWN_FAILURE = "unknown failure";

bool is_id_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z') || c == '_' || c == '-';
}

// A failure as the table below sees it: what was thrown, and whether it
// came from writing the file.
struct Failed {
  const std::exception& failure;
  bool writing;
};

template <typename Failure>
bool is(const Failed& failed) {
  return dynamic_cast<const Failure*>(&failed.failure) != nullptr;
}

// write_srt's own failures: the file could not be opened, written or
// closed...
bool file_not_written(const Failed& failed) {
  return failed.writing && is<std::system_error>(failed);
}
// ...or a time in the document was not a finite number.
bool time_not_finite(const Failed& failed) {
  return failed.writing && is<std::domain_error>(failed);
}

struct FailureSummary {
  bool (*matches)(const Failed&);
  // "{file}" stands for the name of the file being written.
  std::string_view summary;
};

constexpr std::string_view NO_CAPTIONS = "Video nemá žádné titulky.";
constexpr std::string_view VIDEO_UNAVAILABLE =
    "Video není dostupné. Zkontrolujte adresu: video možná neexistuje, bylo "
    "odstraněno nebo je soukromé.";
constexpr std::string_view UNREADABLE_ANSWER =
    "YouTube poslal odpověď, které program nerozumí. Možná změnil své "
    "stránky.";

// What the error box says for each kind of failure: the first row whose
// test the failure passes, so a class stands before its base. Anything no
// row names gets UNEXPECTED_FAILURE.
constexpr FailureSummary FAILURE_SUMMARIES[] = {
    {file_not_written, "Titulky se nepodařilo uložit do souboru „{file}“."},
    {time_not_finite, UNREADABLE_ANSWER},
    {is<sublimo::NoTranscriptFound>, "Video nemá české titulky."},
    {is<sublimo::TranscriptsDisabled>, NO_CAPTIONS},
    {is<sublimo::NoTranscriptAvailable>, NO_CAPTIONS},
    {is<sublimo::VideoUnavailable>, VIDEO_UNAVAILABLE},
    {is<sublimo::InvalidVideoId>, VIDEO_UNAVAILABLE},
    {is<sublimo::TooManyRequests>,
     "YouTube teď z tohoto připojení odmítá další požadavky a chce ověřit, "
     "že nejste robot. Zkuste to později."},
    {is<sublimo::TranscriptWithheld>,
     "YouTube teď titulky tohoto videa programům nevydává. Zkuste to "
     "později."},
    // YouTubeRequestFailed, FailedToCreateConsentCookie and the rest.
    {is<sublimo::CouldNotRetrieveTranscript>,
     "YouTube odpověděl chybou. Zkuste to později."},
    // No connection, name lookup, TLS, a transfer cut short.
    {is<sublimo::detail::TransportError>,
     "Nepodařilo se spojit s YouTube. Zkontrolujte připojení k internetu."},
    // A page or document that does not read.
    {is<nlohmann::json::exception>, UNREADABLE_ANSWER},
    {is<sublimo::detail::XmlError>, UNREADABLE_ANSWER},
    {is<sublimo::detail::MissingAttributeError>, UNREADABLE_ANSWER},
    {is<sublimo::detail::NumberFormatError>, UNREADABLE_ANSWER},
};
constexpr std::string_view UNEXPECTED_FAILURE =
    "Při získávání titulků nastala neočekávaná chyba.";

std::string summary_of(const Failed& failed,
                       const std::string& output_filename) {
  const auto row =
      std::find_if(std::begin(FAILURE_SUMMARIES), std::end(FAILURE_SUMMARIES),
                   [&](const FailureSummary& r) { return r.matches(failed); });
  std::string summary(row == std::end(FAILURE_SUMMARIES) ? UNEXPECTED_FAILURE
                                                         : row->summary);
  constexpr std::string_view placeholder = "{file}";
  if (const auto at = summary.find(placeholder); at != std::string::npos) {
    summary.replace(at, placeholder.size(), output_filename);
  }
  return summary;
}

// The error box of the failure being handled: the table's summary, and
// the failure's text after a fixed prefix as the detail.
MessageBox current_failure_box(const std::string& output_filename,
                               bool writing = false) {
  constexpr std::string_view prefix = "Chyba při získávání přepisu: ";
  try {
    throw;
  } catch (const std::exception& e) {
    return {BoxKind::error, "Chyba", summary_of({e, writing}, output_filename),
            std::string(prefix) + e.what()};
  } catch (...) {
    return {BoxKind::error, "Chyba", std::string(UNEXPECTED_FAILURE),
            std::string(prefix) + UNKNOWN_FAILURE};
  }
}

// The track to machine-translate into Czech: the first translatable one in
// the catalogue's order (manually created tracks come first) that YouTube
// can put into Czech.
std::optional<sublimo::Transcript> czech_translation_source(
    const sublimo::TranscriptList& catalogue) {
  for (const sublimo::Transcript& transcript : catalogue) {
    const auto& targets = transcript.translation_languages();
    if (std::any_of(targets.begin(), targets.end(), [](const auto& target) {
          return target.language_code == CZECH;
        })) {
      return transcript;
    }
  }
  return std::nullopt;
}

}  // namespace

// A direct scan, equivalent to searching "(?:v=|\/)([0-9A-Za-z_-]{11}).*":
// at each position only one alternative can apply ("v" and "/" differ), the
// trailing ".*" always matches (it may match nothing), so the first match is
// at the leftmost position where "v=" or "/" is followed by 11 id
// characters. Id characters are ASCII, so bytes of multi-byte UTF-8
// sequences never count as one, exactly as in the pattern.
std::optional<std::string> extract_video_id(std::string_view video_url) {
  for (std::size_t i = 0; i < video_url.size(); ++i) {
    std::size_t id_begin = 0;
    if (video_url[i] == '/') {
      id_begin = i + 1;
    } else if (video_url.substr(i).starts_with("v=")) {
      id_begin = i + 2;
    } else {
      continue;
    }
    if (video_url.size() - id_begin < VIDEO_ID_LENGTH) {
      // Later positions leave even fewer characters.
      return std::nullopt;
    }
    const std::string_view id = video_url.substr(id_begin, VIDEO_ID_LENGTH);
    if (std::all_of(id.begin(), id.end(), is_id_character)) {
      return std::string(id);
    }
  }
  return std::nullopt;
}

// Byte-wise on UTF-8: the suffix is ASCII, so its bytes end the text exactly
// when the last four characters are ".srt".
std::string with_srt_suffix(std::string output_filename) {
  if (!output_filename.ends_with(SRT_SUFFIX)) output_filename += SRT_SUFFIX;
  return output_filename;
}

MessageBox work_ended_box() {
  return {BoxKind::error, "Chyba", std::string(UNEXPECTED_FAILURE)};
}

sublimo::TranscriptList YouTubeService::list_transcripts(
    const std::string& video_id) {
  return sublimo::Sublimo::list_transcripts(video_id);
}

std::vector<sublimo::TranscriptEntry> YouTubeService::fetch(
    const sublimo::Transcript& transcript) {
  return transcript.fetch();
}

Generation::Generation(std::shared_ptr<CaptionService> service,
                       std::string video_id, std::string output_filename)
    : _service(std::move(service)),
      _video_id(std::move(video_id)),
      _output_filename(std::move(output_filename)),
      _write(write_srt) {}

Start Generation::start(std::shared_ptr<CaptionService> service,
                        std::string_view video_url,
                        std::string_view output_filename) {
  std::optional<std::string> video_id = extract_video_id(video_url);
  if (!video_id) {
    return MessageBox{BoxKind::error, "Chyba", "Neplatná adresa videa!"};
  }
  if (sublimo::detail::trim_white_space(output_filename).empty()) {
    return FileNameNeeded{*video_id + std::string(SRT_SUFFIX)};
  }
  std::string settled = with_srt_suffix(std::string(output_filename));
  // Checked before any request, as typed (a final dot or space) and as it
  // would be written (NUL.srt is the null device).
  if (sublimo::detail::is_refused_file_name(output_filename) ||
      sublimo::detail::is_refused_file_name(settled)) {
    const std::string_view name =
        output_filename.substr(output_filename.find_last_of("\\/") + 1);
    return MessageBox{BoxKind::error, "Chyba",
                      "Název souboru „" + std::string(name) +
                          "“ Windows nedovolují. Zvolte jiný."};
  }
  return Generation(std::move(service), std::move(*video_id),
                    std::move(settled));
}

MessageBox Generation::retrieve() {
  _translation_source.reset();
  try {
    const sublimo::TranscriptList catalogue =
        _service->list_transcripts(_video_id);
    std::vector<sublimo::TranscriptEntry> transcript;
    try {
      transcript = _service->fetch(catalogue.find_transcript({CZECH}));
    } catch (const sublimo::NoTranscriptFound&) {
      _translation_source = czech_translation_source(catalogue);
      if (!_translation_source) throw;
      _no_czech_box = current_failure_box(_output_filename);
      return {BoxKind::question, "Titulky",
              "Video nemá české titulky. Vytvořit je strojovým překladem z "
              "jazyka „" +
                  _translation_source->language() + "“?"};
    }
    return write(transcript,
                 "Titulky byly uloženy jako " + _output_filename + ".");
  } catch (...) {
    return current_failure_box(_output_filename);
  }
}

MessageBox Generation::translate() {
  try {
    if (!_translation_source) {
      throw std::logic_error("nothing to translate: no question was asked");
    }
    const std::string& source = _translation_source->language();
    const std::vector<sublimo::TranscriptEntry> transcript =
        _service->fetch(_translation_source->translate(CZECH));
    return write(transcript, "Titulky (strojový překlad z jazyka " + source +
                                 ") byly uloženy jako " + _output_filename +
                                 ".");
  } catch (...) {
    return current_failure_box(_output_filename);
  }
}

MessageBox Generation::decline() const { return _no_czech_box; }

MessageBox Generation::write(
    const std::vector<sublimo::TranscriptEntry>& transcript,
    const std::string& success_text) {
  try {
    _write(transcript, _output_filename);
  } catch (...) {
    return current_failure_box(_output_filename, /*writing=*/true);
  }
  return {BoxKind::information, "Hotovo", success_text, {}, _output_filename};
}

}  // namespace front_end
