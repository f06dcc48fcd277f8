// The "Generuj" action without a window toolkit: from the two fields to the
// boxes the window shows. Both windows (Qt on Linux, Win32 on Windows) and
// the command line drive it the same way; they differ only in how they
// show a box, ask a question or a name, and how events reach their thread.
//
// What runs where: start_generation() runs on the window's thread and
// checks the fields; the Work it returns does the network and the files,
// so a window runs it on a worker thread (GenerationRunner), and talks to
// the user through a Channel while it runs.
#pragma once

#include <memory>
#include <string_view>
#include <variant>

#include "front_end/address.hpp"
#include "front_end/failures.hpp"
#include "front_end/file_names.hpp"
#include "front_end/list_work.hpp"
#include "front_end/message_box.hpp"
#include "front_end/video_work.hpp"
#include "front_end/work.hpp"
#include "front_end/youtube_service.hpp"

namespace front_end {

using Start = std::variant<MessageBox, FolderNeeded, std::unique_ptr<Work>>;

// Window thread, on "Generuj": the fields exactly as typed. Checked
// before any request: an address without a video or a playlist gives its
// error box; a single video's file name that names a folder, or that the
// system refuses (Windows' device names and characters, on Windows), its
// box; a playlist's folder that is empty asks for one, one that is not a
// folder or cannot be made (one level is made) gives its box. Otherwise
// the work to run:
// - a video: its catalogue, then (with an empty name) the save dialog
//   proposing the title, the wanted track or its translation, the file;
// - a playlist: its videos into the folder, two at a time;
// - a video opened from a playlist: the playlist is read first and the
//   question asked whether to save the whole list.
Start start_generation(std::shared_ptr<CaptionService> service,
                       std::string_view video_url,
                       std::string_view output_filename,
                       const ActionSettings& settings = {});

}  // namespace front_end
