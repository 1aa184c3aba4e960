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
#include "container/names.h"
#include "editor/editor_document.h"
#include "language/language_list.h"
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

QString FromEntry(const std::string& entry) {
  return QFile::decodeName(QByteArray::fromStdString(entry));
}

}  // namespace

std::string RememberedRomFolder(const std::string& listPath) {
  if (listPath.empty()) return {};
  return ToPath(QSettings().value(RomFolderKey(listPath)).toString());
}

CardTexts CardTexts::FromLanguage(const LanguageList& language) {
  using T = CardTexts;
  return TextsFromLanguage<T>(language,
                              {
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
                              },
                              EmptyLine::KeepsDefault);
}

QString DescribeFixAction(const CardFixAction& action, const GameLibrary& library) {
  const auto name = [](const std::string& stored) {
    return QStringLiteral("\"%1\"").arg(QString::fromStdString(Cp1251ToUtf8(stored)));
  };
  const QString rom = action.newRom.empty() ? FromEntry(action.rom)
                                            : QStringLiteral("%1 → %2").arg(
                                                  FromEntry(action.rom), FromEntry(action.newRom));
  switch (action.kind) {
    case CardFixAction::RenameRom:
      return QStringLiteral("ROM ") + rom;
    case CardFixAction::RenameGame: {
      const QString old = action.game < library.Count()
                              ? name(EntryNameBytes(library.Games[action.game].Entry()))
                              : QString();
      return QStringLiteral("%1. %2 → %3 (ROM %4)")
          .arg(action.game + 1)
          .arg(old, name(action.name), rom);
    }
    case CardFixAction::AddGame: {
      QString line = QStringLiteral("+ %1 (ROM %2").arg(name(action.name), rom);
      if (!action.picture.empty()) line += QStringLiteral(", ") + FromEntry(action.picture);
      return line + QLatin1Char(')');
    }
  }
  return {};
}

QString RomGamesSummary(const RomGamesResult& result, const CardTexts& texts,
                        const PassedOverTexts& passedOver) {
  QStringList parts;
  parts << texts.addedWithPicture.arg(result.addedWithPicture)
        << texts.addedWithoutPicture.arg(result.addedWithout.size())
        << texts.picturesNotUsed.arg(result.picturesNotUsed.size());
  QString summary = parts.join(QLatin1Char('\n'));
  if (!result.passedOver.empty()) {
    QStringList roms;
    for (const PassedOverRom& rom : result.passedOver) {
      const QString reason = rom.reason == RomGameName::TooLong
                                 ? passedOver.longName
                                 : QString::fromUtf8(RomNameChangeText(rom.reason));
      roms << FromEntry(rom.rom) + QStringLiteral(": ") + reason;
    }
    summary += QStringLiteral("\n\n") + texts.romsPassedOver.arg(roms.size()) + QLatin1Char('\n') +
               FirstLinesAndMore(roms, static_cast<std::size_t>(roms.size()), texts.moreEntries);
  }
  if (!result.renamed.empty()) {
    QStringList roms;
    for (const RenamedRom& rom : result.renamed) {
      roms << FromEntry(rom.rom) + QStringLiteral(" → ") +
                  QString::fromStdString(Cp1251ToUtf8(rom.name.stored));
    }
    summary += QStringLiteral("\n\n") + texts.romNamesChanged + QLatin1Char('\n') +
               FirstLinesAndMore(roms, static_cast<std::size_t>(roms.size()), texts.moreEntries);
  }
  if (!result.picturesNotUsed.empty()) {
    QStringList names;
    for (const std::string& entry : result.picturesNotUsed) names << FromEntry(entry);
    summary += QStringLiteral("\n") +
               FirstLinesAndMore(names, static_cast<std::size_t>(names.size()), texts.moreEntries);
  }
  if (!result.ambiguous.empty()) {
    QStringList names;
    for (const AmbiguousPicture& picture : result.ambiguous) {
      QStringList others;
      for (const std::string& other : picture.others) others << FromEntry(other);
      names << QStringLiteral("%1: %2 (%3)")
                   .arg(FromEntry(picture.name), FromEntry(picture.chosen),
                        others.join(QStringLiteral(", ")));
    }
    summary += QStringLiteral("\n\n") + texts.ambiguousPictures + QLatin1Char('\n') +
               FirstLinesAndMore(names, static_cast<std::size_t>(names.size()), texts.moreEntries);
  }
  if (result.overLimit != 0) {
    summary += QStringLiteral("\n\n") + QString(passedOver.listFull).arg(result.overLimit);
  }
  return summary;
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
    form_.ReportUnhandledError(QString::fromLocal8Bit(imported.outcome.reason));
    return;
  }
  if (form_.document().Count() > 0) form_.gameList()->setFocus();
  // Also after an error: the games made before it stay.
  if (imported.outcome.status == editor::Status::ImportStopped) {
    form_.ReportUnhandledError(QString::fromLocal8Bit(imported.outcome.reason));
    return;
  }
  QString summary = RomGamesSummary(imported.result, texts_, form_.passedOverTexts());
  if (imported.outcome.Has(editor::Warning::PlaceholderName)) {
    summary += QStringLiteral("\n\n") + PlaceholderNamesText(form_.passedOverTexts());
  }
  form_.dialogs().Ask(&form_, BoxKind::Information, summary, title);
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
  if (result.findings.empty()) {
    form_.dialogs().Ask(&form_, BoxKind::Information, texts_.noFindings, title);
    return;
  }
  lastCheck_ = result;
  lastFolder_ = ToPath(folder);
  // Not modal: the user goes through the findings while the list shows them.
  auto* dialog = new RomCheckDialog(
      result, texts_, [this](int game) { form_.ShowGame(game); }, &form_,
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
    plan = PlanCardFix(document.Library(), lastCheck_, lastFolder_, ToPath(pictureFolder), prefer);
  }
  const auto listed = [this](const QStringList& lines) {
    return FirstLinesAndMore(lines, static_cast<std::size_t>(lines.size()), texts_.moreEntries);
  };
  const QString placeholder = PlaceholderNamesText(form_.passedOverTexts());

  // Described before the fix, while the games still carry the names the plan saw.
  QStringList described;
  bool placeholders = false;
  for (const CardFixAction& action : plan.actions) {
    described << DescribeFixAction(action, document.Library());
    placeholders = placeholders || action.placeholder;
  }
  QString question = texts_.fixPlan + QLatin1Char('\n') + listed(described);
  if (placeholders) question += QStringLiteral("\n\n") + placeholder;
  if (!plan.left.empty()) {
    QStringList left;
    for (const CardFixLeft& finding : plan.left) {
      left << QString::fromStdString(finding.finding.name) + QStringLiteral(" — ") +
                  LeftReason(finding);
    }
    question += QStringLiteral("\n\n") + texts_.fixLeft + QLatin1Char('\n') + listed(left);
  }
  question += QStringLiteral("\n\n") + texts_.fixAsk;
  if (form_.dialogs().Ask(&form_, BoxKind::Question, question, title) != BoxAnswer::Yes) return;

  // The fix reports what it did and closes the report itself.
  if (auto* shown = form_.findChild<RomCheckDialog*>()) shown->StopFollowing();
  editor::CardFixOutcome fixed;
  {
    ProgressSession session(form_, progress_);
    fixed = document.ApplyCardFix(
        plan, [&session](const BatchProgress& step) { session.Step(step.percent); });
  }
  QStringList done;
  QStringList refused;
  for (const editor::CardFixLine& line : fixed.lines) {
    QString text = described[static_cast<qsizetype>(line.action)];
    if (!line.done) {
      text += QStringLiteral(": ") + RefusalReason(line);
    } else if (!line.pictureNotUsed.empty()) {
      text += QStringLiteral(": ") + FromEntry(line.pictureNotUsed) + QStringLiteral(" — ") +
              (line.pictureTooSmall ? form_.passedOverTexts().smallPicture
                                    : form_.passedOverTexts().unreadablePicture);
    }
    (line.done ? done : refused) << text;
  }
  QString report = texts_.fixDone.arg(done.size());
  if (!done.isEmpty()) report += QLatin1Char('\n') + listed(done);
  report += QStringLiteral("\n\n") + texts_.fixRefused.arg(refused.size());
  if (!refused.isEmpty()) report += QLatin1Char('\n') + listed(refused);
  if (fixed.outcome.Has(editor::Warning::PlaceholderName)) {
    report += QStringLiteral("\n\n") + placeholder;
  }
  form_.dialogs().Ask(&form_, refused.isEmpty() ? BoxKind::Information : BoxKind::Warning, report,
                      title);
  // The findings shown are those of before the fix.
  if (auto* shown = form_.findChild<RomCheckDialog*>()) shown->close();
}

QString CardCommands::LeftReason(const CardFixLeft& left) const {
  switch (left.why) {
    case CardFixLeft::SharedName:
      return texts_.duplicateNames;
    case CardFixLeft::NoLikeName:
    case CardFixLeft::SeveralLike:
      return texts_.gamesWithoutRom;
    case CardFixLeft::NotAFileName:
      return form_.passedOverTexts().nameNotFileName;
    case CardFixLeft::NameTaken:
      return texts_.fileExists.arg(FromEntry(left.file));
  }
  return {};
}

QString CardCommands::RefusalReason(const editor::CardFixLine& line) const {
  switch (line.refusal) {
    case FileRenameOutcome::Exists:
      return texts_.fileExists.arg(FromEntry(line.file));
    case FileRenameOutcome::Missing:
      return texts_.fileGone.arg(FromEntry(line.file));
    case FileRenameOutcome::Done:
    case FileRenameOutcome::Failed:
      break;
  }
  // The system's own words.
  return QString::fromLocal8Bit(line.reason);
}

}  // namespace tessellon::ui
