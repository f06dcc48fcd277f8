// The shell's "open folder and select" and its "open" of a folder
// (shell32), with COM joined for the call when the thread has none.
#include "front_end/win32/shell.hpp"

#include "front_end/win32/windows.hpp"

#include <shellapi.h>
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

// The shell needs COM on the calling thread: the apartment already there,
// or one for the call. A thread in another kind of apartment keeps it.
void join_com(std::optional<ComApartment>& com) {
  try {
    com.emplace();
  } catch (const std::exception&) {
  }
}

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
  std::optional<ComApartment> com;
  join_com(com);
  PIDLIST_ABSOLUTE raw = nullptr;
  if (FAILED(
          SHParseDisplayName(widen(file).c_str(), nullptr, &raw, 0, nullptr))) {
    return false;  // gone since, or a name the shell cannot read
  }
  const UniqueItemIdList item(raw);
  return SUCCEEDED(SHOpenFolderAndSelectItems(item.get(), 0, nullptr, 0));
}

bool open_folder(const std::string& folder) {
  // The shell's "open" of a folder is Explorer on it; of a file it would
  // start the file. SHOpenFolderAndSelectItems on the folder alone would
  // open the folder above it with this one selected, not its contents.
  const std::wstring path = widen(folder);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return false;
  }
  std::optional<ComApartment> com;
  join_com(com);
  SHELLEXECUTEINFOW open{};
  open.cbSize = sizeof open;
  // No box of the shell's own when it fails; done before the call returns,
  // as the thread's COM may end with it.
  open.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  open.lpVerb = L"open";
  open.lpFile = path.c_str();
  open.nShow = SW_SHOWNORMAL;
  return ShellExecuteExW(&open) != FALSE;
}

}  // namespace front_end::win32
