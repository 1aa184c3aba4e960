// SPDX-License-Identifier: GPL-3.0-or-later
// What the window says after a picture import, a ROM list import or an HTML
// export that passed anything over: how many games were added or written, and
// which files or games were left out and why. Without it a partial import
// would look like a complete one.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

#include "batch/html_export.h"
#include "batch/import_pictures.h"
#include "batch/import_roms.h"
#include "language/language_list.h"

namespace tessellon::ui {

// Lines of the language file for these texts.
inline constexpr int kImportSummarySlot = 100;
inline constexpr int kExportSummarySlot = 101;
inline constexpr int kMoreEntriesSlot = 102;
inline constexpr int kUnreadablePictureSlot = 103;
inline constexpr int kSmallPictureSlot = 104;
inline constexpr int kLongNameSlot = 105;
inline constexpr int kNameNotFileNameSlot = 106;
inline constexpr int kListFullSlot = 112;
inline constexpr int kPlaceholderNamesSlot = 135;

// How many passed-over entries the box lists by name; the rest are counted.
inline constexpr std::size_t kListedPassedOver = 20;

struct PassedOverTexts {
  // %1 is the number added or written, %2 the number passed over.
  QString importSummary = RussianDefault(kImportSummarySlot);
  QString exportSummary = RussianDefault(kExportSummarySlot);
  QString moreEntries = RussianDefault(kMoreEntriesSlot);
  QString unreadablePicture = RussianDefault(kUnreadablePictureSlot);
  QString smallPicture = RussianDefault(kSmallPictureSlot);
  QString longName = RussianDefault(kLongNameSlot);
  QString nameNotFileName = RussianDefault(kNameNotFileNameSlot);
  // %1 is the number of files left out because the list holds no more games.
  QString listFull = RussianDefault(kListFullSlot);
  // %1 is the placeholder name.
  QString placeholderNames = RussianDefault(kPlaceholderNamesSlot);

  // The Russian defaults, each replaced by its line when the file has it.
  static PassedOverTexts FromLanguage(const LanguageList& language);
};

// The warning for games that got the placeholder name.
QString PlaceholderNamesText(const PassedOverTexts& texts);

// One file or game left out, as the box lists it.
struct PassedOverLine {
  QString name;
  QString reason;
};

// `lines` one a line, at most kListedPassedOver of them, then `more` with
// the number of the `total` that were not listed (its %1).
QString FirstLinesAndMore(const QStringList& lines, std::size_t total, const QString& more);

// The summary line, then up to kListedPassedOver lines "name: reason", then
// how many more were left out. Empty when nothing was passed over.
QString PassedOverMessage(const QString& summary, std::size_t count,
                          const std::vector<PassedOverLine>& lines, const PassedOverTexts& texts);

QString PictureImportReport(const PictureImportResult& result, const PassedOverTexts& texts);
QString RomImportReport(const RomImportResult& result, const PassedOverTexts& texts);
QString HtmlExportReport(const HtmlExportResult& result, const PassedOverTexts& texts);

}  // namespace tessellon::ui
