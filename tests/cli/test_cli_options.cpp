// titulky-cli's command line read into its options: the GNU forms, the
// defaults, and the faults that end the program before any request.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "front_end/cli/options.hpp"

namespace {

using front_end::Translation;
using front_end::cli::Options;
using front_end::cli::Parsed;
using front_end::cli::ShowHelp;
using front_end::cli::ShowVersion;
using front_end::cli::UsageError;

// The video address that `with` puts into every expected result it builds, so most cases only pass
// it among their arguments.
const std::string URL = "https://www.youtube.com/watch?v=Ab3_De6-Gh9";

// Builds an expected result: default Options with the address set to URL, then the case's own
// changes. An expected value therefore differs from the defaults only where `change` sets a field.
Options with(const std::function<void(Options&)>& change) {
  Options options;
  options.address = URL;
  change(options);
  return options;
}

// Flattens any Parsed into one string so a single EXPECT_EQ compares every field and prints all of
// them on a mismatch. The checks run error, help, version, and then std::get for Options, which is
// the only alternative left.
std::string shown(const Parsed& parsed) {
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    return "usage error: " + error->message;
  }
  if (std::holds_alternative<ShowHelp>(parsed)) return "help";
  if (std::holds_alternative<ShowVersion>(parsed)) return "version";
  const Options& o = std::get<Options>(parsed);
  // An unset optional prints as "-none-", so an empty value stays distinct from a missing one. For
  // example, "--output=" gives "output=" while no output at all gives "output=-none-".
  std::string text = "address=" + o.address +
                     " input=" + o.input.value_or("-none-") +
                     " output=" + o.output.value_or("-none-") + " lang=";
  // Each code ends with ";", so both order and count show. {"cs","sk","en"} prints "cs;sk;en;".
  for (const std::string& code : o.languages) text += code + ";";
  text += " format=" + std::string(front_end::name_of(o.format));
  // The translation mode is compared by its integer value, since the shown text is built only from
  // strings.
  text += " translation=" + std::to_string(static_cast<int>(o.translation));
  text += " cookies=" + o.cookies.value_or("-none-");
  text += " proxy=" + o.proxy.value_or("-none-");
  text += std::string(" markup=") + (o.keep_markup ? "1" : "0") +
          " quiet=" + (o.quiet ? "1" : "0") +
          " verbose=" + (o.verbose ? "1" : "0");
  return text;
}

// One table row: a name for the failure trace, the arguments without the program name, and the
// Parsed that parse_options must produce.
struct Case {
  const char* name;
  std::vector<std::string> arguments;
  Parsed expected;
};

TEST(CliOptions, ReadsTheUsualGnuForms) {
  const std::vector<Case> cases = {
      {"an address alone takes the defaults", {URL}, with([](Options&) {})},
      {"-o X", {URL, "-o", "x.srt"}, with([](Options& o) {
         o.output = "x.srt";
       })},
      {"-oX", {URL, "-ox.srt"}, with([](Options& o) { o.output = "x.srt"; })},
      {"--output X", {URL, "--output", "x"}, with([](Options& o) {
         o.output = "x";
       })},
      {"--output=X", {URL, "--output=x"}, with([](Options& o) {
         // "--output=x" must give the same result as "--output x".
         o.output = "x";
       })},
      {"--output= gives an empty name",
       {URL, "--output="},
       with([](Options& o) { o.output = ""; })},
      {"options before the address", {"-o", "x", URL}, with([](Options& o) {
         o.output = "x";
       })},
      {"a value that starts with a dash",
       {URL, "-o", "-x"},
       with([](Options& o) { o.output = "-x"; })},
      {"a cluster of flags", {"-qv", URL}, with([](Options& o) {
         // In "-qv" each letter is read as its own flag, so both fields are set.
         o.quiet = o.verbose = true;
       })},
      {"a cluster ending in an option with its value",
       {"-qo", "x", URL},
       with([](Options& o) {
         o.quiet = true;
         // In "-qo x" the last letter of the cluster takes the following argument as its value.
         o.output = "x";
       })},
      {"-- ends the options", {"--", "-o"}, with([](Options& o) {
         // After "--", "-o" is no longer an option and becomes the address.
         o.address = "-o";
       })},
      {"the list file",
       {"-i", "seznam.txt", "-o", "složka"},
       [] {
         // Built from plain Options rather than `with`, because a list given with -i must leave
         // the address at its default.
         Options o;
         o.input = "seznam.txt";
         o.output = "složka";
         return o;
       }()},
      {"the list on standard input",
       {"--input=-"},
       [] {
         Options o;
         o.input = "-";
         return o;
       }()},
      {"languages in order, white space ignored",
       {URL, "--lang", "cs, sk,en"},
       with([](Options& o) {
         o.languages = {"cs", "sk", "en"};
       })},
      {"-f vtt", {URL, "-f", "vtt"}, with([](Options& o) {
         o.format = front_end::SubtitleFormat::vtt;
       })},
      {"--format=txt, the last one counting",
       {URL, "-fvtt", "--format=txt"},
       with([](Options& o) { o.format = front_end::SubtitleFormat::txt; })},
      {"a language with a region",
       {URL, "--lang=zh-Hans"},
       with([](Options& o) { o.languages = {"zh-Hans"}; })},
      {"--translate", {URL, "--translate"}, with([](Options& o) {
         o.translation = Translation::always;
       })},
      {"--no-translate", {URL, "--no-translate"}, with([](Options& o) {
         o.translation = Translation::never;
       })},
      {"the last of the two counts",
       {URL, "--no-translate", "--translate"},
       with([](Options& o) { o.translation = Translation::always; })},
      {"the service's options",
       {URL, "--cookies", "c.txt", "--proxy=http://127.0.0.1:3128",
        "--keep-markup"},
       with([](Options& o) {
         o.cookies = "c.txt";
         o.proxy = "http://127.0.0.1:3128";
         o.keep_markup = true;
       })},
      {"--help wins over anything", {"--bogus", "--help", URL}, ShowHelp{}},
      {"-h", {"-h"}, ShowHelp{}},
      {"--version", {"--version"}, ShowVersion{}},
  };
  // SCOPED_TRACE adds the case name to any failure message, since every case runs inside one test.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shown(front_end::cli::parse_options(c.arguments)),
              shown(c.expected));
  }
}

// Each fault ends in a UsageError with its Czech message, and in these cases nothing is parsed
// into Options. In the last case only "--a" is reported, because parsing stops at the first fault
// and never reaches "--b".
TEST(CliOptions, FaultsAreUsageErrors) {
  const std::vector<Case> cases = {
      {"nothing",
       {},
       UsageError{"chybí adresa videa (nebo seznam adres: -i SEZNAM)"}},
      {"two addresses",
       {URL, URL},
       UsageError{"nadbytečný argument „" + URL +
                  "“ (zadejte jednu adresu, více adres v seznamu: -i SEZNAM)"}},
      {"an address and a list",
       {"-i", "a.txt", URL},
       UsageError{"adresu „" + URL +
                  "“ nelze zadat zároveň se seznamem adres (-i)"}},
      {"an unknown long option",
       {URL, "--ouptut=x"},
       UsageError{"neznámá volba „--ouptut“"}},
      {"an unknown short option",
       {URL, "-x"},
       UsageError{"neznámá volba „-x“"}},
      {"an unknown letter in a cluster",
       {URL, "-qz"},
       UsageError{"neznámá volba „-z“"}},
      {"a value missing at the end",
       {URL, "-o"},
       UsageError{"volba „-o“ potřebuje hodnotu"}},
      {"a long value missing at the end",
       {URL, "--lang"},
       UsageError{"volba „--lang“ potřebuje hodnotu"}},
      {"a value for a flag",
       {URL, "--quiet=yes"},
       UsageError{"volba „--quiet“ nemá hodnotu"}},
      {"an empty list name",
       {"-i", ""},
       UsageError{"volba „-i“ potřebuje název souboru"}},
      {"an empty language",
       {URL, "--lang=cs,,en"},
       UsageError{"neplatný seznam jazyků „cs,,en“ (kódy oddělené čárkou, "
                  "např. cs,sk,en)"}},
      {"a language that is no code",
       {URL, "--lang=čeština"},
       UsageError{"neplatný seznam jazyků „čeština“ (kódy oddělené čárkou, "
                  "např. cs,sk,en)"}},
      {"a format of another name",
       {URL, "--format=VTT"},
       UsageError{"neznámý formát „VTT“ (srt, vtt nebo txt)"}},
      {"the first fault is told",
       {URL, "--a", "--b"},
       UsageError{"neznámá volba „--a“"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shown(front_end::cli::parse_options(c.arguments)),
              shown(c.expected));
  }
}

// The exit statuses are searched with two leading spaces and one trailing space. This way "  1 "
// cannot be matched by the "1" inside "130" or within other text.
TEST(CliOptions, HelpNamesEveryOptionAndExitStatus) {
  const std::string help = front_end::cli::help_text();
  for (const char* text :
       {"-o, --output", "-i, --input", "-f, --format", "--lang", "--translate",
        "--no-translate", "--cookies", "--proxy", "--keep-markup",
        "-q, --quiet", "-v, --verbose", "--help", "--version", "  0 ", "  1 ",
        "  2 ", "  3 ", "  4 ", "  130 "}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
  // The help text must end with a newline, so it can be printed as it is.
  EXPECT_TRUE(help.ends_with("\n"));
  // The version line is the program name, one space, the TITULKY_VERSION macro, and a newline.
  EXPECT_EQ(front_end::cli::version_text(),
            std::string("titulky-cli ") + TITULKY_VERSION + "\n");
}

}  // namespace
