// Folder checks and the making of a list's folder.
#include "front_end/folders.hpp"

#include <filesystem>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "textfs/file.hpp"

namespace front_end {

namespace {

namespace fs = std::filesystem;

// A slash always separates; a backslash separates only where textfs::BACKSLASH_SEPARATES holds.
bool is_separator(char c) {
  return c == '/' || (textfs::BACKSLASH_SEPARATES && c == '\\');
}

// Copies the path's UTF-8 bytes into a std::string so that they can be joined into a box's text.
std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

bool names_folder(std::string_view path) {
  if (path.empty()) return false;
  // A trailing separator counts as a folder even when nothing exists there yet.
  if (is_separator(path.back())) return true;
  std::error_code error;
  // A failing status check leaves `error` set and counts as not a folder.
  return fs::is_directory(textfs::file_path(std::string(path)), error);
}

std::string parent_folder(std::string_view path) {
  std::size_t end = path.size();
  while (end > 0 && !is_separator(path[end - 1])) --end;
  // No separator at all: a bare name has no folder part.
  if (end == 0) return {};
  // Keep the root's separator ("/", "C:\"), drop any other.
  const bool root = end == 1 || (end == 3 && path[1] == ':');
  return std::string(path.substr(0, root ? end : end - 1));
}

std::optional<MessageBox> prepare_folder(const std::string& typed) {
  // "Videa/" is the folder "Videa"; a root keeps its separator.
  std::string folder = typed;
  // "Videa//" becomes "Videa", while "/" and "C:\" keep their separator.
  while (folder.size() > 1 && is_separator(folder.back()) &&
         !(folder.size() == 3 && folder[1] == ':')) {
    folder.pop_back();
  }
  const auto box = [](std::string summary, std::string detail = {}) {
    return MessageBox{BoxKind::error, "Chyba", std::move(summary),
                      std::move(detail)};
  };
  if (textfs::is_refused_file_name(folder)) {
    return box("Název složky „" + typed + "“ Windows nedovolují. Zvolte jiný.");
  }
  const fs::path path = textfs::file_path(folder);
  std::error_code error;
  // When status fails, the result is neither a folder nor existing, so the code goes on to make
  // the folder.
  const fs::file_status status = fs::status(path, error);
  if (fs::is_directory(status)) return std::nullopt;
  if (fs::exists(status)) {
    return box("„" + folder + "“ není složka. Zvolte složku pro titulky.");
  }
  const fs::path parent =
      path.has_parent_path() ? path.parent_path() : fs::current_path(error);
  if (!fs::is_directory(parent, error)) {
    return box("Složku „" + folder + "“ nelze vytvořit: složka „" +
               utf8(parent) + "“ neexistuje.");
  }
  // False without an error means the folder already exists, which is fine.
  if (!fs::create_directory(path, error) && error) {
    return box("Složku „" + folder + "“ nelze vytvořit.",
               "cannot create folder " + folder + ": " + error.message());
  }
  return std::nullopt;
}

bool is_folder_within(const fs::path& folder, std::chrono::milliseconds bound,
                      const FolderCheck& is_folder) {
  const FolderCheck check = is_folder ? is_folder : [](const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
  };
  // The promise is shared so that the detached thread can still set it after this call has
  // returned on timeout.
  auto answer = std::make_shared<std::promise<bool>>();
  std::future<bool> answered = answer->get_future();
  try {
    // Everything is captured by value, so the thread never touches the caller's `folder` or
    // `is_folder`.
    std::thread([check, folder, answer] {
      try {
        answer->set_value(check(folder));
      } catch (...) {
        answer->set_exception(std::current_exception());
      }
    }).detach();
  } catch (const std::system_error&) {
    return false;  // no thread to ask on: the folder is not waited for
  }
  // On timeout, the thread's later answer lands in a promise that no one reads.
  if (answered.wait_for(bound) != std::future_status::ready) return false;
  try {
    return answered.get();
  } catch (const std::exception&) {
    return false;  // a check that failed: as for a folder that is gone
  }
}

}  // namespace front_end
