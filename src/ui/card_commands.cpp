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
#include "ui/region_order.h"
#include "ui/rom_check_dialog.h"

namespace tessellon::ui {

namespace {

// How many close pictures a game that found none is offered.
constexpr std::size_t kPicturesOffered = 3;

// Runs the commands that match a game list with a folder of ROMs: making games from ROMs, checking
// the list against a folder, and fixing what the check found. A check keeps its result and folder
// in lastCheck_ and lastFolder_ and opens a report window that is not modal; that window calls
// FixCard, which plans from those two members, asks once, applies the plan and reports line by
// line. The folder of a check is also stored in the settings under the list's path, where the next
// check and other commands find it. The remaining functions turn results into display text.
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The ROM folder last checked for a list file, kept per list in the settings.
QString RomFolderKey(const std::string& listPath) {
  // QSettings takes a slash as a group separator, so a raw path would spread over nested groups.
  // The URL-safe Base64 alphabet has no slash: the path "/a" gives the key "romFolders/L2E", its
  // padding sign dropped. Changing the encoding would orphan the folders already stored.
  return QStringLiteral("romFolders/") +
         QString::fromLatin1(QByteArray::fromStdString(listPath).toBase64(
             QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace

// Reads what NCheckRomsClick stored. The result is empty both for a list that has no file path yet
// and for one without a stored folder, so callers need one test only.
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
    {kPlanGameSlot, &T::planGame},
    {kPlanRomSlot, &T::planRom},
    {kPlanActionSlot, &T::planAction},
    {kRecheckSlot, &T::recheck},
    {kCheckOutdatedSlot, &T::checkOutdated},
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
                           BatchOptions options, ClosestPicturesTexts closestTexts)
    : form_(form),
      progress_(progress),
      texts_(std::move(texts)),
      closestTexts_(std::move(closestTexts)),
      options_(options) {}

BatchOptions CardCommands::ImportOptions() const {
  BatchOptions options = options_;
  options.matching.regionOrder = RegionOrderSetting(form_.interfaceLanguage());
  options.matching.suggestions = kPicturesOffered;
  return options;
}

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
        [&session](const BatchProgress& step) { session.Step(step.percent); }, ImportOptions());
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
  form_.ShowNotice(NoticeKind::Information, QString::fromStdString(summary));
  // The games that found no picture of their name may take one of the
  // closest, as the user chooses.
  const std::vector<PictureOffer> offers = OffersOf(imported, form_.document());
  if (!pictures || offers.empty()) return;
  ClosestPicturesDialog chooser(offers, *pictures, form_.document(), closestTexts_, &form_);
  if (chooser.exec() != QDialog::Accepted) return;
  const std::vector<editor::ChosenPicture> chosen = chooser.Chosen();
  if (chosen.empty()) return;
  const editor::ChosenPicturesOutcome done = form_.document().SetChosenPictures(chosen);
  QStringList refused;
  for (const editor::ChosenPicturesOutcome::Refused& file : done.refused) {
    refused << QFile::decodeName(QByteArray::fromStdString(file.path)) + QStringLiteral(": ") +
                   QString::fromStdString(file.reason);
  }
  if (!refused.isEmpty()) {
    form_.dialogs().Ask(&form_, BoxKind::Warning, refused.join(QLatin1Char('\n')), title);
  }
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
    form_.ShowNotice(NoticeKind::Information, text);
    return;
  }
  lastFolder_ = ToPath(folder);
  // One check window at a time: a new check takes the place of the old one.
  if (report_ != nullptr) report_->close();
  // Not modal: the user goes through the findings while the list shows them.
  const auto guarded = [this](auto command) {
    return [this, command](auto... arguments) {
      try {
        command(arguments...);
      } catch (const std::exception& error) {
        form_.ReportUnhandledError(QString::fromLocal8Bit(error.what()));
      }
    };
  };
  RomCheckDialog::Hooks hooks;
  hooks.showGame = [this](int game) { form_.ShowGame(game); };
  hooks.replan = guarded([this](PreferName prefer) { Replan(prefer, std::nullopt); });
  hooks.fix = guarded([this](PreferName prefer) { FixCard(prefer); });
  hooks.recheck = guarded([this] { Recheck(); });
  report_ = new RomCheckDialog(texts_, std::move(hooks), &form_);
  report_->setAttribute(Qt::WA_DeleteOnClose);
  report_->setWindowTitle(title);
  ShowCheck(result, notRoms);
  report_->show();
}

void CardCommands::ShowCheck(const RomCheckResult& result, const QStringList& notRoms) {
  lastCheck_ = result;
  report_->ShowCheck(result, notRoms);
  Replan(report_->Preferred(), std::nullopt);
  report_->FollowList(form_.gameListModel());
}

void CardCommands::Recheck() {
  if (report_ == nullptr) return;
  const RomCheckResult result = form_.document().CheckRoms(lastFolder_);
  if (!result.outcome.Ok()) {
    form_.ReportUnhandledError(QString::fromLocal8Bit(result.outcome.reason));
    return;
  }
  ShowCheck(result, NotARomLines(result.notRoms, form_.passedOverTexts()));
}

void CardCommands::Replan(PreferName prefer, const std::optional<std::string>& pictureFolder) {
  if (report_ == nullptr) return;
  editor::EditorDocument& document = form_.document();
  plan_ = pictureFolder
              ? PlanCardFix(document.Library(), lastCheck_, lastFolder_, pictureFolder, prefer,
                            ImportOptions().matching)
              : PlanCardFix(document.Library(), lastCheck_, lastFolder_, std::nullopt, prefer);
  report_->ShowPlan(plan_, document.Library(), ReportTexts(texts_, form_.passedOverTexts()));
}

void CardCommands::FixCard(PreferName prefer) {
  if (report_ == nullptr) return;
  // The fix shows the stored games again: an unapplied edit is asked about
  // first. Applied, it changed the list the findings were made from: the fix
  // stops there, and the window offers Recheck.
  if (form_.document().Pending().unapplied &&
      form_.AskAboutPendingEdit() != MainForm::EditQuery::Discarded) {
    return;
  }
  const QString title = DialogTitle(form_.action(Command::CheckRoms)->text());
  editor::EditorDocument& document = form_.document();
  const auto checkedAddGames = [this] {
    const std::vector<std::size_t> checked = report_->CheckedActions();
    return std::any_of(checked.begin(), checked.end(), [this](std::size_t i) {
      return plan_.actions[i].kind == CardFixAction::AddGameForRom;
    });
  };
  // Games made for ROMs take the pictures of their names from a folder the
  // user chooses; cancelling it makes them without pictures. The table then
  // shows the pictures taken, the user's checks kept.
  QString pictureFolder = QString::fromStdString(lastFolder_);
  if (checkedAddGames() && ChooseFolder(form_.dialogs(), &form_,
                                        form_.messages().Text(MsgChooseFolder), pictureFolder)) {
    Replan(prefer, ToPath(pictureFolder));
  }
  const std::vector<std::size_t> checked = report_->CheckedActions();
  if (checked.empty()) return;
  if (form_.dialogs().Ask(&form_, BoxKind::Question, texts_.fixAsk, title) != BoxAnswer::Yes) {
    return;
  }
  // Only the checked actions run, in the plan's order, as one step.
  CardFixPlan chosen = plan_;
  chosen.actions.clear();
  chosen.left.clear();
  for (const std::size_t i : checked) chosen.actions.push_back(plan_.actions[i]);
  const LanguageTexts texts = ReportTexts(texts_, form_.passedOverTexts());
  // The files move under the list's lock, as a save writes under it: no
  // other program's card command or save runs between the plan's renames.
  const std::unique_ptr<FileLock> lock = form_.LockForSave(document.FilePath());
  if (!lock) return;
  report_->StopFollowing();
  editor::CardFixOutcome fixed;
  {
    ProgressSession session(form_, progress_);
    fixed = document.ApplyCardFix(
        chosen, [&session](const BatchProgress& step) { session.Step(step.percent); });
  }
  // Refused before any file moved (its journal could not be written).
  if (fixed.lines.empty() && fixed.outcome.status == editor::Status::FileRefused) {
    if (report_ != nullptr) report_->FollowList(form_.gameListModel());
    form_.dialogs().Ask(&form_, BoxKind::Warning, QString::fromLocal8Bit(fixed.outcome.reason),
                        title);
    return;
  }
  if (report_ == nullptr) return;
  // The window says what became of each line; its findings are those of
  // before the fix, so Recheck shows the card as it is now.
  report_->ShowFixed(checked, fixed, texts);
  report_->MarkOutdated();
}

}  // namespace tessellon::ui
