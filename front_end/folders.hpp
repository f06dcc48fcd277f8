// Folders as the action meets them: a typed name that names one, a list's
// folder made when missing, and a remembered folder checked without
// waiting long on a share that does not answer.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "front_end/message_box.hpp"

namespace front_end {

// True when `path` (UTF-8, as typed) ends in a separator or names an
// existing folder.
bool names_folder(std::string_view path);

// The folder part of `path` ("/home/x/a.srt" gives "/home/x"); empty for a
// bare name.
std::string parent_folder(std::string_view path);

// Makes `folder` ready to take a list's files: an existing folder is taken
// as it is, a missing one is made (one level, in an existing folder). The
// box to show when it cannot be; none when it is ready.
std::optional<MessageBox> prepare_folder(const std::string& folder);

// Whether a path is a folder; may block on a network share.
using FolderCheck = std::function<bool(const std::filesystem::path&)>;

// How long a remembered folder may take to say whether it is still a
// folder. A network share that cannot be reached answers only after many
// seconds, and the window would hang meanwhile each time a dialog opens.
inline constexpr std::chrono::milliseconds REMEMBERED_FOLDER_BOUND{300};

// Whether `folder` is an existing folder, asked by `is_folder`
// (std::filesystem's when empty) on a thread of its own and waited for at
// most `bound`. An answer that comes too late, or a check that fails,
// counts as no; the thread ends by itself later, holding copies of what it
// needs.
bool is_folder_within(const std::filesystem::path& folder,
                      std::chrono::milliseconds bound,
                      const FolderCheck& is_folder = {});

}  // namespace front_end
