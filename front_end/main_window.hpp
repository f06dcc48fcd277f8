// The main window: an address field, a file-name field and the button whose
// action fetches the Czech transcript and writes it as an SRT file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QWidget>

#include "sublimo/sublimo.hpp"

class QLineEdit;
class QPushButton;

namespace front_end {

// The 11-character video id in `video_url`, or none: the first match of
// "(?:v=|\/)([0-9A-Za-z_-]{11}).*" searched in the address as typed.
std::optional<std::string> extract_video_id(std::string_view video_url);

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);

  QLineEdit* url_entry() const { return _url_entry; }
  QLineEdit* output_entry() const { return _output_entry; }
  QPushButton* generate_button() const { return _generate_button; }

 public slots:
  // The button's action: reads both fields, retrieves the transcript,
  // writes the file and reports the outcome in a modal message box.
  void generate_srt();

 protected:
  // The retrieval step of generate_srt: the Czech transcript of `video_id`
  // through Sublimo::get_transcript. Virtual so that tests can stand in for
  // the video service; the program itself never overrides it.
  virtual std::vector<sublimo::TranscriptEntry> retrieve_transcript(
      const std::string& video_id);

 private:
  QLineEdit* _url_entry;
  QLineEdit* _output_entry;
  QPushButton* _generate_button;
};

}  // namespace front_end
