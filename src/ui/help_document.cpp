#include "ui/help_document.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace tessellon::ui {

DocumentOpener DesktopDocumentOpener() {
  return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QStringList HelpDocumentPlaces(const QString& currentFolder, const QString& programFolder) {
  const QString name = QString::fromLatin1(kHelpDocumentName);
  const QDir program(programFolder);
  return {
      QDir(currentFolder).absoluteFilePath(name),
      program.absoluteFilePath(name),
      QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/doc/tessellon/") + name)),
  };
}

QString FindHelpDocument(const QString& currentFolder, const QString& programFolder) {
  for (const QString& place : HelpDocumentPlaces(currentFolder, programFolder)) {
    if (QFileInfo(place).isFile()) return place;
  }
  return {};
}

}  // namespace tessellon::ui
