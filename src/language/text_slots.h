// SPDX-License-Identifier: GPL-3.0-or-later
// The language slots of the texts that reports, titles and messages are
// built from, numbered like the lines of lang.dat.
#pragma once

namespace tessellon {

inline constexpr int kWindowTitleSlot = 23;
// The import and export summaries and what they passed over.
inline constexpr int kImportSummarySlot = 100;
inline constexpr int kExportSummarySlot = 101;
inline constexpr int kMoreEntriesSlot = 102;
inline constexpr int kUnreadablePictureSlot = 103;
inline constexpr int kSmallPictureSlot = 104;
inline constexpr int kLongNameSlot = 105;
inline constexpr int kNameNotFileNameSlot = 106;
inline constexpr int kListFullSlot = 112;
inline constexpr int kPlaceholderNamesSlot = 135;
// Why an entry with a ROM or picture extension gives no game.
inline constexpr int kNoNameSlot = 170;
inline constexpr int kHiddenFileSlot = 171;
inline constexpr int kRomNotRegularFileSlot = 172;
// The ROM card commands.
inline constexpr int kAddedWithPictureSlot = 85;
inline constexpr int kAddedWithoutPictureSlot = 86;
inline constexpr int kPicturesNotUsedSlot = 87;
inline constexpr int kAmbiguousPicturesSlot = 88;
inline constexpr int kShowGameSlot = 89;
inline constexpr int kGamesWithoutRomSlot = 95;
inline constexpr int kRomsWithoutGameSlot = 96;
inline constexpr int kRomNamesChangedSlot = 97;
inline constexpr int kDuplicateNamesSlot = 98;
inline constexpr int kNoFindingsSlot = 99;
inline constexpr int kRomsPassedOverSlot = 127;
inline constexpr int kReportOutdatedSlot = 128;
inline constexpr int kNearMatchSlot = 129;
// The fix of a check's findings.
inline constexpr int kFixSlot = 116;
inline constexpr int kPreferRomNameSlot = 117;
inline constexpr int kPreferGameNameSlot = 118;
inline constexpr int kFixPlanSlot = 119;
inline constexpr int kFixLeftSlot = 120;
inline constexpr int kFixAskSlot = 121;
inline constexpr int kFixNothingSlot = 122;
inline constexpr int kFixDoneSlot = 123;
inline constexpr int kFixRefusedSlot = 132;
inline constexpr int kFileExistsSlot = 133;
inline constexpr int kFileGoneSlot = 134;
// The check window's plan table: its column headings, the Recheck button and
// the note once the list has changed under it.
inline constexpr int kPlanGameSlot = 219;
inline constexpr int kPlanRomSlot = 220;
inline constexpr int kPlanActionSlot = 221;
inline constexpr int kRecheckSlot = 222;
inline constexpr int kCheckOutdatedSlot = 223;
// The window title's name for a list that has no file yet.
inline constexpr int kUntitledSlot = 125;
// The texts of the reason codes (ReasonCode), from the list reader's
// refusals to the system's error numbers.
inline constexpr int kFirstReasonSlot = 142;
inline constexpr int kLastReasonSlot = 169;

}  // namespace tessellon
