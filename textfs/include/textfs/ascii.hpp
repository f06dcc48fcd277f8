// ASCII case for the texts of the protocol (schemes, header names,
// charset names): byte by byte, never by the locale, which the window's
// toolkit sets from the user's environment.
#pragma once

#include <algorithm>
#include <string_view>

namespace textfs {

inline char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when `a` and `b` differ at most in the case of ASCII letters.
inline bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ascii_lower(x) == ascii_lower(y);
         });
}

}  // namespace textfs
