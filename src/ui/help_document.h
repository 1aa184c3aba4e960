// SPDX-License-Identifier: GPL-3.0-or-later
// Finding and opening the user guide Help.pdf, and what the Help command
// tells the user when it cannot.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "language/language_list.h"

class QUrl;

namespace tessellon::ui {

inline constexpr const char* kHelpDocumentName = "Help.pdf";

// Opens a document with the desktop's program for its type; false when no
// program could be asked to (no launcher, or the launcher could not start).
using DocumentOpener = std::function<bool(const QUrl&)>;

// Called when the launcher, having started, soon says that it found no
// program for the document (xdg-open ends with an error).
using LateOpenFailure = std::function<void(const QUrl&)>;

// The desktop's own opener: xdg-open where there is one, run as a child whose
// end is heard of, else QDesktopServices. xdg-open starts the viewer and,
// without a desktop session, waits for it, so its failure is known only
// after the opener has returned: `failedLater` hears of it then. A failure
// after kLateFailureSeconds is the viewer's own and is not reported.
DocumentOpener DesktopDocumentOpener(LateOpenFailure failedLater = {});
inline constexpr int kLateFailureSeconds = 15;

// Where Help.pdf is looked for, in this order: the current folder, which is
// where a user who starts the program from a folder of their own keeps it;
// beside the program; and the documentation folder the package installs it
// to, share/doc/tessellon next to the program's bin folder.
QStringList HelpDocumentPlaces(const QString& currentFolder, const QString& programFolder);

// The first of HelpDocumentPlaces that holds the file, or empty for none.
QString FindHelpDocument(const QString& currentFolder, const QString& programFolder);

enum class HelpResult { Opened, NotFound, NoViewer };

struct HelpOutcome {
  HelpResult result = HelpResult::NotFound;
  QString document;     // the guide found, empty when none was
  QStringList folders;  // the folders looked in, in order
};

// Looks for the guide and asks `open` to show it.
HelpOutcome OpenHelpDocument(const DocumentOpener& open, const QString& currentFolder,
                             const QString& programFolder);

// Lines of the language file for the Help command's messages.
inline constexpr int kHelpNotFoundSlot = 80;
inline constexpr int kHelpNoViewerSlot = 81;
inline constexpr int kHelpCaptionSlot = 82;

struct HelpTexts {
  QString notFound = RussianDefault(kHelpNotFoundSlot);
  QString noViewer = RussianDefault(kHelpNoViewerSlot);
  QString caption = RussianDefault(kHelpCaptionSlot);

  // The Russian defaults, each replaced by its line when the file has it.
  static HelpTexts FromLanguage(const LanguageList& language);
};

// The message for a guide that did not open: the text for the reason, then
// the folders searched or the guide's path, one a line. Empty for Opened.
QString HelpFailureMessage(const HelpOutcome& outcome, const HelpTexts& texts);

}  // namespace tessellon::ui
