// Qt's own texts in Czech: the standard buttons, the boxes' details button
// and the save dialog speak the program's language on any system.
#pragma once

#include <QString>

class QTranslator;

namespace front_end {

// Loads Qt's Czech translation (qtbase_cs.qm) from `folder`, by default
// Qt's translations folder, into `translator` and installs it into the
// application; `translator` must outlive its use. False, with nothing
// installed, when the file is not there: Qt's texts then stay English and
// nothing else changes.
bool install_qt_czech(QTranslator& translator, const QString& folder = {});

}  // namespace front_end
