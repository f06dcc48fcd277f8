// Folders as the action meets them: a typed name that names one, a list's
// folder made when missing, and a remembered folder checked without
// waiting long on a share that does not answer.
#pragma once

#include <chrono>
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

// Whether `folder` is an existing folder, asked on a thread of its own and
// waited for at most `bound`: a network share that does not answer would
// otherwise hold the window. An answer that comes too late counts as no.
bool is_folder_within(const std::string& folder,
                      std::chrono::milliseconds bound);

}  // namespace front_end
