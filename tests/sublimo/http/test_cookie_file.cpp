// Tests of the Netscape cookie-file reader on real files in a temporary
// folder: accepted lines, skipped cookies, format errors with their line
// numbers, and failures of the file system.
#include "http/cookie_file.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include "textfs/windows.hpp"
#endif

namespace sublimo::detail {
// Readable cookies in failure output.
void PrintTo(const Cookie& c, std::ostream* out) {
  *out << "{" << c.domain << " " << c.path << (c.secure ? " secure" : "")
       << (c.http_only ? " http_only" : "")
       << " expires=" << (c.expires ? std::to_string(*c.expires) : "none")
       << " " << c.name << "="
       << (c.value ? "'" + *c.value + "'" : "(no value)") << "}";
}
}  // namespace sublimo::detail

namespace {

using sublimo::detail::Cookie;
using sublimo::detail::CookieFileFormatError;
using sublimo::detail::CookieFileNotFound;
using sublimo::detail::Cookies;
using sublimo::detail::parse_cookie_text;
using sublimo::detail::read_cookie_file;
namespace fs = std::filesystem;

// The moment passed to every read as the current time; the expiry cases hinge on it, so an expiry
// of exactly NOW is dropped while NOW + 1 is kept.
constexpr std::int64_t NOW = 1'700'000'000;
// The value the expiry text "2000000000" reads as, so expected cookies can be written LATER or
// LATER + 1 instead of repeating the digits.
constexpr std::int64_t LATER = 2'000'000'000;
const std::string HEADER = "# Netscape HTTP Cookie File\n";

// The UTF-8 text of `path`, as the reader takes names.
std::string utf8(const fs::path& path) {
  // u8string yields the path's UTF-8 bytes as char8_t, and copying them one by one keeps them
  // unchanged; path::string() on Windows would instead convert through the system's code page and
  // could mangle a name such as "Přednáška č. 3 cookies.txt".
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  // Creates a folder that no other test uses, under the system's temporary directory, and keeps
  // its path for write() and path().
  TempDir() {
#ifdef _WIN32
    // No mkdtemp: a random name that did not exist yet.
    std::random_device random;
    // create_directory returns false when the name already exists, so the loop draws new random
    // names until it creates a folder of its own; any other failure throws from create_directory
    // and ends the loop.
    do {
      _path = fs::temp_directory_path() /
              ("test_cookie_file." + std::to_string(random()));
    } while (!fs::create_directory(_path));
#else
    // mkdtemp replaces the trailing six X characters in place, so the pattern must be a writable
    // buffer; after the call it holds the created folder's name.
    std::string pattern =
        (fs::temp_directory_path() / "test_cookie_file.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      // errno is read right after the failed call, before anything else can overwrite it.
      throw std::system_error(errno, std::generic_category(),
                              "cannot create temporary folder");
    }
    _path = pattern;
#endif
  }
  // Uses the error_code overloads so that cleanup never throws from a destructor, even when the
  // folder is already gone.
  ~TempDir() {
    std::error_code ignored;
    // Gives the owner full rights on the folder first, so remove_all can list and delete its
    // entries whatever a test did to them; failures are ignored.
    fs::permissions(_path, fs::perms::owner_all, ignored);
    fs::remove_all(_path, ignored);
  }
  // Copying is forbidden because each copy would delete the same folder in its destructor, the
  // first of them under the feet of the other.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Writes `content` byte for byte into a new file named `name` (UTF-8)
  // and returns its path, in UTF-8.
  std::string write(const std::string& name, const std::string& content) {
    // Building a u8string makes the name UTF-8 on every system, so the same byte string names the
    // same file on Windows and elsewhere.
    const fs::path file = _path / std::u8string(name.begin(), name.end());
    // Binary mode writes "\r", "\r\n" and stray bytes exactly as given; in text mode Windows would
    // turn each "\n" into "\r\n" and the line-end cases would read other files than they describe.
    std::ofstream out(file, std::ios::binary);
    out << content;
    // Closing first flushes the buffer, so a failed write shows in the stream state and is thrown
    // here rather than surfacing later as a puzzling parse result.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + utf8(file));
    return utf8(file);
  }
  const fs::path& path() const { return _path; }

 private:
  fs::path _path;
};

// Builds a Cookie in field order domain, path, secure, http_only, expires, name, value; expires is
// always given, since the accepted cases never expect a session cookie back.
Cookie cookie(std::string domain, std::string path, bool secure, bool http_only,
              std::int64_t expires, std::string name,
              std::optional<std::string> value) {
  return Cookie{std::move(domain), std::move(path), secure,          http_only,
                expires,           std::move(name), std::move(value)};
}

// One tab-separated cookie line with its line feed.
std::string line(const std::string& domain, const std::string& flag,
                 const std::string& path, const std::string& secure,
                 const std::string& expiry, const std::string& name,
                 const std::string& value) {
  // Joins exactly seven fields with tabs, all as text, so cases can write flags in other case,
  // empty expiries or fractional ones; an empty field leaves two tabs side by side.
  return domain + "\t" + flag + "\t" + path + "\t" + secure + "\t" + expiry +
         "\t" + name + "\t" + value + "\n";
}

// A well-formed line shared by many cases: a leading dot with the domain flag TRUE, secure TRUE,
// and the expiry LATER.
const std::string SID =
    line(".youtube.com", "TRUE", "/", "TRUE", "2000000000", "SID", "abc");
// What SID reads as: secure, not HttpOnly, expiring at LATER, value "abc".
const Cookie SID_COOKIE =
    cookie(".youtube.com", "/", true, false, LATER, "SID", "abc");

// One accepted file: the trace name, the bytes to write and the cookies expected back, in order.
struct Accepted {
  const char* name;
  std::string content;
  Cookies expected;
};

TEST(ReadCookieFile, AcceptedFiles) {
  // The cases fix the reader's rules: after the header, blank lines (Unicode white space included)
  // and lines whose first other character is # or $ are skipped, unless #HttpOnly_ precedes a
  // cookie line, which then gets http_only; only the domain is lowered; flags are true only as
  // TRUE; an expiry loses its fraction and saturates at the largest int64; an empty name makes the
  // value field the name; expired, zero and empty expiries drop the line, and a kept line with the
  // same domain, path and name replaces the earlier cookie in place.
  const Accepted cases[] = {
      {"comments, HttpOnly and $ lines",
       HEADER + "# https://curl.se/docs/http-cookies.html\n\n" + SID +
           "#HttpOnly_" +
           line(".youtube.com", "TRUE", "/", "FALSE", "2000000000", "HSID",
                "def") +
           "$ a directive for another tool\n" +
           line("www.youtube.com", "FALSE", "/watch", "FALSE", "2000000001",
                "PREF", "f1=1") +
           "   # an indented comment\n \t \n",
       {SID_COOKIE,
        cookie(".youtube.com", "/", false, true, LATER, "HSID", "def"),
        cookie("www.youtube.com", "/watch", false, false, LATER + 1, "PREF",
               "f1=1")}},
      {"short header with text after it",
       "# HTTP Cookie File for example.com\n" + SID,
       {SID_COOKIE}},
      {"long header with text after it",
       "# Netscape HTTP Cookie Files are great\r\n" + SID,
       {SID_COOKIE}},
      {"no line end after the last line",
       HEADER + SID.substr(0, SID.size() - 1),
       {SID_COOKIE}},
      {"CR line ends",
       "# Netscape HTTP Cookie File\r# comment\r\r" +
           SID.substr(0, SID.size() - 1) + "\r",
       {SID_COOKIE}},
      {"CR LF line ends",
       "# Netscape HTTP Cookie File\r\n# comment\r\n\r\n" +
           SID.substr(0, SID.size() - 1) + "\r\n",
       {SID_COOKIE}},
      {"mixed line ends",
       "# Netscape HTTP Cookie File\r\n\n\r"
       "a.com\tFALSE\t/\tFALSE\t2000000000\tA\t1\r" +
           SID,
       {cookie("a.com", "/", false, false, LATER, "A", "1"), SID_COOKIE}},
      {"tab before the line end keeps an empty value",
       HEADER + "a.com\tFALSE\t/\tFALSE\t2000000000\tEMPTY\t\r\n"
                "b.com\tFALSE\t/\tFALSE\t2000000000\tALSO\t",
       {cookie("a.com", "/", false, false, LATER, "EMPTY", ""),
        cookie("b.com", "/", false, false, LATER, "ALSO", "")}},
      {"empty name: the value field is the name and there is no value",
       HEADER + line("a.com", "FALSE", "/", "FALSE", "2000000000", "", "tok"),
       {cookie("a.com", "/", false, false, LATER, "tok", std::nullopt)}},
      {"domain in lower case, other fields as they are",
       HEADER + line(".YouTube.COM", "TRUE", "/Path", "FALSE", "2000000000",
                     " Name ", " Value "),
       {cookie(".youtube.com", "/Path", false, false, LATER, " Name ",
               " Value ")}},
      {"flags are true only as TRUE",
       HEADER + line("a.com", "FALSE", "/", "true", "2000000000", "A", "1") +
           line("b.com", "false", "/", "True", "2000000000", "B", "2") +
           line("c.com", "", "/", "TRUE", "2000000000", "C", "3"),
       {cookie("a.com", "/", false, false, LATER, "A", "1"),
        cookie("b.com", "/", false, false, LATER, "B", "2"),
        cookie("c.com", "/", true, false, LATER, "C", "3")}},
      {"decimal expiries lose their fraction",
       HEADER + line("a.com", "FALSE", "/", "FALSE", "2000000000.99", "A", "") +
           line("b.com", "FALSE", "/", "FALSE", "+2000000000", "B", "") +
           line("c.com", "FALSE", "/", "FALSE", "2000000000.", "C", "") +
           line("d.com", "FALSE", "/", "FALSE", "1700000000.5", "D", ""),
       {cookie("a.com", "/", false, false, LATER, "A", ""),
        cookie("b.com", "/", false, false, LATER, "B", ""),
        cookie("c.com", "/", false, false, LATER, "C", "")}},
      {"an expiry beyond 64 bits is the largest one",
       HEADER + line("a.com", "FALSE", "/", "FALSE", "99999999999999999999999",
                     "A", "1"),
       {cookie("a.com", "/", false, false,
               std::numeric_limits<std::int64_t>::max(), "A", "1")}},
      {"expiry at the reading moment is expired, one second later is not",
       HEADER + line("a.com", "FALSE", "/", "FALSE", "1700000000", "A", "1") +
           line("b.com", "FALSE", "/", "FALSE", "1700000001", "B", "2"),
       {cookie("b.com", "/", false, false, NOW + 1, "B", "2")}},
      {"same domain, path and name: the later replaces, in place",
       HEADER + line("a.com", "FALSE", "/", "FALSE", "2000000000", "A", "1") +
           line("b.com", "FALSE", "/", "FALSE", "2000000000", "B", "2") +
           line("A.com", "FALSE", "/", "TRUE", "2000000001", "A", "3"),
       {cookie("a.com", "/", true, false, LATER + 1, "A", "3"),
        cookie("b.com", "/", false, false, LATER, "B", "2")}},
      {"another path or domain or name is another cookie",
       HEADER + line("a.com", "FALSE", "/", "FALSE", "2000000000", "A", "1") +
           line("a.com", "FALSE", "/x", "FALSE", "2000000000", "A", "2") +
           line(".a.com", "TRUE", "/", "FALSE", "2000000000", "A", "3") +
           line("a.com", "FALSE", "/", "FALSE", "2000000000", "a", "4"),
       {cookie("a.com", "/", false, false, LATER, "A", "1"),
        cookie("a.com", "/x", false, false, LATER, "A", "2"),
        cookie(".a.com", "/", false, false, LATER, "A", "3"),
        cookie("a.com", "/", false, false, LATER, "a", "4")}},
      {"a later expired or session cookie leaves the earlier one",
       HEADER + line("a.com", "FALSE", "/", "FALSE", "2000000000", "A", "1") +
           line("a.com", "FALSE", "/", "FALSE", "0", "A", "2") +
           line("a.com", "FALSE", "/", "FALSE", "", "A", "3"),
       {cookie("a.com", "/", false, false, LATER, "A", "1")}},
      {"a cookie named by its value replaces one of the same name",
       HEADER + line("a.com", "FALSE", "/", "FALSE", "2000000000", "A", "1") +
           line("a.com", "FALSE", "/", "FALSE", "2000000000", "", "A"),
       {cookie("a.com", "/", false, false, LATER, "A", std::nullopt)}},
      {"Unicode white space before a comment, or alone",
       HEADER + "\u00a0# comment\n\u3000\n\u2003$x\n" + SID,
       {SID_COOKIE}},
      {"HttpOnly prefix before a comment or white space",
       HEADER + "#HttpOnly_# comment\n#HttpOnly_\n#HttpOnly_  \n" + SID,
       {SID_COOKIE}},
      {"non-ASCII text is kept",
       HEADER + line(".příklad.cz", "TRUE", "/čeština", "FALSE", "2000000000",
                     "jméno", "hodnota ☃"),
       {cookie(".příklad.cz", "/čeština", false, false, LATER, "jméno",
               "hodnota ☃")}},
      {"header and comments only", HEADER + "# nothing here\n\n", {}},
      {"all expired",
       HEADER + line("a.com", "FALSE", "/", "FALSE", "1000", "A", "1") +
           line("b.com", "FALSE", "/", "FALSE", "-5", "B", "2") +
           line("c.com", "FALSE", "/", "FALSE", "1699999999.9", "C", "3"),
       {}},
      {"all session cookies",
       HEADER + line("a.com", "FALSE", "/", "FALSE", "", "A", "1") +
           line("b.com", "FALSE", "/", "FALSE", "", "B", "2"),
       {}},
      {"all with expiry 0",
       HEADER + line("a.com", "FALSE", "/", "FALSE", "0", "A", "1") +
           line("b.com", "FALSE", "/", "FALSE", "0.0", "B", "2"),
       {}},
  };
  // One folder serves all cases; each write truncates cookies.txt, so a case never sees the
  // previous case's lines.
  TempDir dir;
  for (const Accepted& c : cases) {
    // Names the current case in every failure raised during this iteration.
    SCOPED_TRACE(c.name);
    const std::string path = dir.write("cookies.txt", c.content);
    // Any exception becomes a failure carrying its message, so one wrongly rejected file does not
    // stop the remaining cases.
    try {
      // The equality checks order too, as the in-place replacement case shows: the reader keeps
      // file order, and a replacing line takes the earlier cookie's place rather than moving to
      // the end.
      EXPECT_EQ(read_cookie_file(path, NOW), c.expected);
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

// One rejected file: its trace name, its bytes and the part of the message after the path.
struct Rejected {
  const char* name;
  std::string content;
  std::string error;  // the text after "invalid cookie file <path>, "
};

// The message for any file whose first line is not one of the two header lines as written: an
// empty file, a leading blank line, no blank after #, other case, a leading space or byte order
// mark, and a cookie line first all end here.
const std::string MISSING_HEADER =
    "line 1: missing the header \"# Netscape HTTP Cookie File\" or \"# HTTP "
    "Cookie File\"";

// Builds the table at run time because the bad-expiry cases are generated from a list of texts.
std::vector<Rejected> rejected_files() {
  const auto fields = [](const std::string& count) {
    return "line 2: expected 7 tab-separated fields, found " + count;
  };
  // Each generated case keeps a valid domain, flag and path and puts "secret" in the value, so
  // only the expiry can fail and the test can check that the message leaves the value out.
  const auto expiry = [](const std::string& text) {
    return Rejected{
        "", HEADER + line("a.com", "FALSE", "/", "FALSE", text, "A", "secret"),
        "line 2: the expiry is not a decimal number"};
  };
  // Line numbers count "\n", "\r" and "\r\n" each as one line end but "\n\r" as two; the domain
  // flag and expiry are checked even on session and expired cookies, which would otherwise be
  // dropped; UTF-8 is checked in comment and header lines as well as cookie lines.
  std::vector<Rejected> cases = {
      {"empty file", "", MISSING_HEADER},
      {"blank first line", "\n" + HEADER + SID, MISSING_HEADER},
      {"no blank after #", "#Netscape HTTP Cookie File\n" + SID,
       MISSING_HEADER},
      {"header in other case", "# netscape HTTP Cookie File\n" + SID,
       MISSING_HEADER},
      {"blank before the header", " " + HEADER + SID, MISSING_HEADER},
      {"byte order mark before the header", "\xEF\xBB\xBF" + HEADER + SID,
       MISSING_HEADER},
      {"cookie line first", SID, MISSING_HEADER},
      {"six fields", HEADER + "a.com\tFALSE\t/\tFALSE\t2000000000\tsecret\n",
       fields("6")},
      {"eight fields",
       HEADER + "a.com\tFALSE\t/\tFALSE\t2000000000\tA\tsecret\textra\n",
       fields("8")},
      {"one field", HEADER + "secret\n", fields("1")},
      {"blanks instead of tabs",
       HEADER + "a.com FALSE / FALSE 2000000000 A secret\n", fields("1")},
      {"HttpOnly line with six fields",
       HEADER + "#HttpOnly_a.com\tFALSE\t/\tFALSE\t2000000000\tsecret\n",
       fields("6")},
      {"bad line after good ones", HEADER + SID + "# ok\n" + SID + "bad\n",
       "line 5: expected 7 tab-separated fields, found 1"},
      {"CR LF ends one line", "# HTTP Cookie File\r\n# c\r\nbad\r\n",
       "line 3: expected 7 tab-separated fields, found 1"},
      {"CR ends one line", "# HTTP Cookie File\r# c\rbad\r",
       "line 3: expected 7 tab-separated fields, found 1"},
      {"LF CR ends two lines", "# HTTP Cookie File\n\rbad",
       "line 3: expected 7 tab-separated fields, found 1"},
      {"TRUE without a leading dot",
       HEADER + line("a.com", "TRUE", "/", "FALSE", "2000000000", "A", "s"),
       "line 2: the domain flag is TRUE but the domain does not begin with "
       "\".\""},
      {"leading dot without TRUE",
       HEADER + line(".a.com", "FALSE", "/", "FALSE", "2000000000", "A", "s"),
       "line 2: the domain begins with \".\" but the domain flag is not "
       "TRUE"},
      {"leading dot with true in lower case",
       HEADER + line(".a.com", "true", "/", "FALSE", "2000000000", "A", "s"),
       "line 2: the domain begins with \".\" but the domain flag is not "
       "TRUE"},
      {"session cookie with a bad domain flag",
       HEADER + line("a.com", "TRUE", "/", "FALSE", "", "A", "s"),
       "line 2: the domain flag is TRUE but the domain does not begin with "
       "\".\""},
      {"expired cookie with a bad expiry",
       HEADER + line("a.com", "FALSE", "/", "FALSE", "-", "A", "s"),
       "line 2: the expiry is not a decimal number"},
      {"invalid UTF-8 in a value",
       HEADER + line("a.com", "FALSE", "/", "FALSE", "2000000000", "A",
                     "secret\xFF"),
       "line 2: not valid UTF-8"},
      {"invalid UTF-8 in a comment", HEADER + SID + "# caf\xE9\n",
       "line 3: not valid UTF-8"},
      {"invalid UTF-8 in the header",
       "# Netscape HTTP Cookie File \xC0\xAF\n" + SID,
       "line 1: not valid UTF-8"},
      {"encoded surrogate", HEADER + "# \xED\xA0\x80\n",
       "line 2: not valid UTF-8"},
      {"truncated sequence at the end", HEADER + SID + "# \xE2\x98",
       "line 3: not valid UTF-8"},
  };
  // Texts an expiry may not take: words, exponents, hex, blanks around the digits, a bare sign or
  // dot, a doubled sign or dot, a comma, and digits of another script; the accepted cases show
  // that "-5", "+2000000000" and "2000000000." pass.
  const char* bad_expiries[] = {
      "abc", "1e9", " 2000000000", "2000000000 ", "0x10", "1.2.3", ".",
      "+",   "--1", "inf",         "nan",         "1,5",  "١٢٣"};
  // Each generated case is traced by its expiry text; the texts are string literals, so the
  // pointers stay valid for the whole test.
  for (const char* text : bad_expiries) {
    Rejected r = expiry(text);
    r.name = text;
    cases.push_back(std::move(r));
  }
  return cases;
}

// Every format error must be a CookieFileFormatError whose message names the path as passed, the
// line and the fault.
TEST(ReadCookieFile, FormatErrorsNameFileAndLine) {
  TempDir dir;
  // The vector returned by rejected_files() lives until the loop ends.
  for (const Rejected& c : rejected_files()) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write("cookies.txt", c.content);
    try {
      read_cookie_file(path, NOW);
      // Reached only if the read returned normally; an exception of another type escapes and fails
      // the test.
      ADD_FAILURE() << "no failure";
    } catch (const CookieFileFormatError& error) {
      // The expected text uses the same UTF-8 path that write() returned, so it matches only if
      // the reader names the file exactly as given.
      EXPECT_EQ(std::string(error.what()),
                "invalid cookie file " + path + ", " + c.error);
      // Where a case puts "secret" in its lines, the message must not repeat it.
      EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos);
    }
  }
}

// parse_cookie_text reads text already in memory; its last argument serves only as the name in
// messages, e.g. "browser.txt" after "invalid cookie file".
TEST(ParseCookieText, NamesTheGivenFile) {
  try {
    parse_cookie_text("# HTTP Cookie File\nx\n", NOW, "browser.txt");
    ADD_FAILURE() << "no failure";
  } catch (const CookieFileFormatError& error) {
    EXPECT_STREQ(error.what(),
                 "invalid cookie file browser.txt, line 2: expected 7 "
                 "tab-separated fields, found 1");
  }
  // On success the given name plays no part in the result.
  EXPECT_EQ(parse_cookie_text(HEADER + SID, NOW, "x"), Cookies{SID_COOKIE});
}

// The reader takes a UTF-8 path; this name has characters outside ASCII, so the read succeeds only
// if the name is opened as UTF-8.
TEST(ReadCookieFile, NonAsciiFileName) {
  TempDir dir;
  const std::string path =
      dir.write("Přednáška č. 3 cookies.txt", HEADER + SID);
  EXPECT_EQ(read_cookie_file(path, NOW), Cookies{SID_COOKIE});
}

#ifndef _WIN32
// A missing file and a missing parent folder both count as not found, with the system's text for
// ENOENT after the path.
TEST(ReadCookieFile, MissingFile) {
  TempDir dir;
  for (const fs::path& missing :
       {dir.path() / "absent.txt", dir.path() / "absent" / "cookies.txt"}) {
    SCOPED_TRACE(missing.string());
    try {
      read_cookie_file(missing.string(), NOW);
      ADD_FAILURE() << "no failure";
    } catch (const CookieFileNotFound& error) {
      EXPECT_EQ(std::string(error.what()), "cannot open cookie file " +
                                               missing.string() +
                                               ": No such file or directory");
    }
  }
}

// On POSIX a directory opens for reading and only the read fails, with EISDIR, hence "cannot read"
// where the other failures say "cannot open"; the catch clauses check it is neither of the
// reader's own failure kinds.
TEST(ReadCookieFile, DirectoryIsAPlatformFailure) {
  TempDir dir;
  const std::string path = dir.path().string();
  try {
    read_cookie_file(path, NOW);
    ADD_FAILURE() << "no failure";
  } catch (const CookieFileFormatError&) {
    ADD_FAILURE() << "a directory is not a format error";
  } catch (const CookieFileNotFound&) {
    ADD_FAILURE() << "a directory exists";
  } catch (const std::system_error& error) {
    // The error code compares equal to an errc value through its error condition, whatever
    // category it carries.
    EXPECT_EQ(error.code(), std::errc::is_a_directory);
    EXPECT_EQ(std::string(error.what()),
              "cannot read cookie file " + path + ": Is a directory");
  }
}

// An existing file without read permission must give a system_error from the open, not a not-found
// or format error.
TEST(ReadCookieFile, UnreadableFileIsAPlatformFailure) {
  TempDir dir;
  const std::string path = dir.write("cookies.txt", HEADER + SID);
  // Mode 0 takes every permission from the file; the folder keeps its rights, so TempDir can still
  // remove it.
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // A user who bypasses permission checks, such as root, can still read the file; the test then
  // has nothing to check and is skipped.
  if (::access(path.c_str(), R_OK) == 0) {
    GTEST_SKIP() << "this user reads files without read permission";
  }
  try {
    read_cookie_file(path, NOW);
    ADD_FAILURE() << "no failure";
  } catch (const std::system_error& error) {
    // EACCES from the open compares equal to permission_denied.
    EXPECT_EQ(error.code(), std::errc::permission_denied);
    EXPECT_EQ(std::string(error.what()),
              "cannot open cookie file " + path + ": Permission denied");
  }
}

#else
// Windows gives its own reasons, in the user's language: each failure
// carries the system's error and its text.
struct WindowsFailure {
  // The trace name, the UTF-8 path to read, and the Windows error the failure must carry.
  const char* name;
  std::string path;
  DWORD error;
};

// A missing file and a missing folder give two different Windows errors, both raised as
// CookieFileNotFound; the expected text comes from the system, so the test holds in any display
// language.
TEST(ReadCookieFile, MissingFile) {
  TempDir dir;
  const WindowsFailure cases[] = {
      {"missing file", utf8(dir.path() / "absent.txt"), ERROR_FILE_NOT_FOUND},
      {"missing folder", utf8(dir.path() / "absent" / "cookies.txt"),
       ERROR_PATH_NOT_FOUND},
  };
  for (const WindowsFailure& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      read_cookie_file(c.path, NOW);
      ADD_FAILURE() << "no failure";
    } catch (const CookieFileNotFound& error) {
      EXPECT_EQ(std::string(error.what()),
                "cannot open cookie file " + c.path + ": " +
                    textfs::windows_error_text(c.error));
    }
  }
}

TEST(ReadCookieFile, DirectoryIsAPlatformFailure) {
  TempDir dir;
  // The UTF-8 form, so the message compares equal byte for byte with the reader's path.
  const std::string path = utf8(dir.path());
  try {
    read_cookie_file(path, NOW);
    ADD_FAILURE() << "no failure";
  } catch (const CookieFileFormatError&) {
    ADD_FAILURE() << "a directory is not a format error";
  } catch (const CookieFileNotFound&) {
    ADD_FAILURE() << "a directory exists";
  } catch (const std::system_error& error) {
    // On Windows opening a directory as a file already fails, with ERROR_ACCESS_DENIED, so the
    // message says "cannot open"; the code is in textfs's Windows category and must also compare
    // equal to permission_denied.
    EXPECT_EQ(error.code(),
              std::error_code(ERROR_ACCESS_DENIED, textfs::windows_category()));
    EXPECT_EQ(error.code(), std::errc::permission_denied);
    EXPECT_EQ(std::string(error.what()),
              "cannot open cookie file " + path + ": " +
                  textfs::windows_error_text(ERROR_ACCESS_DENIED));
  }
}
#endif

// The failure kinds stay apart, so that the facade can turn exactly two of
// them into its own failure.
static_assert(!std::is_base_of_v<std::system_error, CookieFileNotFound>);
static_assert(!std::is_base_of_v<std::system_error, CookieFileFormatError>);
// Neither reader failure derives from the other, so a catch of one never takes the other, whatever
// the order of catch clauses.
static_assert(!std::is_base_of_v<CookieFileNotFound, CookieFileFormatError>);
static_assert(!std::is_base_of_v<CookieFileFormatError, CookieFileNotFound>);

}  // namespace
