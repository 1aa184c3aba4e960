// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/batch_commands.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <algorithm>
#include <exception>
#include <string>

#include "batch/folder_listing.h"
#include "batch/html_export.h"
#include "batch/import_pictures.h"
#include "batch/list_export.h"
#include "editor/editor_document.h"
#include "language/reports.h"
#include "ui/card_commands.h"
#include "ui/dialog_service.h"
#include "ui/main_form.h"
#include "ui/passed_over_report.h"
#include "ui/progress_form.h"

namespace tessellon::ui {

namespace {

// Runs the folder imports and the list exports against the document and library reached through
// the main form. An import asks for a folder, lets the document add the games, moves the focus to
// the list and then reports what was passed over. An export asks for a file name, completes its
// extension, asks the form whether that path may be written and only then writes. CSV and plain
// text are built whole in memory and share ExportText, while the HTML export does its work under a
// progress window, as the picture import does.
const QString kHtmlFilter = QStringLiteral("HyperText Markup Language - HTML (*.html *.htm)");
const QString kHtmlSuffix = QStringLiteral("html");
const QString kCsvFilter = QStringLiteral("CSV (*.csv)");
const QString kCsvSuffix = QStringLiteral("csv");
const QString kTextFilter = QStringLiteral("Text (*.txt)");
const QString kTextSuffix = QStringLiteral("txt");

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// An import's report, with the warning for placeholder names when it made any.
QString WithPlaceholders(const QString& report, const editor::Outcome& outcome,
                         const PassedOverTexts& texts) {
  return QString::fromStdString(
      WithPlaceholderWarning(report.toStdString(), outcome, ReportTexts(texts)));
}

}  // namespace

bool ChooseFolder(DialogService& dialogs, QWidget* owner, const QString& title, QString& path) {
  const QString chosen = dialogs.ChooseFolder(owner, title, path);
  if (chosen.isEmpty()) return false;
  path = chosen;
  return true;
}

BatchCommands::BatchCommands(MainForm& form, ProgressForm& progress, BatchOptions options)
    : form_(form), progress_(progress), options_(options) {}

bool BatchCommands::ChooseImportFolder(QString& folder) {
  // ChooseFolder opens the picker at the path it is handed, so clearing it makes an import start
  // at no particular folder.
  folder.clear();
  return ChooseFolder(form_.dialogs(), &form_, form_.messages().Text(MsgChooseFolder), folder);
}

void BatchCommands::ShowImported() {
  // This counts the whole document, not just the new games: an import that added nothing still
  // moves the focus when the list already had games.
  if (form_.document().Count() > 0) form_.gameList()->setFocus();
}

void BatchCommands::ReportPassedOver(const QString& message) {
  // Callers pass their report without looking at it, so this test is what keeps a batch with
  // nothing to tell from showing an empty warning.
  if (message.isEmpty()) return;
  form_.ShowNotice(NoticeKind::Warning, message);
}

void BatchCommands::NImportImagesClick() {
  QString folder;
  if (!ChooseImportFolder(folder)) return;
  const std::string path = ToPath(folder);

  // Counting pass: a folder without a single picture file, or one that is
  // gone by now, shows no window and leaves the list alone.
  const PictureEntries entries = ListPictureEntries(path);
  if (!entries.outcome.Ok() || entries.pictures.empty()) return;

  // The document adds the new games in one step at the end, so the list,
  // which repaints while the import runs, never sees a half-made change.
  editor::PictureImportOutcome imported;
  {
    // The session lives only in this block, so it has ended before the focus moves and before a
    // notice or error is shown.
    ProgressSession session(form_, progress_);
    imported = form_.document().ImportPictures(
        path, [&session](const BatchProgress& step) { session.Step(step.percent); }, options_);
  }
  ShowImported();
  // Comes before the error below, so an import that stopped halfway can show both what it passed
  // over and why it stopped.
  ReportPassedOver(WithPlaceholders(PictureImportReport(imported.details, form_.passedOverTexts()),
                                    imported.outcome, form_.passedOverTexts()));
  // Also after an error: the games made before it stay.
  if (imported.outcome.status == editor::Status::ImportStopped) {
    form_.ReportUnhandledError(QString::fromLocal8Bit(imported.outcome.reason));
  }
}

void BatchCommands::NImportListClick() {
  QString folder;
  if (!ChooseImportFolder(folder)) return;
  const editor::RomImportOutcome imported = form_.document().ImportRoms(ToPath(folder));
  if (imported.outcome.status == editor::Status::FolderUnreadable) return;
  ShowImported();
  ReportPassedOver(WithPlaceholders(RomImportReport(imported.details, form_.passedOverTexts()),
                                    imported.outcome, form_.passedOverTexts()));
}

void BatchCommands::NExportHTMLClick() {
  const QString chosen = form_.dialogs().SaveFile(
      &form_,
      {kHtmlFilter, kHtmlSuffix, {}, DialogTitle(form_.action(Command::ExportHtml)->text())},
      nullptr);
  if (chosen.isEmpty()) return;
  // The extension is completed before the question below, so the form judges the name that is
  // really written: "catalogue" is asked about as "catalogue.html".
  const std::string page = editor::WithDefaultExtension(ToPath(chosen), ToPath(kHtmlSuffix));
  if (!form_.MayExportTo(page, FileKind::Text)) return;

  HtmlExportResult result;
  {
    ProgressSession session(form_, progress_);
    result = ExportHtmlCatalogue(
        form_.library(), page,
        [&session](const BatchProgress& step) { session.Step(step.percent); }, options_);
  }
  // A failed export shows its reason alone; the passed-over report is for a finished catalogue.
  if (!result.outcome.Ok()) {
    form_.ReportUnhandledError(QString::fromLocal8Bit(result.outcome.reason));
    return;
  }
  ReportPassedOver(HtmlExportReport(result, form_.passedOverTexts()));
}

void BatchCommands::NExportCSVClick() {
  const GameLibrary& library = form_.library();
  if (library.Count() == 0) return;
  // The ROM column comes from the folder last checked for this list.
  RomPresence roms;
  // A list without a file path has no remembered folder, so roms keeps its default value.
  // Otherwise the folder is searched again now, and the column follows the files present at export
  // time rather than those of the last check.
  if (const std::string folder = RememberedRomFolder(form_.document().FilePath());
      !folder.empty()) {
    // A folder that is gone leaves the column empty.
    roms = FindRomFiles(library, folder).presence;
  }
  // The table is built as an argument, so its content is settled before the save dialog opens.
  ExportText(Command::ExportCsv, kCsvFilter, kCsvSuffix, ListAsCsv(library, roms));
}

void BatchCommands::NExportTextClick() {
  if (form_.library().Count() == 0) return;
  ExportText(Command::ExportText, kTextFilter, kTextSuffix, ListAsText(form_.library()));
}

void BatchCommands::ExportText(Command command, const QString& filter, const QString& suffix,
                               const std::string& text) {
  // The dialog takes its title from the menu item's own text, which is why the command is passed
  // along with the filter and suffix.
  const QString chosen = form_.dialogs().SaveFile(
      &form_, {filter, suffix, {}, DialogTitle(form_.action(command)->text())}, nullptr);
  if (chosen.isEmpty()) return;
  const std::string file = editor::WithDefaultExtension(ToPath(chosen), ToPath(suffix));
  if (!form_.MayExportTo(file, FileKind::Text)) return;
  const SafeWriteResult written = WriteTextFile(file, text);
  // Only a failed write is reported; after a successful one the command ends without a message.
  if (!written.Ok()) form_.ReportUnhandledError(QString::fromLocal8Bit(written.reason));
}

}  // namespace tessellon::ui
