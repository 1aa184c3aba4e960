// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/card_commands.h"

#include <QAction>
#include <QFile>
#include <QListView>
#include <QSettings>
#include <algorithm>
#include <exception>
#include <optional>

#include "container/codepage.h"
#include "container/file_identity.h"
#include "container/names.h"
#include "editor/editor_document.h"
#include "language/language_list.h"
#include "language/reports.h"
#include "ui/batch_commands.h"
#include "ui/game_list_model.h"
#include "ui/main_form.h"
#include "ui/passed_over_report.h"
#include "ui/progress_form.h"
#include "ui/rom_check_dialog.h"

namespace tessellon::ui {

namespace {

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The ROM folder last checked for a list file, kept per list in the settings.
QString RomFolderKey(const std::string& listPath) {
  return QStringLiteral("romFolders/") +
         QString::fromLatin1(QByteArray::fromStdString(listPath).toBase64(
             QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace

std::string RememberedRomFolder(const std::string& listPath) {
  if (listPath.empty()) return {};
  return ToPath(QSettings().value(RomFolderKey(listPath)).toString());
}

namespace {

using T = CardTexts;
constexpr LanguageLine<T> kLines[] = {
    {kAddedWithPictureSlot, &T::addedWithPicture},
    {kAddedWithoutPictureSlot, &T::addedWithoutPicture},
    {kPicturesNotUsedSlot, &T::picturesNotUsed},
    {kAmbiguousPicturesSlot, &T::ambiguousPictures},
    {kShowGameSlot, &T::showGame},
    {kGamesWithoutRomSlot, &T::gamesWithoutRom},
    {kRomsWithoutGameSlot, &T::romsWithoutGame},
    {kRomNamesChangedSlot, &T::romNamesChanged},
    {kDuplicateNamesSlot, &T::duplicateNames},
    {kNoFindingsSlot, &T::noFindings},
    {kRomsPassedOverSlot, &T::romsPassedOver},
    {kReportOutdatedSlot, &T::reportOutdated},
    {kNearMatchSlot, &T::nearMatch},
    {kMoreEntriesSlot, &T::moreEntries},
    {kFixSlot, &T::fix},
    {kPreferRomNameSlot, &T::preferRomName},
    {kPreferGameNameSlot, &T::preferGameName},
    {kFixPlanSlot, &T::fixPlan},
    {kFixLeftSlot, &T::fixLeft},
    {kFixAskSlot, &T::fixAsk},
    {kFixNothingSlot, &T::fixNothing},
    {kFixDoneSlot, &T::fixDone},
    {kFixRefusedSlot, &T::fixRefused},
    {kFileExistsSlot, &T::fileExists},
    {kFileGoneSlot, &T::fileGone},
};

}  // namespace

CardTexts CardTexts::FromLanguage(const LanguageList& language) {
  return TextsFromLanguageLines<T>(language, std::span<const LanguageLine<T>>(kLines),
                                   EmptyLine::KeepsDefault);
}

LanguageTexts ReportTexts(const CardTexts& texts, const PassedOverTexts& passedOver) {
  // The card's own list ending (slot 102) wins over the passed-over one.
  LanguageTexts report = ReportTexts(passedOver);
  for (const LanguageLine<T>& line : kLines)
    report.Set(line.slot, (texts.*line.text).toStdString());
  return report;
}

QString RomGamesSummary(const RomGamesDetails& result, const CardTexts& texts,
                        const PassedOverTexts& passedOver) {
  return QString::fromStdString(tessellon::RomGamesSummary(result, ReportTexts(texts, passedOver)));
}

CardCommands::CardCommands(MainForm& form, ProgressForm& progress, CardTexts texts,
                           BatchOptions options)
    : form_(form), progress_(progress), texts_(std::move(texts)), options_(options) {}

void CardCommands::NImportGamesClick() {
  const QString title = DialogTitle(form_.action(Command::ImportGames)->text());
  QString romFolder;
  if (!ChooseFolder(form_.dialogs(), &form_, title, romFolder)) return;
  // Cancelling the picture folder makes the games without pictures.
  QString pictureFolder = romFolder;
  std::optional<std::string> pictures;
  if (ChooseFolder(form_.dialogs(), &form_, form_.messages().Text(MsgChooseFolder),
                   pictureFolder)) {
    pictures = ToPath(pictureFolder);
  }

  editor::RomGamesOutcome imported;
  {
    ProgressSession session(form_, progress_);
    imported = form_.document().ImportGames(
        ToPath(romFolder), pictures,
        [&session](const BatchProgress& step) { session.Step(step.percent); }, options_);
  }
  if (imported.outcome.status == editor::Status::FolderUnreadable) {
    form_.ReportUnhandledError(QString::fromLocal8Bit(
        FolderReason(imported.details.failedFolder, imported.outcome.reason)));
    return;
  }
  if (form_.document().Count() > 0) form_.gameList()->setFocus();
  // Also after an error: the games made before it stay.
  if (imported.outcome.status == editor::Status::ImportStopped) {
    form_.ReportUnhandledError(QString::fromLocal8Bit(imported.outcome.reason));
    return;
  }
  const LanguageTexts texts = ReportTexts(texts_, form_.passedOverTexts());
  const std::string summary = WithPlaceholderWarning(
      tessellon::RomGamesSummary(imported.details, texts), imported.outcome, texts);
  form_.dialogs().Ask(&form_, BoxKind::Information, QString::fromStdString(summary), title);
}

void CardCommands::NCheckRomsClick() {
  const QString title = DialogTitle(form_.action(Command::CheckRoms)->text());
  const std::string& list = form_.document().FilePath();
  QString folder;
  if (!list.empty()) folder = QSettings().value(RomFolderKey(list)).toString();
  if (!ChooseFolder(form_.dialogs(), &form_, title, folder)) return;
  if (!list.empty()) QSettings().setValue(RomFolderKey(list), folder);
  const RomCheckResult result = form_.document().CheckRoms(ToPath(folder));
  if (!result.outcome.Ok()) {
    form_.ReportUnhandledError(QString::fromLocal8Bit(result.outcome.reason));
    return;
  }
  const QStringList notRoms = NotARomLines(result.notRoms, form_.passedOverTexts());
  if (result.findings.empty()) {
    QString text = texts_.noFindings;
    if (!notRoms.isEmpty()) {
      text +=
          QStringLiteral("\n\n") + texts_.romsPassedOver.arg(notRoms.size()) + QLatin1Char('\n') +
          FirstLinesAndMore(notRoms, static_cast<std::size_t>(notRoms.size()), texts_.moreEntries);
    }
    form_.dialogs().Ask(&form_, BoxKind::Information, text, title);
    return;
  }
  lastCheck_ = result;
  lastFolder_ = ToPath(folder);
  // Not modal: the user goes through the findings while the list shows them.
  auto* dialog = new RomCheckDialog(
      result, texts_, notRoms, [this](int game) { form_.ShowGame(game); }, &form_,
      [this](PreferName prefer) {
        try {
          FixCard(prefer);
        } catch (const std::exception& error) {
          form_.ReportUnhandledError(QString::fromLocal8Bit(error.what()));
        }
      });
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(title);
  // Said once the command that changed the list has ended.
  dialog->FollowList(form_.gameListModel(), [this, title] {
    QMetaObject::invokeMethod(
        &form_,
        [this, title] {
          form_.dialogs().Ask(&form_, BoxKind::Information, texts_.reportOutdated, title);
        },
        Qt::QueuedConnection);
  });
  dialog->show();
}

void CardCommands::FixCard(PreferName prefer) {
  // The fix shows the stored games again: an unapplied edit is asked about
  // first. Applied, it changed the list the findings were made from: the fix
  // stops there.
  if (form_.document().Pending().unapplied &&
      form_.AskAboutPendingEdit() != MainForm::EditQuery::Discarded) {
    return;
  }
  const QString title = DialogTitle(form_.action(Command::CheckRoms)->text());
  editor::EditorDocument& document = form_.document();
  CardFixPlan plan = PlanCardFix(document.Library(), lastCheck_, lastFolder_, std::nullopt, prefer);
  if (plan.actions.empty()) {
    form_.dialogs().Ask(&form_, BoxKind::Information, texts_.fixNothing, title);
    return;
  }
  // Games made for ROMs take the pictures of their names from a folder the
  // user chooses; cancelling it makes them without pictures.
  const bool addsGames = std::any_of(
      plan.actions.begin(), plan.actions.end(),
      [](const CardFixAction& action) { return action.kind == CardFixAction::AddGame; });
  QString pictureFolder = QString::fromStdString(lastFolder_);
  if (addsGames && ChooseFolder(form_.dialogs(), &form_, form_.messages().Text(MsgChooseFolder),
                                pictureFolder)) {
    plan = PlanCardFix(document.Library(), lastCheck_, lastFolder_, ToPath(pictureFolder), prefer,
                       options_.matching);
  }
  // Described before the fix, while the games still carry the names the plan saw.
  const LanguageTexts texts = ReportTexts(texts_, form_.passedOverTexts());
  const FixPlanText described = DescribeFixPlan(plan, document.Library(), texts);
  const QString question = QString::fromStdString(described.question);
  if (form_.dialogs().Ask(&form_, BoxKind::Question, question, title) != BoxAnswer::Yes) return;

  // The files move under the list's lock, as a save writes under it: no
  // other program's card command or save runs between the plan's renames.
  const std::unique_ptr<FileLock> lock = form_.LockForSave(document.FilePath());
  if (!lock) return;
  // The fix reports what it did and closes the report itself.
  if (auto* shown = form_.findChild<RomCheckDialog*>()) shown->StopFollowing();
  editor::CardFixOutcome fixed;
  {
    ProgressSession session(form_, progress_);
    fixed = document.ApplyCardFix(
        plan, [&session](const BatchProgress& step) { session.Step(step.percent); });
  }
  // Refused before any file moved (its journal could not be written).
  if (fixed.lines.empty() && fixed.outcome.status == editor::Status::FileRefused) {
    form_.dialogs().Ask(&form_, BoxKind::Warning, QString::fromLocal8Bit(fixed.outcome.reason),
                        title);
    return;
  }
  const FixReportText report = FixReport(described, fixed, texts);
  form_.dialogs().Ask(&form_, report.refusedAny ? BoxKind::Warning : BoxKind::Information,
                      QString::fromStdString(report.text), title);
  // The findings shown are those of before the fix.
  if (auto* shown = form_.findChild<RomCheckDialog*>()) shown->close();
}

}  // namespace tessellon::ui
