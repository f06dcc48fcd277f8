// titulky-cli's run: one address (a video, a playlist, a video opened from
// a playlist) or a list file, and the exit status.
#include "front_end/cli/run.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "front_end/cli/console.hpp"
#include "front_end/cli/options.hpp"
#include "front_end/cli/terminal_channel.hpp"
#include "front_end/folders.hpp"
#include "front_end/generate_action.hpp"
#include "front_end/list_work.hpp"
#include "front_end/shown_text.hpp"
#include "textfs/file.hpp"
#include "textfs/utf8.hpp"

namespace front_end::cli {

namespace {

constexpr int USAGE = 2;
constexpr int INTERRUPTED = 130;
constexpr std::string_view PROGRAM = "titulky-cli: ";

// Text for standard error outside the channel: it may hold a typed name
// or a failure's message, so it is made shown text too.
void say_error(const std::string& text) {
  write_text(Stream::error, shown_text(text, LineEnds::kept));
}

void usage_error(const std::string& message) {
  say_error(std::string(PROGRAM) + message +
            "\nNápověda: titulky-cli --help\n");
}

// A box as standard error shows it: "Chyba: " before a failure's summary,
// and with -v its detail under it, indented.
std::string failure_text(const MessageBox& box, bool verbose) {
  std::string text =
      box.kind == BoxKind::error ? "Chyba: " + box.summary : box.summary;
  if (verbose && !box.detail.empty()) text += "\n" + indented(box.detail);
  return text;
}

// A box shown before any request (a refused name, a folder that cannot
// be made): the usage's status.
int refused(const MessageBox& box, bool verbose) {
  say_error(failure_text(box, verbose) + "\n");
  return USAGE;
}

// Runs `work` on this thread; the summary and the exit status.
int run_work(Work& work, TerminalChannel& channel, bool verbose,
             const std::string& closing = {}) {
  std::optional<MessageBox> box;
  try {
    box = work.run(channel);
  } catch (const Abandoned&) {
    channel.finish();
    channel.say("Přerušeno, soubor se neuložil.");
    return INTERRUPTED;
  } catch (const std::exception& e) {
    channel.finish();
    MessageBox ended = work_ended_box();
    ended.detail = e.what();
    channel.say(failure_text(ended, verbose));
    return 1;
  }
  channel.finish();
  if (box) {
    // A list's detail repeats the lines its videos had as they failed.
    MessageBox shown = *box;
    if (channel.is_list()) shown.detail.clear();
    channel.say(failure_text(shown, verbose));
  }
  if (!closing.empty()) channel.say(closing);
  return exit_status(interrupted(), channel.written_count(),
                     channel.failure_kinds(),
                     box && box->kind == BoxKind::error);
}

int run_address(const Options& options,
                const std::shared_ptr<CaptionService>& service,
                const ActionSettings& settings, TerminalChannel& channel) {
  Start started = start_generation(service, options.address,
                                   options.output.value_or(""), settings);
  if (std::holds_alternative<FolderNeeded>(started)) {
    // A playlist without -o: the current folder, as if typed.
    started = start_generation(service, options.address, ".", settings);
  }
  if (const auto* box = std::get_if<MessageBox>(&started)) {
    const int status = refused(*box, options.verbose);
    if (!read_address(options.address).video_id &&
        is_video_id(options.address)) {
      say_error(
          "Zadejte celou adresu videa, např. "
          "https://www.youtube.com/watch?v=" +
          options.address + "\n");
    }
    return status;
  }
  auto& work = std::get<std::unique_ptr<Work>>(started);
  return run_work(*work, channel, options.verbose);
}

// What a list may hold: a school's list is a few hundred lines; a disk
// image, a video or /dev/zero named by mistake must not be read to its
// end (or to the memory's).
constexpr std::size_t LIST_BYTES_LIMIT = 16 * 1024 * 1024;
constexpr std::size_t LIST_LINES_LIMIT = 100'000;

std::size_t line_count(std::string_view text) {
  const auto ends =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return ends + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// The list file's text (valid UTF-8, without a byte-order mark); none,
// after saying why, when it cannot be read, is too large or is no text.
// Also none after Ctrl+C, said by the caller.
std::optional<std::string> list_text(const std::string& input) {
  const std::string named =
      input == "-" ? "seznam na standardním vstupu" : "seznam „" + input + "“";
  std::string bytes;
  try {
    bytes = read_list(input, LIST_BYTES_LIMIT);
  } catch (const ListUnreadable& e) {
    usage_error(named +
                (e.opening() ? " nelze otevřít: " : " nelze přečíst: ") +
                e.code().message());
    return std::nullopt;
  }
  if (interrupted()) return std::nullopt;
  if (bytes.size() > LIST_BYTES_LIMIT) {
    usage_error(named + " je větší než 16 MiB; rozdělte ho na menší");
    return std::nullopt;
  }
  // Notepad begins its UTF-8 with a byte-order mark.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  // A NUL is well-formed UTF-8, but no list of addresses holds one: the
  // file is some other kind of file.
  if (!textfs::is_valid_utf8(bytes) || bytes.find('\0') != std::string::npos) {
    usage_error(named + " není text v kódování UTF-8");
    return std::nullopt;
  }
  if (line_count(bytes) > LIST_LINES_LIMIT) {
    usage_error(named + " má víc než 100 000 řádků; rozdělte ho na menší");
    return std::nullopt;
  }
  return bytes;
}

int run_list(const Options& options,
             const std::shared_ptr<CaptionService>& service,
             const ActionSettings& settings, TerminalChannel& channel) {
  const std::string& input = *options.input;
  const std::optional<std::string> read = list_text(input);
  if (interrupted()) {
    // Ctrl+C while the list was read (a pipe that never ends): nothing
    // was fetched, and nothing will be.
    channel.say("Přerušeno, nic se neuložilo.");
    return INTERRUPTED;
  }
  if (!read) return USAGE;
  const std::string& text = *read;

  std::string folder(textfs::trim_white_space(options.output.value_or("")));
  if (folder.empty()) folder = ".";
  if (std::optional<MessageBox> box = prepare_folder(folder)) {
    return refused(*box, options.verbose);
  }

  const std::string where = input == "-" ? "standardní vstup" : input;
  std::vector<ListItem> items;
  std::size_t unusable = 0;
  std::size_t line_number = 0;
  for (std::size_t start = 0; start < text.size() && !interrupted();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = textfs::trim_white_space(
        std::string_view(text).substr(start, end - start));
    start = end + 1;
    ++line_number;
    if (line.empty() || line.front() == '#') continue;
    const std::string at = where + ":" + std::to_string(line_number) + ": ";
    const Address address = read_address(line);
    if (address.video_id) {
      items.push_back({*address.video_id, {}, items.size() + 1, true});
      continue;
    }
    if (!address.playlist_id) {
      ++unusable;
      channel.count_failure(FailureKind::other);
      channel.say(at + "Neplatná adresa videa! („" + std::string(line) + "“)");
      continue;
    }
    // A playlist's line stands for all its videos, titled as listed.
    try {
      const sublimo::Playlist playlist =
          service->list_playlist(*address.playlist_id);
      for (const sublimo::PlaylistVideo& video : playlist.videos) {
        items.push_back(
            {video.video_id, video.title, items.size() + 1, video.is_playable});
      }
    } catch (...) {
      ++unusable;
      const FailureKind kind = list_failure_kind(std::current_exception());
      channel.count_failure(kind);
      channel.say(at + failure_text(current_failure_box({}), options.verbose));
      // YouTube refuses this connection: every further request would be
      // refused too, and would prolong the refusal.
      if (kind == FailureKind::refused) {
        channel.say("Nic se neuložilo. Zkuste to později.");
        return exit_status(false, 0, channel.failure_kinds(), true);
      }
    }
  }
  if (interrupted()) {
    channel.say("Přerušeno, nic se neuložilo.");
    return INTERRUPTED;
  }

  ListWork work(service, settings, folder, std::move(items),
                ListNaming::by_title);
  return run_work(
      work, channel, options.verbose,
      unusable == 0
          ? std::string()
          : "Nepoužité řádky seznamu: " + std::to_string(unusable) + ".");
}

int run_options(const Options& options) {
  if (options.cookies) {
    // A cookie file that cannot be read is the command line's fault:
    // found before any request.
    std::error_code error;
    if (!textfs::open_file(*options.cookies, "rb", error)) {
      usage_error("soubor cookies „" + *options.cookies +
                  "“ nelze otevřít: " + error.message());
      return USAGE;
    }
  }
  ServiceOptions service_options;
  if (options.proxy) {
    service_options.proxies =
        sublimo::Proxies{{"http", *options.proxy}, {"https", *options.proxy}};
  }
  service_options.cookies = options.cookies;
  service_options.preserve_formatting = options.keep_markup;
  const auto service = std::make_shared<YouTubeService>(service_options);
  const ActionSettings settings{sublimo::LanguageCodes(options.languages),
                                options.translation, options.format};

  const bool list_from_input = options.input && *options.input == "-";
  ChannelSettings channel_settings;
  channel_settings.quiet = options.quiet;
  channel_settings.verbose = options.verbose;
  channel_settings.terminal = is_terminal(Stream::error);
  // A script is never asked; nor is standard input when the list is on it.
  channel_settings.interactive =
      !list_from_input && input_is_terminal() && channel_settings.terminal;
  channel_settings.width = terminal_width();
  catch_interrupts(channel_settings.terminal);
  TerminalChannel channel(channel_settings);

  return options.input ? run_list(options, service, settings, channel)
                       : run_address(options, service, settings, channel);
}

}  // namespace

int run(const std::vector<std::string>& arguments) {
  try {
    // Before anything loads a DLL.
    load_dlls_from_system32_only();
    const Parsed parsed = parse_options(std::vector<std::string>(
        arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end()));
    if (std::holds_alternative<ShowHelp>(parsed)) {
      write_text(Stream::output, help_text());
      return 0;
    }
    if (std::holds_alternative<ShowVersion>(parsed)) {
      write_text(Stream::output, version_text());
      return 0;
    }
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
      usage_error(error->message);
      return USAGE;
    }
    return run_options(std::get<Options>(parsed));
  } catch (const std::exception& e) {
    // Only running out of memory, or the system refusing to catch Ctrl+C
    // or to restrict the DLL search, comes here.
    say_error(std::string(PROGRAM) + e.what() + "\n");
    return 1;
  }
}

}  // namespace front_end::cli
