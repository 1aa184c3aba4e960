// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help_document.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "language/language_list.h"

namespace tessellon::ui {

DocumentOpener DesktopDocumentOpener(LateOpenFailure failedLater) {
  return [failedLater = std::move(failedLater)](const QUrl& url) {
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty() || !url.isLocalFile()) return QDesktopServices::openUrl(url);
    // Not parented: the viewer it waits for may outlive the window.
    auto* process = new QProcess;
    process->setProgram(launcher);
    // Passed as a list without a shell, so a path with spaces stays one argument.
    process->setArguments({url.toLocalFile()});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer running;
    running.start();
    // Connected before the start, so that even a launcher that ends at once is heard. The timer is
    // copied with its start time.
    QObject::connect(
        process, &QProcess::finished, process,
        [process, running, url, failedLater](int code, QProcess::ExitStatus status) {
          const bool failed = status != QProcess::NormalExit || code != 0;
          // With 15 seconds, exit code 3 after 2000 ms is reported and after 20000 ms is not. An
          // empty `failedLater` is tested first, since calling it would throw.
          if (failed && failedLater && running.elapsed() < kLateFailureSeconds * 1000) {
            failedLater(url);
          }
          // The process is still emitting its signal here, so its deletion waits for the event
          // loop.
          process->deleteLater();
        });
    process->start();
    // A process that fails to start never emits finished, so the handler above would not free it.
    if (!process->waitForStarted()) {
      delete process;
      return false;
    }
    return true;
  };
}

QStringList HelpDocumentPlaces(const QString& currentFolder, const QString& programFolder) {
  const QString name = QString::fromLatin1(kHelpDocumentName);
  const QDir program(programFolder);
  // For the program folder /usr/bin the last place is /usr/share/doc/tessellon/Help.pdf; cleanPath
  // takes out the "..", which also keeps the folder readable in the failure message.
  return {
      QDir(currentFolder).absoluteFilePath(name),
      program.absoluteFilePath(name),
      QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/doc/tessellon/") + name)),
  };
}

QString FindHelpDocument(const QString& currentFolder, const QString& programFolder) {
  for (const QString& place : HelpDocumentPlaces(currentFolder, programFolder)) {
    // A folder that happens to bear the name is passed over.
    if (QFileInfo(place).isFile()) return place;
  }
  return {};
}

HelpOutcome OpenHelpDocument(const DocumentOpener& open, const QString& currentFolder,
                             const QString& programFolder) {
  HelpOutcome outcome;
  // Filled before the search, so that the message for a missing guide can name every folder.
  for (const QString& place : HelpDocumentPlaces(currentFolder, programFolder)) {
    outcome.folders.append(QFileInfo(place).absolutePath());
  }
  outcome.document = FindHelpDocument(currentFolder, programFolder);
  // `result` still has its initial NotFound here, and `open` is not called.
  if (outcome.document.isEmpty()) return outcome;
  outcome.result =
      open(QUrl::fromLocalFile(outcome.document)) ? HelpResult::Opened : HelpResult::NoViewer;
  return outcome;
}

HelpTexts HelpTexts::FromLanguage(const LanguageList& language) {
  using T = HelpTexts;
  return TextsFromLanguage<T>(language, {
                                            {kHelpNotFoundSlot, &T::notFound},
                                            {kHelpNoViewerSlot, &T::noViewer},
                                            {kHelpCaptionSlot, &T::caption},
                                        });
}

QString HelpFailureMessage(const HelpOutcome& outcome, const HelpTexts& texts) {
  switch (outcome.result) {
    case HelpResult::Opened:
      return {};
    case HelpResult::NotFound:
      // With two folders this gives three lines: the text, then one folder on each.
      return texts.notFound + u'\n' + outcome.folders.join(u'\n');
    case HelpResult::NoViewer:
      return texts.noViewer + u'\n' + outcome.document;
  }
  return {};
}

}  // namespace tessellon::ui
