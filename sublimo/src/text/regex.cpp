// The PCRE2 wrapper: compiled code and per-call match data, each owned by a
// std::unique_ptr with a named deleter.
#include "text/regex.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <new>
#include <stdexcept>
#include <utility>

namespace sublimo::detail {

namespace {

struct CodeDeleter {
  void operator()(pcre2_code* code) const noexcept { pcre2_code_free(code); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const noexcept {
    pcre2_match_data_free(data);
  }
};
struct CompileContextDeleter {
  void operator()(pcre2_compile_context* context) const noexcept {
    pcre2_compile_context_free(context);
  }
};

using CodePtr = std::unique_ptr<pcre2_code, CodeDeleter>;
using MatchDataPtr = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;
using CompileContextPtr =
    std::unique_ptr<pcre2_compile_context, CompileContextDeleter>;

std::string error_text(int error_code) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(error_code, buffer, sizeof buffer);
  if (length < 0) return "unknown error " + std::to_string(error_code);
  return std::string(reinterpret_cast<const char*>(buffer),
                     static_cast<std::size_t>(length));
}

}  // namespace

struct Regex::Impl {
  std::string pattern;
  CodePtr code;
};

Regex::Regex(std::string_view pattern, unsigned flags)
    : _impl(std::make_unique<Impl>()) {
  _impl->pattern = std::string(pattern);

  CompileContextPtr context(pcre2_compile_context_create(nullptr));
  if (!context) throw std::bad_alloc();
  // Only a line feed ends a line, so "." matches a carriage return.
  const int rc = pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  if (rc != 0) {
    throw std::invalid_argument("cannot compile regular expression '" +
                                _impl->pattern + "': " + error_text(rc));
  }

  // UCP makes \b, \w and caseless matching follow Unicode; MATCH_INVALID_UTF
  // makes matching safe on any bytes (invalid sequences never match).
  std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (flags & CASELESS) options |= PCRE2_CASELESS;

  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  _impl->code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()),
                                  pattern.size(), options, &error_code,
                                  &error_offset, context.get()));
  if (!_impl->code) {
    throw std::invalid_argument("cannot compile regular expression '" +
                                _impl->pattern +
                                "': " + error_text(error_code) + " at offset " +
                                std::to_string(error_offset));
  }
  // Without JIT support (or memory for it) the interpreter serves the same
  // matches, only slower, so a failure here is not an error.
  (void)pcre2_jit_compile(_impl->code.get(), PCRE2_JIT_COMPLETE);
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

const std::string& Regex::pattern() const noexcept { return _impl->pattern; }

namespace {

// One pcre2_match call; true on a match, false on none, throws otherwise.
bool match_at(const pcre2_code* code, const std::string& pattern,
              std::string_view subject, std::size_t start,
              std::uint32_t options, pcre2_match_data* data) {
  const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                             subject.size(), start, options, data, nullptr);
  if (rc >= 0) return true;
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  throw std::runtime_error("cannot match regular expression '" + pattern +
                           "': " + error_text(rc));
}

MatchDataPtr make_match_data(const pcre2_code* code) {
  MatchDataPtr data(pcre2_match_data_create_from_pattern(code, nullptr));
  if (!data) throw std::bad_alloc();
  return data;
}

}  // namespace

std::optional<Regex::Match> Regex::search(std::string_view subject,
                                          std::size_t start) const {
  if (start > subject.size()) return std::nullopt;
  const MatchDataPtr data = make_match_data(_impl->code.get());
  if (!match_at(_impl->code.get(), _impl->pattern, subject, start, 0,
                data.get())) {
    return std::nullopt;
  }
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  const std::uint32_t pairs = pcre2_get_ovector_count(data.get());
  Match match{ovector[0], ovector[1], {}};
  match.groups.reserve(pairs - 1);
  for (std::uint32_t i = 1; i < pairs; ++i) {
    if (ovector[2 * i] == PCRE2_UNSET) {
      match.groups.emplace_back(std::nullopt);
    } else {
      match.groups.emplace_back(
          subject.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]));
    }
  }
  return match;
}

std::string Regex::replace_all(std::string_view subject,
                               std::string_view replacement) const {
  const MatchDataPtr data = make_match_data(_impl->code.get());
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  std::string out;
  std::size_t copied = 0;  // subject[0, copied) is already in `out`
  std::size_t pos = 0;
  std::uint32_t options = 0;
  while (match_at(_impl->code.get(), _impl->pattern, subject, pos, options,
                  data.get())) {
    const std::size_t begin = ovector[0];
    const std::size_t end = ovector[1];
    if (out.capacity() == 0) out.reserve(subject.size());
    out.append(subject.substr(copied, begin - copied));
    out.append(replacement);
    copied = end;
    pos = end;
    // After an empty match the next one must not be empty at the same place;
    // PCRE2 then tries from the next code point on by itself.
    options = begin == end ? PCRE2_NOTEMPTY_ATSTART : 0;
  }
  out.append(subject.substr(copied));
  return out;
}

}  // namespace sublimo::detail
