// Charset conversion on Windows, which has no iconv: charset names mapped
// to Windows code pages and read by MultiByteToWideChar. US-ASCII and
// UTF-16 are read here directly, since Windows' code pages for them do not
// refuse bytes as iconv does.
#include <windows.h>

#include <algorithm>
#include <array>
#include <climits>
#include <stdexcept>
#include <system_error>

#include "platform/charset.hpp"
#include "textfs/ascii.hpp"
#include "textfs/utf8.hpp"
#include "textfs/windows.hpp"

namespace sublimo::detail {

using textfs::iequals;
using textfs::to_utf8;
using textfs::to_valid_utf8;
using textfs::windows_category;

namespace {

constexpr UINT ASCII = 0;  // read here, not by a code page
constexpr UINT UTF16_LE = 1200;
constexpr UINT UTF16_BE = 1201;
constexpr UINT UTF16_BY_MARK = 1;  // "utf-16": the byte-order mark decides

struct CodePageName {
  std::string_view name;
  UINT code_page;
};

// The charset names web servers send, with their common aliases. 28591 is
// exactly ISO-8859-1 (every byte its own code point), as iconv reads it;
// the "windows-1252" that WHATWG reads for that label is a label of its own
// here, as it is for iconv.
constexpr auto CODE_PAGES = std::to_array<CodePageName>({
    {"us-ascii", ASCII},
    {"ascii", ASCII},
    {"ansi_x3.4-1968", ASCII},
    {"iso646-us", ASCII},
    {"utf-16le", UTF16_LE},
    {"utf-16be", UTF16_BE},
    {"utf-16", UTF16_BY_MARK},
    {"iso-8859-1", 28591},
    {"iso8859-1", 28591},
    {"iso_8859-1", 28591},
    {"latin1", 28591},
    {"l1", 28591},
    {"cp819", 28591},
    {"iso-8859-2", 28592},
    {"iso8859-2", 28592},
    {"iso_8859-2", 28592},
    {"latin2", 28592},
    {"l2", 28592},
    {"iso-8859-3", 28593},
    {"iso-8859-4", 28594},
    {"iso-8859-5", 28595},
    {"iso-8859-6", 28596},
    {"iso-8859-7", 28597},
    {"iso-8859-8", 28598},
    {"iso-8859-9", 28599},
    {"latin5", 28599},
    {"iso-8859-13", 28603},
    {"iso-8859-15", 28605},
    {"iso8859-15", 28605},
    {"latin-9", 28605},
    {"windows-1250", 1250},
    {"cp1250", 1250},
    {"windows-1251", 1251},
    {"cp1251", 1251},
    {"windows-1252", 1252},
    {"cp1252", 1252},
    {"windows-1253", 1253},
    {"cp1253", 1253},
    {"windows-1254", 1254},
    {"cp1254", 1254},
    {"windows-1255", 1255},
    {"cp1255", 1255},
    {"windows-1256", 1256},
    {"cp1256", 1256},
    {"windows-1257", 1257},
    {"cp1257", 1257},
    {"windows-1258", 1258},
    {"cp1258", 1258},
    {"windows-874", 874},
    {"cp874", 874},
    {"ibm866", 866},
    {"cp866", 866},
    {"ibm852", 852},
    {"cp852", 852},
    {"koi8-r", 20866},
    {"koi8-u", 21866},
    {"macintosh", 10000},
    {"shift_jis", 932},
    {"shift-jis", 932},
    {"sjis", 932},
    {"windows-31j", 932},
    {"cp932", 932},
    {"euc-jp", 20932},
    {"gbk", 936},
    {"gb2312", 936},
    {"cp936", 936},
    {"gb18030", 54936},
    {"big5", 950},
    {"cp950", 950},
    {"euc-kr", 949},
    {"cp949", 949},
    {"ks_c_5601-1987", 949},
});

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

std::optional<UINT> code_page_of(std::string_view charset) {
  const auto found = std::find_if(
      CODE_PAGES.begin(), CODE_PAGES.end(),
      [&](const CodePageName& entry) { return iequals(entry.name, charset); });
  if (found == CODE_PAGES.end()) return std::nullopt;
  return found->code_page;
}

[[noreturn]] void conversion_failed(const std::string& charset) {
  throw std::system_error(static_cast<int>(::GetLastError()),
                          windows_category(),
                          "cannot convert from charset " + charset);
}

// Appends the characters of `bytes`, all of which the code page must read;
// false when it refuses one.
bool append_strict(std::wstring& out, UINT code_page, std::string_view bytes,
                   const std::string& charset) {
  const int size = static_cast<int>(bytes.size());
  const int length = ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS,
                                           bytes.data(), size, nullptr, 0);
  if (length == 0) {
    if (::GetLastError() == ERROR_NO_UNICODE_TRANSLATION) return false;
    conversion_failed(charset);
  }
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(length));
  ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size,
                        out.data() + at, length);
  return true;
}

// Reads `bytes` in the code page chunk by chunk; in a chunk the code page
// refuses, character by character, each byte that starts no character
// becoming U+FFFD.
std::string convert_code_page(std::string_view bytes, UINT code_page,
                              const std::string& charset) {
  CPINFO info{};
  if (!::GetCPInfo(code_page, &info)) conversion_failed(charset);
  const std::size_t longest = std::max<std::size_t>(info.MaxCharSize, 1);
  constexpr std::size_t CHUNK = std::size_t{1} << 16;
  constexpr wchar_t REPLACEMENT_WIDE = L'\uFFFD';
  std::wstring wide;
  wide.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t chunk_end = std::min(bytes.size(), pos + CHUNK);
    // A chunk may end inside a character; the slow path reads across.
    if (append_strict(wide, code_page, bytes.substr(pos, chunk_end - pos),
                      charset)) {
      pos = chunk_end;
      continue;
    }
    while (pos < chunk_end) {
      bool read = false;
      for (std::size_t length = 1;
           length <= longest && pos + length <= bytes.size(); ++length) {
        if (append_strict(wide, code_page, bytes.substr(pos, length),
                          charset)) {
          pos += length;
          read = true;
          break;
        }
      }
      if (!read) {
        wide += REPLACEMENT_WIDE;
        ++pos;
      }
    }
  }
  // The Windows code pages 874 and 125x define no C1 controls: Windows
  // reads their unassigned bytes as U+0080..U+009F, which iconv refuses.
  if (code_page == 874 || (code_page >= 1250 && code_page <= 1258)) {
    std::replace_if(
        wide.begin(), wide.end(),
        [](wchar_t c) { return c >= 0x80 && c <= 0x9F; }, REPLACEMENT_WIDE);
  }
  return to_utf8(wide);
}

std::string convert_ascii(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
    } else {
      out += REPLACEMENT;
    }
  }
  return out;
}

// UTF-16 in the given byte order; an odd last byte is a cut-off character.
std::string convert_utf16(std::string_view bytes, bool big_endian) {
  std::wstring wide;
  wide.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    wide += static_cast<wchar_t>(big_endian ? (first << 8) | second
                                            : (second << 8) | first);
  }
  // Unpaired surrogates become U+FFFD in the conversion.
  std::string out = to_utf8(wide);
  if (bytes.size() % 2 != 0) out += REPLACEMENT;
  return out;
}

}  // namespace

std::optional<std::string> convert_charset(std::string_view body,
                                           const std::string& charset) {
  const std::optional<UINT> code_page = code_page_of(charset);
  if (!code_page) return std::nullopt;
  switch (*code_page) {
    case ASCII:
      return convert_ascii(body);
    case UTF16_LE:
      return convert_utf16(body, false);
    case UTF16_BE:
      return convert_utf16(body, true);
    case UTF16_BY_MARK:
      // As iconv: the mark is dropped; without one, big-endian.
      if (body.starts_with("\xFF\xFE")) {
        return convert_utf16(body.substr(2), false);
      }
      if (body.starts_with("\xFE\xFF")) body.remove_prefix(2);
      return convert_utf16(body, true);
    default:
      // A code page this Windows lacks is a charset it does not know.
      if (!::IsValidCodePage(*code_page)) return std::nullopt;
      if (body.size() > static_cast<std::size_t>(INT_MAX)) {
        throw std::length_error("cannot convert from charset " + charset +
                                ": body too large");
      }
      return to_valid_utf8(convert_code_page(body, *code_page, charset));
  }
}

}  // namespace sublimo::detail
