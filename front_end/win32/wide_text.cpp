// UTF-8 <-> UTF-16 for the window: the package's own conversions, with
// invalid UTF-8 repaired first, since a window shows text rather than
// naming a file.
#include "front_end/win32/wide_text.hpp"

#include "textfs/utf8.hpp"
#include "textfs/windows.hpp"

namespace front_end::win32 {

std::wstring widen(std::string_view utf8) {
  return textfs::to_utf16(textfs::to_valid_utf8(utf8));
}

std::string narrow(std::wstring_view utf16) { return textfs::to_utf8(utf16); }

}  // namespace front_end::win32
