// The shell's "open folder and select" (shell32), with COM joined for the
// call when the thread has none.
#include "front_end/win32/shell.hpp"

#include "front_end/win32/windows.hpp"

#include <shlobj.h>

#include <exception>
#include <memory>
#include <optional>

#include "front_end/win32/handles.hpp"
#include "front_end/win32/wide_text.hpp"

namespace front_end::win32 {

namespace {

// An item list the shell allocated.
struct ItemIdListDeleter {
  void operator()(ITEMIDLIST_ABSOLUTE* items) const noexcept { ILFree(items); }
};
using UniqueItemIdList =
    std::unique_ptr<ITEMIDLIST_ABSOLUTE, ItemIdListDeleter>;

}  // namespace

std::string full_path(const std::string& file) {
  const std::wstring name = widen(file);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFullPathNameW(
        name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return file;
    if (length < full.size()) {
      full.resize(length);
      return narrow(full);
    }
    full.resize(length);  // too small: `length` counts the terminator too
  }
}

bool select_in_explorer(const std::string& file) {
  // The shell needs COM on this thread: the apartment already there, or
  // one for this call. A thread in another kind of apartment keeps it.
  std::optional<ComApartment> com;
  try {
    com.emplace();
  } catch (const std::exception&) {
  }
  PIDLIST_ABSOLUTE raw = nullptr;
  if (FAILED(
          SHParseDisplayName(widen(file).c_str(), nullptr, &raw, 0, nullptr))) {
    return false;  // gone since, or a name the shell cannot read
  }
  const UniqueItemIdList item(raw);
  return SUCCEEDED(SHOpenFolderAndSelectItems(item.get(), 0, nullptr, 0));
}

}  // namespace front_end::win32
