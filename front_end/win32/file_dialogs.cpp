// The save and folder dialogs (comdlg32's common item dialogs, through
// COM) and the remembered folder in the registry.
#include "front_end/win32/file_dialogs.hpp"

#include "front_end/folders.hpp"

#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cwchar>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

#include "front_end/format_choices.hpp"
#include "front_end/generate_action.hpp"
#include "front_end/win32/handles.hpp"
#include "front_end/win32/task_dialog.hpp"
#include "front_end/win32/wide_text.hpp"

namespace front_end::win32 {

namespace {

namespace fs = std::filesystem;

// Where the dialogs' last folder is kept between runs.
constexpr const wchar_t* SETTINGS_KEY = L"Software\\titulky";
constexpr const wchar_t* FOLDER_VALUE = L"SaveFolder";

// The text kept under SETTINGS_KEY as `name`; empty when there is none.
std::wstring stored_text(const wchar_t* name) {
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, SETTINGS_KEY, name, RRF_RT_REG_SZ,
                   nullptr, nullptr, &size) != ERROR_SUCCESS) {
    return {};
  }
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, SETTINGS_KEY, name, RRF_RT_REG_SZ,
                   nullptr, text.data(), &size) != ERROR_SUCCESS) {
    return {};
  }
  text.resize(std::wcslen(text.c_str()));
  return text;
}

void store_text(const wchar_t* name, const std::wstring& text) {
  RegSetKeyValueW(HKEY_CURRENT_USER, SETTINGS_KEY, name, REG_SZ, text.c_str(),
                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// `path`'s item in the shell's namespace, or none when the shell cannot
// name it (gone, say).
UniqueCom<IShellItem> shell_item(const fs::path& path) {
  IShellItem* raw = nullptr;
  if (path.empty() || FAILED(SHCreateItemFromParsingName(path.c_str(), nullptr,
                                                         IID_PPV_ARGS(&raw)))) {
    return nullptr;
  }
  return UniqueCom<IShellItem>(raw);
}

std::wstring file_system_path(IShellItem& item) {
  wchar_t* raw = nullptr;
  const HRESULT result = item.GetDisplayName(SIGDN_FILESYSPATH, &raw);
  const UniqueCoTaskString path(raw);
  if (FAILED(result)) {
    throw_windows_error("reading the chosen path", static_cast<DWORD>(result));
  }
  return path.get();
}

template <typename Dialog>
UniqueCom<Dialog> make_dialog(const CLSID& id, const char* what) {
  Dialog* raw = nullptr;
  const HRESULT result =
      CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&raw));
  if (FAILED(result)) {
    throw_windows_error(std::string("cannot open the ") + what,
                        static_cast<DWORD>(result));
  }
  return UniqueCom<Dialog>(raw);
}

void add_options(IFileDialog& dialog, FILEOPENDIALOGOPTIONS add,
                 FILEOPENDIALOGOPTIONS remove = 0) {
  FILEOPENDIALOGOPTIONS options = 0;
  dialog.GetOptions(&options);
  dialog.SetOptions((options | add) & ~remove);
}

// Shows `dialog`; false when the user cancels.
bool show(IFileDialog& dialog, HWND owner, const char* what) {
  const HRESULT result = dialog.Show(owner);
  if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return false;
  if (FAILED(result)) {
    throw_windows_error(std::string("cannot show the ") + what,
                        static_cast<DWORD>(result));
  }
  return true;
}

// The save dialog's "Uložit": the file the action will write, and the
// question when it exists. Lives on the stack of choose_save_file(), which
// unadvises it before it goes, so its reference count is not kept.
class SaveEvents final : public IFileDialogEvents {
 public:
  explicit SaveEvents(SubtitleFormat format) : _format(format) {}
  const std::optional<std::wstring>& written() const { return _written; }
  // A failure inside a notification, thrown again once the dialog is
  // closed: nothing may leave through the dialog's frames.
  void rethrow() const {
    if (_failure) std::rethrow_exception(_failure);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id == IID_IUnknown || id == IID_IFileDialogEvents) {
      *object = static_cast<IFileDialogEvents*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE OnFileOk(IFileDialog* dialog) override {
    try {
      IShellItem* raw = nullptr;
      if (FAILED(dialog->GetResult(&raw))) return S_OK;  // the dialog's own
      const UniqueCom<IShellItem> item(raw);
      const fs::path written(
          widen(with_format_suffix(narrow(file_system_path(*item)), _format)));
      std::error_code error;
      if (fs::exists(written, error) && !replace(*dialog, written)) {
        return S_FALSE;  // back to the dialog
      }
      _written = written.native();
      return S_OK;
    } catch (...) {
      _failure = std::current_exception();
      return S_OK;
    }
  }
  HRESULT STDMETHODCALLTYPE OnFolderChanging(IFileDialog*,
                                             IShellItem*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnFolderChange(IFileDialog*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnSelectionChange(IFileDialog*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnShareViolation(
      IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnTypeChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnOverwrite(IFileDialog*, IShellItem*,
                                        FDE_OVERWRITE_RESPONSE*) override {
    return S_OK;
  }

 private:
  // Our own question over the dialog, naming the file that will be
  // written; the dialog's own would name the file chosen.
  static bool replace(IFileDialog& dialog, const fs::path& written) {
    HWND window = nullptr;
    IOleWindow* raw = nullptr;
    if (SUCCEEDED(dialog.QueryInterface(IID_PPV_ARGS(&raw)))) {
      const UniqueCom<IOleWindow> ole_window(raw);
      ole_window->GetWindow(&window);
    }
    const MessageBox question{BoxKind::question, "Potvrdit uložení jako",
                              "Soubor „" + narrow(written.filename().native()) +
                                  "“ už existuje. Chcete ho nahradit?"};
    return show_task_dialog(window, question) == BoxAnswer::yes;
  }

  SubtitleFormat _format;
  std::optional<std::wstring> _written;
  std::exception_ptr _failure;
};

}  // namespace

fs::path documents_folder() {
  wchar_t* raw = nullptr;
  const HRESULT result =
      SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &raw);
  const UniqueCoTaskString path(raw);  // to be freed even on failure
  if (FAILED(result) || !path) return {};
  return fs::path(path.get());
}

fs::path save_folder(const FolderCheck& is_folder,
                     std::chrono::milliseconds limit) {
  const fs::path stored = stored_text(FOLDER_VALUE);
  if (!stored.empty() && is_folder_within(stored, limit, is_folder)) {
    return stored;
  }
  return documents_folder();
}

void remember_save_folder(const fs::path& folder) {
  store_text(FOLDER_VALUE, folder.native());
}

std::wstring remembered_choice(const wchar_t* name) {
  return stored_text(name);
}

void remember_choice(const wchar_t* name, const std::wstring& text) {
  store_text(name, text);
}

std::optional<std::string> choose_save_file(HWND owner,
                                            const std::string& proposal,
                                            SubtitleFormat format) {
  const auto dialog =
      make_dialog<IFileSaveDialog>(CLSID_FileSaveDialog, "save dialog");
  // The overwrite question is ours (SaveEvents). FOS_NOCHANGEDIR: relative
  // names typed later still resolve against the folder the program
  // started in.
  add_options(*dialog,
              FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR,
              FOS_OVERWRITEPROMPT);
  dialog->SetTitle(L"Uložit jako");
  // The format's files: "Titulky WebVTT (*.vtt)".
  const std::wstring suffix = widen(std::string(name_of(format)));
  std::wstring type;
  for (const FormatChoice& choice : format_choices()) {
    if (choice.format == format) type = widen(std::string(choice.file_type));
  }
  type += L" (*." + suffix + L")";
  const std::wstring pattern = L"*." + suffix;
  const COMDLG_FILTERSPEC types[] = {{type.c_str(), pattern.c_str()}};
  dialog->SetFileTypes(1, types);
  dialog->SetDefaultExtension(suffix.c_str());
  const fs::path proposed(widen(proposal));
  dialog->SetFileName(proposed.filename().c_str());
  // A folder that is gone leaves the dialog where Windows opens it.
  if (const auto folder = shell_item(proposed.parent_path())) {
    dialog->SetFolder(folder.get());
  }

  SaveEvents events(format);
  DWORD cookie = 0;
  const bool advised = SUCCEEDED(dialog->Advise(&events, &cookie));
  const bool chosen = show(*dialog, owner, "save dialog");
  if (advised) dialog->Unadvise(cookie);
  events.rethrow();
  if (!chosen) return std::nullopt;
  if (events.written()) return narrow(*events.written());
  // Without the events (Advise refused), the chosen file with the suffix.
  IShellItem* raw = nullptr;
  if (FAILED(dialog->GetResult(&raw))) return std::nullopt;
  const UniqueCom<IShellItem> item(raw);
  return with_format_suffix(narrow(file_system_path(*item)), format);
}

std::optional<std::string> choose_folder(HWND owner,
                                         const std::string& proposal) {
  const auto dialog =
      make_dialog<IFileOpenDialog>(CLSID_FileOpenDialog, "folder dialog");
  add_options(*dialog, FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM |
                           FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
  dialog->SetTitle(L"Vyberte složku");
  const fs::path start =
      proposal.empty() ? save_folder() : fs::path(widen(proposal));
  if (const auto folder = shell_item(start)) dialog->SetFolder(folder.get());
  if (!show(*dialog, owner, "folder dialog")) return std::nullopt;
  IShellItem* raw = nullptr;
  const HRESULT result = dialog->GetResult(&raw);
  if (FAILED(result)) {
    throw_windows_error("reading the chosen folder",
                        static_cast<DWORD>(result));
  }
  const UniqueCom<IShellItem> item(raw);
  return narrow(file_system_path(*item));
}

}  // namespace front_end::win32
