// The main window: an address field, a file-name field and the button whose
// action fetches the Czech transcript and writes it as an SRT file.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QWidget>

#include "sublimo/sublimo.hpp"

class QLineEdit;
class QPushButton;

namespace front_end {

// The 11-character video id in `video_url`, or none.
std::optional<std::string> extract_video_id(std::string_view video_url);

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr);

  QLineEdit* url_entry() const { return _url_entry; }
  QLineEdit* output_entry() const { return _output_entry; }
  QPushButton* generate_button() const { return _generate_button; }

 public slots:
  void generate_srt();

 private:
  QLineEdit* _url_entry;
  QLineEdit* _output_entry;
  QPushButton* _generate_button;
};

}  // namespace front_end
