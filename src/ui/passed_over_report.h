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
#include "language/reports.h"

namespace tessellon::ui {

// Lines of the language file for these texts.
using tessellon::kExportSummarySlot;
using tessellon::kHiddenFileSlot;
using tessellon::kImportSummarySlot;
using tessellon::kListFullSlot;
using tessellon::kLongNameSlot;
using tessellon::kMoreEntriesSlot;
using tessellon::kNameNotFileNameSlot;
using tessellon::kNoNameSlot;
using tessellon::kPlaceholderNamesSlot;
using tessellon::kRomNotRegularFileSlot;
using tessellon::kSmallPictureSlot;
using tessellon::kUnreadablePictureSlot;

using tessellon::kListedPassedOver;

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
  // Why an entry with a ROM or picture extension gives no game.
  QString noName = RussianDefault(kNoNameSlot);
  QString hiddenFile = RussianDefault(kHiddenFileSlot);
  QString romNotRegularFile = RussianDefault(kRomNotRegularFileSlot);

  // The Russian defaults, each replaced by its line when the file has it.
  static PassedOverTexts FromLanguage(const LanguageList& language);
};

// The report builders' texts: the built-in ones with these in their slots.
LanguageTexts ReportTexts(const PassedOverTexts& texts);

// The warning for games that got the placeholder name.
QString PlaceholderNamesText(const PassedOverTexts& texts);

// `lines` one a line, at most kListedPassedOver of them, then `more` with
// the number of the `total` that were not listed (its %1).
QString FirstLinesAndMore(const QStringList& lines, std::size_t total, const QString& more);

QString PictureImportReport(const PictureImportDetails& result, const PassedOverTexts& texts);
QString RomImportReport(const RomImportDetails& result, const PassedOverTexts& texts);
QString HtmlExportReport(const HtmlExportResult& result, const PassedOverTexts& texts);
// "entry: reason" for each entry with a ROM extension that is no ROM file.
QStringList NotARomLines(const std::vector<NotARom>& entries, const PassedOverTexts& texts);

}  // namespace tessellon::ui
