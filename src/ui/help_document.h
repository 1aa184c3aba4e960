// Finding the user guide Help.pdf, and the desktop service that opens a
// document with the program the system has for it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QUrl;

namespace tessellon::ui {

inline constexpr const char* kHelpDocumentName = "Help.pdf";

// Opens a document with the desktop's program for its type; the result only
// says whether the request was made.
using DocumentOpener = std::function<bool(const QUrl&)>;

// The desktop's own opener (QDesktopServices).
DocumentOpener DesktopDocumentOpener();

// Where Help.pdf is looked for, in this order: the current folder, which is
// where a user who starts the program from a folder of their own keeps it;
// beside the program; and the documentation folder the package installs it
// to, share/doc/tessellon next to the program's bin folder.
QStringList HelpDocumentPlaces(const QString& currentFolder, const QString& programFolder);

// The first of HelpDocumentPlaces that holds the file, or empty for none.
QString FindHelpDocument(const QString& currentFolder, const QString& programFolder);

}  // namespace tessellon::ui
