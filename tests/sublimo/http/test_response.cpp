// Tests of the decoding of response bodies by their charset, without a
// server: the same table runs on Linux (iconv) and on Windows (code pages),
// so both read the common charsets alike, UTF-8 and ISO-8859-1 exactly.
#include "http/response.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textfs/utf8.hpp"

namespace {

using sublimo::detail::decode_body;

// A Content-Type header value, the raw body bytes, and the UTF-8 text the decoding must give.
struct DecodeCase {
  const char* name;
  std::string content_type;
  std::string body;
  std::string text;
};

// Each body is passed as a fresh copy, leaving the const table unchanged.
void expect_decoded(const std::vector<DecodeCase>& cases) {
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode_body(std::string(c.body), c.content_type), c.text);
  }
}

// Bodies with no charset, an unknown one, or a name carrying "//" options are read as UTF-8; each
// invalid byte becomes U+FFFD, so the three bytes of an encoded surrogate give three of them and a
// lone trailing lead byte gives one.
TEST(DecodeBody, Utf8AndUnknownCharsets) {
  expect_decoded({
      {"no charset", "text/html", "caf\xC3\xA9", "café"},
      {"no content type", "", "caf\xC3\xA9", "café"},
      {"UTF-8, quoted, any case", "text/html; Charset=\"UTF-8\"", "caf\xC3\xA9",
       "café"},
      {"utf8", "text/html; charset=utf8", "\xF0\x9F\x98\x80", "😀"},
      {"invalid UTF-8", "text/plain; charset=utf-8",
       "a\xFF"
       "b\xC3",
       "a\uFFFDb\uFFFD"},
      {"an encoded surrogate", "text/html",
       "\xED\xA0\x80"
       "x",
       "\uFFFD\uFFFD\uFFFDx"},
      {"unknown charset: UTF-8", "text/html; charset=x-no-such-charset",
       "caf\xC3\xA9\xFF", "café\uFFFD"},
      {"a name with converter options: UTF-8",
       "text/html; charset=latin1//IGNORE", "caf\xE9", "caf\uFFFD"},
  });
}

// A byte the charset leaves unassigned, or a sequence cut off at the end, becomes one U+FFFD; a
// Shift_JIS lead byte before a space costs only the lead byte, and the space survives.
TEST(DecodeBody, CommonCharsets) {
  expect_decoded({
      {"ISO-8859-1", "text/html; charset=ISO-8859-1", "caf\xE9 \xA9", "café ©"},
      {"latin1", "text/html; charset=latin1",
       "\xBF"
       "Qu\xE9?",
       "¿Qué?"},
      {"windows-1252", "text/plain;charset=windows-1252", "\x93quoted\x94 \x80",
       "“quoted” €"},
      {"a byte windows-1252 leaves unassigned",
       "text/plain; charset=windows-1252",
       "a\x81"
       "b",
       "a\uFFFDb"},
      {"windows-1250", "text/html; charset=windows-1250",
       "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2",
       "Příliš žluťoučký kůň"},
      {"ISO-8859-2", "text/html; charset=iso-8859-2",
       "P\xF8\xEDli\xB9 \xBElu\xBBou\xE8k\xFD k\xF9\xF2",
       "Příliš žluťoučký kůň"},
      {"ISO-8859-15", "text/html; charset=ISO-8859-15", "\xA4uro", "€uro"},
      {"windows-1251", "text/html; charset=windows-1251",
       "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
      {"KOI8-R", "text/html; charset=KOI8-R",
       "\xF0\xD2\xC9\xD7\xC5\xD4, "
       "\xCD\xC9\xD2",
       "Привет, мир"},
      {"Shift_JIS", "text/html; charset=Shift_JIS",
       "\x93\xFA\x96{\x8C\xEA\x82\xCC\x83"
       "e\x83L\x83X\x83g",
       "日本語のテキスト"},
      {"Shift_JIS lead byte before a space", "text/html; charset=shift_jis",
       "a\x82 b", "a\uFFFD b"},
      {"Shift_JIS cut off at the end", "text/html; charset=shift_jis", "a\x82",
       "a\uFFFD"},
      {"a byte US-ASCII lacks", "text/plain; charset=us-ascii",
       "a\xE9"
       "b",
       "a\uFFFDb"},
      {"UTF-16LE", "text/plain; charset=utf-16le",
       std::string("h\0i\0\xAC\x20", 6), "hi€"},
      {"UTF-16BE", "text/plain; charset=UTF-16BE",
       std::string("\0h\0i\x20\xAC", 6), "hi€"},
      {"UTF-16 with a little-endian mark", "text/plain; charset=utf-16",
       std::string("\xFF\xFEh\0", 4), "h"},
      {"UTF-16 cut off at the end", "text/plain; charset=utf-16le",
       std::string("h\0i", 3), "h\uFFFD"},
  });
}

// Every byte of ISO-8859-1 is the code point of its value, on both systems.
TEST(DecodeBody, Iso88591ReadsEveryByteAsItsCodePoint) {
  std::string body;
  std::string text;
  // Bytes 1 to 255, each appended to the expected text as the code point of the same value.
  for (int byte = 1; byte < 256; ++byte) {
    body += static_cast<char>(byte);
    textfs::append_utf8(text, static_cast<char32_t>(byte));
  }
  EXPECT_EQ(decode_body(std::string(body), "text/plain; charset=iso-8859-1"),
            text);
}

// A large body in a multi-byte charset with bad bytes far apart: each bad
// byte becomes U+FFFD and nothing around it is lost.
TEST(DecodeBody, BadBytesInALargeShiftJisBody) {
  std::string body;
  std::string text;
  // 20,000 two-byte characters; i % 5000 == 4999 holds at i = 4999, 9999, 14999 and 19999, so four
  // bad pairs lie about 10,000 bytes apart.
  for (int i = 0; i < 20000; ++i) {
    body += "\x82\xCC";  // の
    text += "の";
    if (i % 5000 == 4999) {
      // A lead byte followed by a space: the lead byte alone becomes U+FFFD and the space stays,
      // as in the short case.
      body += "\x82 ";
      text += "\uFFFD ";
    }
  }
  EXPECT_EQ(decode_body(std::string(body), "text/plain; charset=Shift_JIS"),
            text);
}

}  // namespace
