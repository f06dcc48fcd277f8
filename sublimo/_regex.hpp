// A small RAII wrapper over PCRE2 (8-bit, UTF + UCP, JIT where available):
// compile once, then search or replace on valid UTF-8 text.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sublimo::detail {

class Regex {
 public:
  enum Flags : unsigned { NONE = 0, CASELESS = 1 };

  // Throws std::invalid_argument with PCRE2's text and the offset when the
  // pattern does not compile.
  explicit Regex(std::string_view pattern, unsigned flags = NONE);
  ~Regex();
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;

  struct Match {
    std::size_t begin;  // byte offsets into the subject
    std::size_t end;
    std::vector<std::optional<std::string_view>> groups;  // 1..n
  };

  // The leftmost match at or after `start`, or none.
  std::optional<Match> search(std::string_view subject,
                              std::size_t start = 0) const;

  // `subject` with every match, left to right and not overlapping, replaced
  // by `replacement` taken literally.
  std::string replace_all(std::string_view subject,
                          std::string_view replacement) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace sublimo::detail
