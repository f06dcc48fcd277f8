// A small RAII wrapper over PCRE2 (8-bit, UTF + UCP, JIT where available):
// compile once, then search or replace on UTF-8 text.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sublimo::detail {

// A compiled pattern. Word characters, \b and caseless matching follow
// Unicode; only a line feed ends a line, and "." never matches it. Invalid
// UTF-8 in a subject is no failure: such bytes simply never match. A Regex
// never changes after construction, and searches on one Regex may run on
// several threads at once.
class Regex {
 public:
  enum Flags : unsigned { NONE = 0, CASELESS = 1 };

  // Throws std::invalid_argument with PCRE2's text and the offset when the
  // pattern does not compile:
  //   cannot compile regular expression '(a': missing closing parenthesis
  //   at offset 2
  explicit Regex(std::string_view pattern, unsigned flags = NONE);
  ~Regex();
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;

  const std::string& pattern() const noexcept;

  struct Match {
    std::size_t begin;  // byte offsets into the subject
    std::size_t end;
    std::vector<std::optional<std::string_view>> groups;  // 1..n; unset: none
  };

  // The leftmost match at or after byte offset `start`, or none (also when
  // `start` lies beyond the subject). Group views point into `subject`.
  // Throws std::runtime_error when PCRE2 gives up (e.g. its match limit).
  std::optional<Match> search(std::string_view subject,
                              std::size_t start = 0) const;

  // `subject` with every match, left to right and not overlapping, replaced
  // by `replacement` taken literally. An empty match is never taken twice at
  // one place: the search then goes on from the next code point, as in
  // Perl's and Python's global substitution.
  std::string replace_all(std::string_view subject,
                          std::string_view replacement) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace sublimo::detail
