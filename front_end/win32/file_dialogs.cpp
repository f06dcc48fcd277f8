// The save dialog (comdlg32) and the remembered folder in the registry.
#include "front_end/win32/file_dialogs.hpp"

#include <commdlg.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <stdexcept>
#include <vector>

#include "front_end/win32/handles.hpp"
#include "front_end/win32/wide_text.hpp"

namespace front_end::win32 {

namespace {

namespace fs = std::filesystem;

// Where the save dialog's last folder is kept between runs.
constexpr const wchar_t* SETTINGS_KEY = L"Software\\titulky";
constexpr const wchar_t* FOLDER_VALUE = L"SaveFolder";

// The folder kept under SETTINGS_KEY; empty when there is none.
fs::path stored_folder() {
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, SETTINGS_KEY, FOLDER_VALUE, RRF_RT_REG_SZ,
                   nullptr, nullptr, &size) != ERROR_SUCCESS) {
    return {};
  }
  std::wstring folder(size / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, SETTINGS_KEY, FOLDER_VALUE, RRF_RT_REG_SZ,
                   nullptr, folder.data(), &size) != ERROR_SUCCESS) {
    return {};
  }
  folder.resize(std::wcslen(folder.c_str()));
  return folder;
}

}  // namespace

fs::path documents_folder() {
  wchar_t* raw = nullptr;
  const HRESULT result =
      SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &raw);
  const UniqueCoTaskString path(raw);  // to be freed even on failure
  if (FAILED(result) || !path) return {};
  return fs::path(path.get());
}

fs::path save_folder() {
  const fs::path stored = stored_folder();
  std::error_code error;
  if (!stored.empty() && fs::is_directory(stored, error)) return stored;
  return documents_folder();
}

void remember_save_folder(const fs::path& folder) {
  const std::wstring& text = folder.native();
  RegSetKeyValueW(HKEY_CURRENT_USER, SETTINGS_KEY, FOLDER_VALUE, REG_SZ,
                  text.c_str(),
                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

std::optional<std::string> choose_save_file(HWND owner,
                                            const std::string& proposal) {
  const fs::path proposed(widen(proposal));
  const std::wstring folder = proposed.parent_path().native();
  // Room for the longest path Windows knows.
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring name = proposed.filename().native();
  std::copy_n(name.begin(), std::min(name.size(), file.size() - 1),
              file.begin());

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = L"Titulky SRT (*.srt)\0*.srt\0";
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = L"Uložit jako";
  dialog.lpstrDefExt = L"srt";
  // OFN_NOCHANGEDIR: relative names typed later still resolve against the
  // folder the program started in.
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST |
                 OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;
  if (!GetSaveFileNameW(&dialog)) {
    const DWORD code = CommDlgExtendedError();
    if (code == 0) return std::nullopt;  // cancelled
    throw std::runtime_error("the save dialog failed (error " +
                             std::to_string(code) + ")");
  }
  return narrow(file.data());
}

}  // namespace front_end::win32
