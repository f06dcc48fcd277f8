// The priority list of language codes and its printed form.
#include "sublimo/types.hpp"

#include <utility>

#include "text/quote.hpp"

namespace sublimo {

LanguageCodes::LanguageCodes(std::vector<std::string> codes)
    : _codes(std::move(codes)) {}

LanguageCodes::LanguageCodes(std::initializer_list<std::string> codes)
    : _codes(codes) {}

LanguageCodes::LanguageCodes(std::string code) : _codes{std::move(code)} {}

LanguageCodes::LanguageCodes(const char* code) : _codes{std::string(code)} {}

// The default is the single code "en", flagged so that only str prints it differently.
LanguageCodes LanguageCodes::default_codes() {
  LanguageCodes codes{"en"};
  codes._is_default = true;
  return codes;
}

// Each code goes through detail::quote; a default list is printed in parentheses with a comma
// after a lone code, as in (x,), any other list in square brackets, as in [x, y].
std::string LanguageCodes::str() const {
  std::string out(1, _is_default ? '(' : '[');
  for (std::size_t i = 0; i < _codes.size(); ++i) {
    if (i > 0) out += ", ";
    out += detail::quote(_codes[i]);
  }
  if (_is_default) {
    if (_codes.size() == 1) out += ',';
    out += ')';
  } else {
    out += ']';
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const LanguageCodes& codes) {
  return out << codes.str();
}

}  // namespace sublimo
