// The rules of the "Generuj" action before any request: which work an
// address and a name call for.
#include "front_end/generate_action.hpp"

#include <utility>

#include "front_end/folders.hpp"
#include "textfs/utf8.hpp"

namespace front_end {

Start start_generation(std::shared_ptr<CaptionService> service,
                       std::string_view video_url,
                       std::string_view output_filename,
                       const ActionSettings& settings) {
  const Address address = read_address(video_url);
  if (!address.video_id && !address.playlist_id) {
    return MessageBox{BoxKind::error, "Chyba", "Neplatná adresa videa!"};
  }
  const std::string typed(textfs::trim_white_space(output_filename));
  if (address.is_playlist()) {
    if (typed.empty()) return FolderNeeded{};
    if (std::optional<MessageBox> box = prepare_folder(typed)) return *box;
    return std::make_unique<ListWork>(std::move(service), settings, typed,
                                      *address.playlist_id);
  }
  if (address.playlist_id) {
    // A folder is a fine answer for the whole list; a file name is checked
    // now, before any request.
    if (!typed.empty() && !names_folder(typed)) {
      if (std::optional<MessageBox> box = file_name_box(
              output_filename, with_format_suffix(std::string(output_filename),
                                                  settings.format))) {
        return *box;
      }
    }
    return std::make_unique<VideoInListWork>(
        std::move(service), settings, *address.video_id, *address.playlist_id,
        std::string(output_filename));
  }
  std::string settled;
  if (!typed.empty()) {
    settled = with_format_suffix(std::string(output_filename), settings.format);
    if (std::optional<MessageBox> box =
            file_name_box(output_filename, settled)) {
      return *box;
    }
  }
  return std::make_unique<VideoWork>(std::move(service), settings,
                                     *address.video_id, std::move(settled));
}

}  // namespace front_end
