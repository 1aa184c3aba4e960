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
#include "batch/import_roms.h"
#include "container/game.h"
#include "ui/dialog_service.h"
#include "ui/game_list_model.h"
#include "ui/main_form.h"
#include "ui/progress_form.h"

namespace tessellon::ui {

namespace {

const QString kHtmlFilter = QStringLiteral("HyperText Markup Language - HTML (*.html *.htm)");
const QString kHtmlSuffix = QStringLiteral("html");

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

bool ChooseFolder(DialogService& dialogs, QWidget* owner, const QString& title, QString& path) {
  const QString chosen = dialogs.ChooseFolder(owner, title, path);
  if (chosen.isEmpty()) return false;
  path = chosen;
  return true;
}

BatchCommands::BatchCommands(MainForm& form, ProgressForm& progress, BatchOptions options)
    : form_(form), progress_(progress), options_(options) {
  const struct {
    const char* action;
    void (BatchCommands::*command)();
  } items[] = {
      {"NImportImages", &BatchCommands::NImportImagesClick},
      {"NImportList", &BatchCommands::NImportListClick},
      {"NExportHTML", &BatchCommands::NExportHTMLClick},
  };
  for (const auto& item : items) {
    if (auto* action = form_.findChild<QAction*>(QString::fromLatin1(item.action))) {
      connect(action, &QAction::triggered, this, [this, command = item.command] { Run(command); });
    }
  }
}

void BatchCommands::Run(void (BatchCommands::*command)()) {
  try {
    (this->*command)();
  } catch (const std::exception& error) {
    form_.ReportUnhandledError(QString::fromLocal8Bit(error.what()));
  }
}

bool BatchCommands::ChooseImportFolder(QString& folder) {
  folder.clear();
  return ChooseFolder(form_.dialogs(), &form_, form_.messages().Text(MsgChooseFolder), folder);
}

void BatchCommands::AppendGames(GameLibrary& imported) {
  form_.gameListModel()->Reset([this, &imported] {
    std::vector<Game>& games = form_.library().Games;
    games.insert(games.end(), imported.Games.begin(), imported.Games.end());
  });
  // Without this, closing the window after an import would not ask whether
  // to save, and the imported games would be lost.
  if (!imported.Games.empty()) form_.library().Modified = true;
  imported.Games.clear();
}

void BatchCommands::ShowFirstGame() {
  if (form_.gameListModel()->rowCount() == 0) return;
  form_.HighlightLine(0);
  form_.GameListClick();
  form_.gameList()->setFocus();
}

void BatchCommands::NImportImagesClick() {
  QString folder;
  if (!ChooseImportFolder(folder)) return;
  const std::string path = ToPath(folder);

  // Counting pass: a folder without a single picture file, or one that is
  // gone by now, shows no window and leaves the list alone.
  const FolderListing listing = ListFolder(path);
  if (!listing.ok ||
      std::none_of(listing.names.begin(), listing.names.end(),
                   [](const std::string& name) { return PassesPictureFilter(name); })) {
    return;
  }

  // The new games wait here and join the library in one step at the end, so
  // the list, which repaints while the import runs, never sees a half-made
  // change.
  GameLibrary imported;
  std::exception_ptr failure;
  {
    ProgressSession session(form_, progress_);
    try {
      ImportPicturesFromFolder(
          imported, path, [&session](const BatchProgress& step) { session.Step(step.percent); },
          options_);
    } catch (...) {
      failure = std::current_exception();
    }
    // Also after an error: the games made before it stay.
    AppendGames(imported);
  }
  ShowFirstGame();
  if (failure) std::rethrow_exception(failure);
}

void BatchCommands::NImportListClick() {
  QString folder;
  if (!ChooseImportFolder(folder)) return;
  GameLibrary imported;
  if (!ImportRomList(imported, ToPath(folder)).folderRead) return;
  AppendGames(imported);
  ShowFirstGame();
}

void BatchCommands::NExportHTMLClick() {
  if (form_.library().Count() == 0) return;
  QString page = form_.dialogs().SaveFile(&form_, {kHtmlFilter, kHtmlSuffix}, nullptr);
  if (page.isEmpty()) return;
  if (QFileInfo(page).suffix().isEmpty()) page += QLatin1Char('.') + kHtmlSuffix;

  HtmlExportResult result;
  {
    ProgressSession session(form_, progress_);
    result = ExportHtmlCatalogue(
        form_.library(), ToPath(page),
        [&session](const BatchProgress& step) { session.Step(step.percent); }, options_);
  }
  if (!result.pageWritten) form_.ReportUnhandledError(QString::fromLocal8Bit(result.error));
}

}  // namespace tessellon::ui
