// Reading titulky-cli's command line, and its help text.
#include "front_end/cli/options.hpp"

#include <algorithm>
#include <string_view>

namespace front_end::cli {

namespace {

// Each option's identity, which take() switches on. A new option needs a value here, a row in
// KNOWN_OPTIONS and a case in take().
enum class Id {
  output,
  input,
  format,
  lang,
  translate,
  no_translate,
  cookies,
  proxy,
  keep_markup,
  quiet,
  verbose,
  help,
  version,
};

// One row of the option table. takes_value decides whether the parser reads a value, either from
// the rest of the same argument or from the next argument.
struct KnownOption {
  Id id;
  char short_name;  // '\0': a long name only
  std::string_view long_name;
  bool takes_value;
};

// Both lookups search this table in order, so the first matching row wins. A long name must appear
// only once.
constexpr KnownOption KNOWN_OPTIONS[] = {
    {Id::output, 'o', "output", true},
    {Id::input, 'i', "input", true},
    {Id::format, 'f', "format", true},
    {Id::lang, '\0', "lang", true},
    {Id::translate, '\0', "translate", false},
    {Id::no_translate, '\0', "no-translate", false},
    {Id::cookies, '\0', "cookies", true},
    {Id::proxy, '\0', "proxy", true},
    {Id::keep_markup, '\0', "keep-markup", false},
    {Id::quiet, 'q', "quiet", false},
    {Id::verbose, 'v', "verbose", false},
    {Id::help, 'h', "help", false},
    {Id::version, '\0', "version", false},
};

// Exact match only: long names cannot be abbreviated, so "--out" is reported as unknown. Returns
// null when no row matches.
const KnownOption* by_long_name(std::string_view name) {
  const auto found = std::find_if(
      std::begin(KNOWN_OPTIONS), std::end(KNOWN_OPTIONS),
      [&](const KnownOption& known) { return known.long_name == name; });
  return found == std::end(KNOWN_OPTIONS) ? nullptr : found;
}

// Case-sensitive, so "-V" or "-O" is unknown even though "-v" and "-o" exist. Returns null when no
// row matches.
const KnownOption* by_short_name(char name) {
  const auto found = std::find_if(
      std::begin(KNOWN_OPTIONS), std::end(KNOWN_OPTIONS),
      [&](const KnownOption& known) { return known.short_name == name; });
  return found == std::end(KNOWN_OPTIONS) ? nullptr : found;
}

// Wraps a name or value in Czech quotation marks (low opening, high closing) for the error
// messages.
std::string quoted(std::string_view text) {
  return "„" + std::string(text) + "“";
}

// ASCII letters, digits, '-' and '_' only. Any byte of a non-ASCII character falls outside every
// range, so "čeština" is refused.
bool is_code_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Strips only spaces and tabs from both ends, so " cs\t" becomes "cs". Inner spaces stay and later
// fail is_code_character.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// "cs, sk,en" as {"cs", "sk", "en"}; none when a code is empty or holds
// anything but letters, digits, '-' and '_'.
std::optional<std::vector<std::string>> language_list(std::string_view text) {
  std::vector<std::string> codes;
  while (true) {
    // Trace of "cs, sk,en": comma at 2 gives "cs". The rest " sk,en" gives "sk". Then "en" has no
    // comma; substr(0, npos) takes it whole and the loop returns. An empty text or a trailing
    // comma ("cs,") leaves an empty code and fails. Duplicates such as "cs,cs" are kept.
    const std::size_t comma = text.find(',');
    const std::string_view code = trimmed(text.substr(0, comma));
    if (code.empty() ||
        !std::all_of(code.begin(), code.end(), is_code_character)) {
      return std::nullopt;
    }
    codes.emplace_back(code);
    if (comma == std::string_view::npos) return codes;
    text.remove_prefix(comma + 1);
  }
}

// The options read so far and the first fault found.
struct Reading {
  Options options;
  std::vector<std::string> operands;
  bool help = false;
  bool version = false;
  std::optional<std::string> fault;

  // Only the first fault is kept, so the message names the earliest bad argument. Parsing still
  // continues so that a later --help or --version can win.
  void fail(std::string message) {
    if (!fault) fault = std::move(message);
  }

  // Later occurrences overwrite earlier ones: "-f vtt -f txt" gives txt, and --lang replaces the
  // whole list rather than adding to it. shown is the option as typed, for messages. value is
  // empty for flags.
  void take(const KnownOption& known, const std::string& shown,
            const std::string& value) {
    switch (known.id) {
      case Id::output:
        options.output = value;
        break;
      case Id::input:
        // The empty name is still stored, but the recorded fault makes parse_options return a
        // UsageError unless help or version is asked for.
        if (value.empty())
          fail("volba " + quoted(shown) + " potřebuje název souboru");
        options.input = value;
        break;
      case Id::format:
        // On an unknown name the format keeps its earlier value, since the fault ends parsing
        // anyway.
        if (const std::optional<SubtitleFormat> format = format_named(value)) {
          options.format = *format;
        } else {
          fail("neznámý formát " + quoted(value) + " (srt, vtt nebo txt)");
        }
        break;
      case Id::lang:
        if (auto codes = language_list(value)) {
          options.languages = std::move(*codes);
        } else {
          fail("neplatný seznam jazyků " + quoted(value) +
               " (kódy oddělené čárkou, např. cs,sk,en)");
        }
        break;
      // --translate and --no-translate set the same field, so whichever comes last counts.
      case Id::translate:
        options.translation = Translation::always;
        break;
      case Id::no_translate:
        options.translation = Translation::never;
        break;
      case Id::cookies:
        options.cookies = value;
        break;
      case Id::proxy:
        options.proxy = value;
        break;
      case Id::keep_markup:
        options.keep_markup = true;
        break;
      case Id::quiet:
        options.quiet = true;
        break;
      case Id::verbose:
        options.verbose = true;
        break;
      case Id::help:
        help = true;
        break;
      case Id::version:
        version = true;
        break;
    }
  }
};

}  // namespace

// A single pass that sorts the arguments into options and operands. The operands are checked only
// after the loop, once every option is known.
Parsed parse_options(const std::vector<std::string>& arguments) {
  Reading reading;
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // "-" alone names standard input: an operand, as in GNU programs.
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      reading.operands.push_back(argument);
      continue;
    }
    // Only the first "--" ends the options; a second one is caught by the check above and becomes
    // an operand.
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument[1] == '-') {
      const std::size_t equals = argument.find('=');
      // For "--output=a.srt", equals is 8 and the name is substr(2, 6), giving "output". Without
      // '=', equals - 2 wraps to a huge count that substr clamps, so the rest of the argument is
      // the name.
      const std::string name = argument.substr(2, equals - 2);
      const std::string shown = "--" + name;
      const KnownOption* known = by_long_name(name);
      if (known == nullptr) {
        reading.fail("neznámá volba " + quoted(shown));
        continue;
      }
      std::string value;
      if (equals != std::string::npos) {
        // A flag given a value, such as "--quiet=1", is a fault. "--output=" passes with an empty
        // value.
        if (!known->takes_value) {
          reading.fail("volba " + quoted(shown) + " nemá hodnotu");
          continue;
        }
        value = argument.substr(equals + 1);
      } else if (known->takes_value) {
        if (i + 1 == arguments.size()) {
          reading.fail("volba " + quoted(shown) + " potřebuje hodnotu");
          continue;
        }
        // The next argument is taken even if it starts with '-': in "--output -q", "-q" is the
        // file name.
        value = arguments[++i];
      }
      reading.take(*known, shown, value);
      continue;
    }
    // A cluster of short options: "-qv", "-oFILE", "-qo FILE".
    for (std::size_t j = 1; j < argument.size(); ++j) {
      const std::string shown = std::string("-") + argument[j];
      const KnownOption* known = by_short_name(argument[j]);
      if (known == nullptr) {
        reading.fail("neznámá volba " + quoted(shown));
        // The rest of the cluster is skipped, so only the first unknown letter is reported.
        break;
      }
      if (!known->takes_value) {
        reading.take(*known, shown, {});
        continue;
      }
      if (j + 1 < argument.size()) {
        reading.take(*known, shown, argument.substr(j + 1));
      } else if (i + 1 < arguments.size()) {
        reading.take(*known, shown, arguments[++i]);
      } else {
        reading.fail("volba " + quoted(shown) + " potřebuje hodnotu");
      }
      // A value-taking option ends the cluster, because the remaining letters were its value.
      break;
    }
  }

  // The order matters: help beats version, and both beat any fault, so "--help --bogus" still
  // shows help.
  if (reading.help) return ShowHelp{};
  if (reading.version) return ShowVersion{};
  if (reading.fault) return UsageError{*reading.fault};
  Options& options = reading.options;
  // -i and an address together are refused, and the message names the first operand.
  if (options.input) {
    if (!reading.operands.empty()) {
      return UsageError{"adresu " + quoted(reading.operands.front()) +
                        " nelze zadat zároveň se seznamem adres (-i)"};
    }
  } else if (reading.operands.empty()) {
    return UsageError{"chybí adresa videa (nebo seznam adres: -i SEZNAM)"};
  } else if (reading.operands.size() > 1) {
    return UsageError{"nadbytečný argument " + quoted(reading.operands[1]) +
                      " (zadejte jednu adresu, více adres v seznamu: -i "
                      "SEZNAM)"};
  } else {
    // Exactly one operand becomes the address; its form is not checked here.
    options.address = reading.operands.front();
  }
  return std::move(reading.options);
}

// Nothing builds this text from KNOWN_OPTIONS, so a new option or default needs its line added
// here by hand.
std::string help_text() {
  return R"(Použití: titulky-cli [VOLBY] ADRESA [-o SOUBOR]
         titulky-cli [VOLBY] ADRESA_SEZNAMU [-o SLOŽKA]
         titulky-cli [VOLBY] -i SEZNAM [-o SLOŽKA]

Uloží titulky videí z YouTube (výchozí jsou české) jako soubory SRT,
WebVTT nebo text.

  ADRESA               adresa videa, např.
                       https://www.youtube.com/watch?v=XXXXXXXXXXX
                       (samotný identifikátor videa nestačí); u videa
                       otevřeného ze seznamu se na terminálu zeptá, zda
                       uložit celý seznam, jinak uloží jen to video
  ADRESA_SEZNAMU       adresa seznamu videí (…/playlist?list=…): uloží
                       všechna jeho videa jako „01 Název.srt“, …
  -o, --output=CESTA   soubor pro jedno video (bez volby „Název
                       videa.srt“ v aktuální složce; přípona formátu se
                       doplní), nebo složka pro seznam (bez volby
                       aktuální složka; chybějící složku program
                       vytvoří, jednu úroveň)
  -f, --format=FORMÁT  srt (výchozí; titulky pro přehrávače), vtt
                       (WebVTT pro web a Moodle) nebo txt (přepis
                       k čtení, bez časů)
  -i, --input=SEZNAM   adresy videí ze souboru, jedna na řádek (UTF-8,
                       nejvýš 16 MiB a 100 000 řádků; prázdné řádky a
                       řádky začínající # se přeskočí);
                       „-“ čte standardní vstup; řádek s adresou seznamu
                       videí přidá všechna jeho videa; soubory se
                       jmenují podle názvů videí
      --lang=KÓDY      jazyky titulků podle priority, oddělené čárkou
                       (výchozí cs); názvy souborů podle názvů videí
                       nesou kód zapsaného jazyka, není-li to čeština
                       („01 Úvod.en.srt“)
      --translate      nemá-li video titulky v žádném z jazyků, vytvoří
                       je strojovým překladem do prvního z nich
      --no-translate   strojový překlad nikdy; bez obou voleb se program
                       na terminálu zeptá [a/N], jinak překlad nedělá
      --cookies=SOUBOR soubor cookies ve formátu Netscape
      --proxy=URL      proxy pro http i https
      --keep-markup    ponechá v textu formátovací značky (<i>, <b>;
                       WebVTT jen <i>, <b>, <u>, text žádné)
  -q, --quiet          bez průběhu a bez řádků o jednotlivých videích
                       (chyby a shrnutí se vypíší vždy)
  -v, --verbose        u každé chyby vypíše i její přesné znění
  -h, --help           vypíše tuto nápovědu
      --version        vypíše verzi programu

Na standardní výstup jde jen cesta každého uloženého souboru, jedna na
řádek. Průběh, chyby a shrnutí jdou na standardní chybový výstup.
Program si nic nepamatuje a nic nenastavuje.

Návratové hodnoty:
  0    vše požadované se uložilo
  1    některá videa se uložit nepodařilo (ostatní se uložila)
  2    chybné použití, nepřípustný název souboru nebo složky, nečitelný
       seznam či soubor cookies (nic se nestahovalo)
  3    nepodařilo se spojit s YouTube a nic se neuložilo
  4    YouTube z tohoto připojení odmítá další požadavky
  130  přerušeno klávesami Ctrl+C: rozpracovaná videa seznamu se
       dokončí, další se nezačnou (druhé Ctrl+C ukončí program ihned)
Sedí-li jich víc, platí první z řady 130, 4, 3, 1.
)";
}

// Starting with std::string makes the + chain join strings, with the TITULKY_VERSION macro
// appended as text.
std::string version_text() {
  return std::string("titulky-cli ") + TITULKY_VERSION + "\n";
}

}  // namespace front_end::cli
