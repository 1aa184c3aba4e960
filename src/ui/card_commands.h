// SPDX-License-Identifier: GPL-3.0-or-later
// The window side of the two ROM card commands of the File menu: games made
// from a ROM folder with the box art of their names, and the check of the
// list against a ROM folder. The work is the document's.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "batch/batch_progress.h"
#include "batch/card_fix.h"
#include "batch/rom_check.h"
#include "language/language_list.h"
#include "ui/closest_pictures.h"
#include "ui/passed_over_report.h"

namespace tessellon {
struct RomGamesDetails;
}  // namespace tessellon

namespace tessellon::editor {
struct CardFixLine;
}  // namespace tessellon::editor

namespace tessellon::ui {

class MainForm;
class ProgressForm;
class RomCheckDialog;

// Lines of the language file for the texts of these commands.
using tessellon::kAddedWithoutPictureSlot;
using tessellon::kAddedWithPictureSlot;
using tessellon::kAmbiguousPicturesSlot;
using tessellon::kCheckOutdatedSlot;
using tessellon::kDuplicateNamesSlot;
using tessellon::kFileExistsSlot;
using tessellon::kFileGoneSlot;
using tessellon::kFixAskSlot;
using tessellon::kFixDoneSlot;
using tessellon::kFixLeftSlot;
using tessellon::kFixNothingSlot;
using tessellon::kFixPlanSlot;
using tessellon::kFixRefusedSlot;
using tessellon::kFixSlot;
using tessellon::kGamesWithoutRomSlot;
using tessellon::kNearMatchSlot;
using tessellon::kNoFindingsSlot;
using tessellon::kPicturesNotUsedSlot;
using tessellon::kPlanActionSlot;
using tessellon::kPlanGameSlot;
using tessellon::kPlanRomSlot;
using tessellon::kPreferGameNameSlot;
using tessellon::kPreferRomNameSlot;
using tessellon::kRecheckSlot;
using tessellon::kReportOutdatedSlot;
using tessellon::kRomNamesChangedSlot;
using tessellon::kRomsPassedOverSlot;
using tessellon::kRomsWithoutGameSlot;
using tessellon::kShowGameSlot;

struct CardTexts {
  QString moreEntries = RussianDefault(kMoreEntriesSlot);
  QString addedWithPicture = RussianDefault(kAddedWithPictureSlot);
  QString addedWithoutPicture = RussianDefault(kAddedWithoutPictureSlot);
  QString picturesNotUsed = RussianDefault(kPicturesNotUsedSlot);
  QString ambiguousPictures = RussianDefault(kAmbiguousPicturesSlot);
  QString showGame = RussianDefault(kShowGameSlot);
  QString gamesWithoutRom = RussianDefault(kGamesWithoutRomSlot);
  QString romsWithoutGame = RussianDefault(kRomsWithoutGameSlot);
  QString romNamesChanged = RussianDefault(kRomNamesChangedSlot);
  QString duplicateNames = RussianDefault(kDuplicateNamesSlot);
  QString noFindings = RussianDefault(kNoFindingsSlot);
  // %1 is the number of ROM files that gave no game.
  QString romsPassedOver = RussianDefault(kRomsPassedOverSlot);
  // Said when the list changes under an open check report.
  QString reportOutdated = RussianDefault(kReportOutdatedSlot);
  // After a game or ROM file whose name differs from the other's only by
  // letter case, "_" for a blank or the extension's case; %1 is the other.
  QString nearMatch = RussianDefault(kNearMatchSlot);
  // The fix of a check's findings.
  QString fix = RussianDefault(kFixSlot);
  QString preferRomName = RussianDefault(kPreferRomNameSlot);
  QString preferGameName = RussianDefault(kPreferGameNameSlot);
  QString fixPlan = RussianDefault(kFixPlanSlot);
  QString fixLeft = RussianDefault(kFixLeftSlot);
  QString fixAsk = RussianDefault(kFixAskSlot);
  QString fixNothing = RussianDefault(kFixNothingSlot);
  QString fixDone = RussianDefault(kFixDoneSlot);
  QString fixRefused = RussianDefault(kFixRefusedSlot);
  // %1 is the file in the way, or the file gone.
  QString fileExists = RussianDefault(kFileExistsSlot);
  QString fileGone = RussianDefault(kFileGoneSlot);
  // The check window's plan table and its Recheck.
  QString planGame = RussianDefault(kPlanGameSlot);
  QString planRom = RussianDefault(kPlanRomSlot);
  QString planAction = RussianDefault(kPlanActionSlot);
  QString recheck = RussianDefault(kRecheckSlot);
  QString checkOutdated = RussianDefault(kCheckOutdatedSlot);

  // The Russian defaults, each replaced by its line when the file has it and
  // the line is not empty.
  static CardTexts FromLanguage(const LanguageList& language);
};

// The ROM folder last checked for the list file `listPath`, empty when none.
std::string RememberedRomFolder(const std::string& listPath);

// The report builders' texts: the built-in ones with these in their slots.
LanguageTexts ReportTexts(const CardTexts& texts, const PassedOverTexts& passedOver);

// The summary of games made from ROMs (tessellon::RomGamesSummary).
QString RomGamesSummary(const RomGamesDetails& result, const CardTexts& texts,
                        const PassedOverTexts& passedOver);

class CardCommands : public QObject {
  Q_OBJECT

 public:
  CardCommands(MainForm& form, ProgressForm& progress, CardTexts texts = {},
               BatchOptions options = {}, ClosestPicturesTexts closestTexts = {});

 public slots:
  void NImportGamesClick();
  void NCheckRomsClick();

 private:
  // Shows a check in the check window, with its plan, following the list.
  void ShowCheck(const RomCheckResult& result, const QStringList& notRoms);
  // Checks the last folder again for the list as it is now.
  void Recheck();
  // Plans the fix of the last check and shows the plan.
  void Replan(PreferName prefer, const std::optional<std::string>& pictureFolder);
  // Runs the plan's checked actions with the progress window, after the
  // picture folder (when games are added) and the question; the check
  // window then says what became of each.
  void FixCard(PreferName prefer);
  // The options of an import now: the region order the settings keep, and
  // close names proposed for the games that find no picture.
  BatchOptions ImportOptions() const;
  MainForm& form_;
  ProgressForm& progress_;
  CardTexts texts_;
  ClosestPicturesTexts closestTexts_;
  BatchOptions options_;
  RomCheckResult lastCheck_;
  std::string lastFolder_;
  CardFixPlan plan_;
  QPointer<RomCheckDialog> report_;
};

}  // namespace tessellon::ui
