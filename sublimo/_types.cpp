// The priority list of language codes and its printed form.
#include "sublimo/_types.hpp"

#include <cstdio>
#include <utility>

namespace sublimo {

LanguageCodes::LanguageCodes(std::vector<std::string> codes)
    : _codes(std::move(codes)) {}

LanguageCodes::LanguageCodes(std::initializer_list<std::string> codes)
    : _codes(codes) {}

LanguageCodes::LanguageCodes(std::string code) : _codes{std::move(code)} {}

LanguageCodes::LanguageCodes(const char* code) : _codes{std::string(code)} {}

LanguageCodes LanguageCodes::default_codes() {
  LanguageCodes codes{"en"};
  codes._is_default = true;
  return codes;
}

namespace {

// A code in quotes, escaped so that the printed list stays one readable
// line whatever the code holds: single quotes unless the code holds a single
// quote and no double quote; backslashes, the quote in use and control
// characters escaped.
void append_quoted(std::string& out, const std::string& code) {
  const bool has_single = code.find('\'') != std::string::npos;
  const bool has_double = code.find('"') != std::string::npos;
  const char quote = has_single && !has_double ? '"' : '\'';
  out += quote;
  for (const char ch : code) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == quote || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\r') {
      out += "\\r";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += ch;
    }
  }
  out += quote;
}

}  // namespace

std::string LanguageCodes::str() const {
  std::string out(1, _is_default ? '(' : '[');
  for (std::size_t i = 0; i < _codes.size(); ++i) {
    if (i > 0) out += ", ";
    append_quoted(out, _codes[i]);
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
