// SPDX-License-Identifier: GPL-3.0-or-later
// The window side of the batch commands of the File menu: the picture import,
// the ROM list import and the HTML, CSV and plain-text exports. The work itself is the window-free
// batch library's; here are the folder chooser, the save dialog, the progress
// window and what the game list shows afterwards.
#pragma once

#include <QObject>
#include <QString>
#include <string>

#include "batch/batch_progress.h"
#include "editor/commands.h"

class QWidget;

namespace tessellon::editor {
struct Outcome;
}

namespace tessellon::ui {

class DialogService;
class MainForm;
class ProgressForm;

// The folder chooser of the two imports: the desktop's folder picker titled
// `title` and starting at `path` (empty for no particular folder). True, with
// the chosen folder in `path`, when the user confirmed one; false otherwise,
// and `path` stays as it was.
bool ChooseFolder(DialogService& dialogs, QWidget* owner, const QString& title, QString& path);

class BatchCommands : public QObject {
  Q_OBJECT

 public:
  // The File menu items NImportImages, NImportList and the exports of
  // `form`, run through its command table; `progress` is the window the
  // picture import and the export show.
  BatchCommands(MainForm& form, ProgressForm& progress, BatchOptions options = {});

 public slots:
  void NImportImagesClick();
  void NImportListClick();
  void NExportHTMLClick();
  // The list as a CSV table (with the ROM column when the list has a ROM
  // folder remembered) or as plain text, in UTF-8.
  void NExportCSVClick();
  void NExportTextClick();

 private:
  // The folder of an import, or false when the user chose none or kept an
  // unapplied edit at the question before it.
  bool ChooseImportFolder(QString& folder);
  // Puts the keyboard focus in the list after an import that left games in it.
  void ShowImported();
  // Says what a batch passed over, when it passed anything over (`message`
  // is then not empty): otherwise a partial result would pass for a whole one.
  void ReportPassedOver(const QString& message);
  // Asks where to write `text` (a file of `filter`, `suffix` added when the
  // name has no extension), in a dialog titled for `command`, and writes it.
  void ExportText(editor::Command command, const QString& filter, const QString& suffix,
                  const std::string& text);

  MainForm& form_;
  ProgressForm& progress_;
  BatchOptions options_;
};

}  // namespace tessellon::ui
