// The table of failure summaries: the library's failures by class (its
// family, and the transport's and the readers' failures beneath it), and
// the action's own.
#include "front_end/failures.hpp"

#include <algorithm>
#include <system_error>

#include "front_end/action_texts.hpp"
#include "sublimo/sublimo.hpp"

namespace front_end {

namespace {

// The message of a thrown object that is not a std::exception.
constexpr const char* UNKNOWN_FAILURE = "unknown failure";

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

bool transcript_empty(const Failed& failed) {
  const auto* unusable =
      dynamic_cast<const UnusableTranscript*>(&failed.failure);
  return unusable != nullptr &&
         unusable->reason() == UnusableTranscript::Reason::empty;
}

bool is_mix(const Failed& failed) {
  const auto* unavailable =
      dynamic_cast<const sublimo::PlaylistUnavailable*>(&failed.failure);
  return unavailable != nullptr &&
         unavailable->reason() == sublimo::PlaylistUnavailable::MIX_REASON;
}

struct FailureSummary {
  bool (*matches)(const Failed&);
  // "{file}" stands for the name of the file being written.
  std::string_view summary;
  FailureKind kind = FailureKind::other;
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
    {transcript_empty, NO_CAPTIONS},
    {is<UnusableTranscript>, UNREADABLE_ANSWER},
    // Its summary names the languages wanted (summary_of).
    {is<sublimo::NoTranscriptFound>, "Video nemá české titulky."},
    {is<sublimo::TranscriptsDisabled>, NO_CAPTIONS},
    {is<sublimo::NoTranscriptAvailable>, NO_CAPTIONS},
    {is<sublimo::VideoUnavailable>, VIDEO_UNAVAILABLE},
    {is<sublimo::InvalidVideoId>, VIDEO_UNAVAILABLE},
    {is_mix,
     "Adresa patří do mixu, který YouTube sestavuje sám; ten nelze načíst "
     "jako seznam videí."},
    {is<sublimo::PlaylistUnavailable>,
     "Seznam videí není dostupný. Zkontrolujte adresu: seznam možná "
     "neexistuje nebo je soukromý."},
    {is<sublimo::TooManyRequests>,
     "YouTube teď z tohoto připojení odmítá další požadavky a chce ověřit, "
     "že nejste robot. Zkuste to později.",
     FailureKind::refused},
    {is<sublimo::TranscriptWithheld>,
     "YouTube teď titulky tohoto videa programům nevydává. Zkuste to "
     "později."},
    // YouTubeRequestFailed, FailedToCreateConsentCookie and the rest.
    {is<sublimo::CouldNotRetrieveTranscript>,
     "YouTube odpověděl chybou. Zkuste to později."},
    {is<sublimo::AnswerTooLarge>, "YouTube poslal neobvykle velkou odpověď.",
     FailureKind::connection},
    // No connection, name lookup, TLS, a transfer cut short or stalled.
    {is<sublimo::TransportError>,
     "Nepodařilo se spojit s YouTube. Zkontrolujte připojení k internetu.",
     FailureKind::connection},
    {is<sublimo::CurlLibraryMissing>,
     "Chybí knihovna libcurl; nainstalujte balíček libcurl4."},
    // A page or document that does not read: XML, an attribute, a number,
    // JSON.
    {is<sublimo::UnreadableAnswer>, UNREADABLE_ANSWER},
};
constexpr std::string_view UNEXPECTED_FAILURE =
    "Při získávání titulků nastala neočekávaná chyba.";

const FailureSummary* row_of(const Failed& failed) {
  const auto row =
      std::find_if(std::begin(FAILURE_SUMMARIES), std::end(FAILURE_SUMMARIES),
                   [&](const FailureSummary& r) { return r.matches(failed); });
  return row == std::end(FAILURE_SUMMARIES) ? nullptr : row;
}

std::string summary_of(const Failed& failed,
                       const std::string& output_filename) {
  // The wanted languages are named unless Czech alone was wanted.
  if (const auto* not_found =
          dynamic_cast<const sublimo::NoTranscriptFound*>(&failed.failure)) {
    return missing_captions(not_found->_requested_language_codes());
  }
  const FailureSummary* row = row_of(failed);
  std::string summary(row == nullptr ? UNEXPECTED_FAILURE : row->summary);
  constexpr std::string_view placeholder = "{file}";
  if (const auto at = summary.find(placeholder); at != std::string::npos) {
    summary.replace(at, placeholder.size(), output_filename);
  }
  return summary;
}

}  // namespace

MessageBox current_failure_box(const std::string& output_filename,
                               bool writing) {
  try {
    throw;
  } catch (const std::exception& e) {
    return {BoxKind::error, "Chyba", summary_of({e, writing}, output_filename),
            std::string(DETAIL_PREFIX) + e.what()};
  } catch (...) {
    return {BoxKind::error, "Chyba", std::string(UNEXPECTED_FAILURE),
            std::string(DETAIL_PREFIX) + UNKNOWN_FAILURE};
  }
}

FailureKind failure_kind(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    const FailureSummary* row = row_of({e, false});
    return row == nullptr ? FailureKind::other : row->kind;
  } catch (...) {
    return FailureKind::other;
  }
}

FailureKind list_failure_kind(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const sublimo::YouTubeRequestFailed& e) {
    // The library keeps the status failure's text, which starts with the
    // status: "429 Client Error: Too Many Requests for url: …".
    if (e.reason().starts_with("429 ")) return FailureKind::refused;
  } catch (...) {
  }
  return failure_kind(failure);
}

MessageBox window_failure_box(const std::exception_ptr& failure) {
  std::string text = UNKNOWN_FAILURE;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  return {BoxKind::error, "Chyba", "V okně programu nastala neočekávaná chyba.",
          text};
}

MessageBox work_ended_box() {
  return {BoxKind::error, "Chyba", std::string(UNEXPECTED_FAILURE)};
}

}  // namespace front_end
