// Loading Qt's own Czech translation.
#include "front_end/qt/qt_translation.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace front_end {

bool install_qt_czech(QTranslator& translator, const QString& folder) {
  // Debian's qt6-translations-l10n puts it into Qt's translations folder.
  const QString from = folder.isEmpty()
                           ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                           : folder;
  if (!translator.load(QStringLiteral("qtbase_cs"), from)) return false;
  return QCoreApplication::installTranslator(&translator);
}

}  // namespace front_end
