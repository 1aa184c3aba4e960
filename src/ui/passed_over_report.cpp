// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/passed_over_report.h"

#include "language/language_list.h"

namespace tessellon::ui {

namespace {

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

using T = PassedOverTexts;
constexpr LanguageLine<T> kLines[] = {
    {kImportSummarySlot, &T::importSummary},
    {kExportSummarySlot, &T::exportSummary},
    {kMoreEntriesSlot, &T::moreEntries},
    {kUnreadablePictureSlot, &T::unreadablePicture},
    {kSmallPictureSlot, &T::smallPicture},
    {kLongNameSlot, &T::longName},
    {kNameNotFileNameSlot, &T::nameNotFileName},
    {kListFullSlot, &T::listFull},
    {kPlaceholderNamesSlot, &T::placeholderNames},
    {kNoNameSlot, &T::noName},
    {kHiddenFileSlot, &T::hiddenFile},
    {kRomNotRegularFileSlot, &T::romNotRegularFile},
};

}  // namespace

PassedOverTexts PassedOverTexts::FromLanguage(const LanguageList& language) {
  return TextsFromLanguageLines<T>(language, std::span<const LanguageLine<T>>(kLines));
}

LanguageTexts ReportTexts(const PassedOverTexts& texts) {
  LanguageTexts report;
  for (const LanguageLine<T>& line : kLines)
    report.Set(line.slot, (texts.*line.text).toStdString());
  return report;
}

QString PlaceholderNamesText(const PassedOverTexts& texts) {
  return FromUtf8(tessellon::PlaceholderNamesText(ReportTexts(texts)));
}

QString FirstLinesAndMore(const QStringList& lines, std::size_t total, const QString& more) {
  std::vector<std::string> shown;
  for (const QString& line : lines) shown.push_back(line.toStdString());
  return FromUtf8(tessellon::FirstLinesAndMore(shown, total, more.toStdString()));
}

QString PictureImportReport(const PictureImportDetails& result, const PassedOverTexts& texts) {
  return FromUtf8(tessellon::PictureImportReport(result, ReportTexts(texts)));
}

QString RomImportReport(const RomImportDetails& result, const PassedOverTexts& texts) {
  return FromUtf8(tessellon::RomImportReport(result, ReportTexts(texts)));
}

QString HtmlExportReport(const HtmlExportResult& result, const PassedOverTexts& texts) {
  return FromUtf8(tessellon::HtmlExportReport(result, ReportTexts(texts)));
}

QStringList NotARomLines(const std::vector<NotARom>& entries, const PassedOverTexts& texts) {
  QStringList lines;
  for (const std::string& line : tessellon::NotARomLines(entries, ReportTexts(texts))) {
    lines << FromUtf8(line);
  }
  return lines;
}

}  // namespace tessellon::ui
