// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/passed_over_report.h"

#include <QFile>

#include "language/language_list.h"

namespace tessellon::ui {

namespace {

// Entry names are bytes as the folder holds them: shown as the system would.
QString EntryName(const std::string& entry) {
  return QFile::decodeName(QByteArray::fromStdString(entry));
}

QString PictureReason(PassedOverEntry::Reason reason, const PassedOverTexts& texts) {
  switch (reason) {
    case PassedOverEntry::TooSmall:
      return texts.smallPicture;
    case PassedOverEntry::NameTooLong:
      return texts.longName;
    case PassedOverEntry::NoName:
      return texts.noName;
    case PassedOverEntry::HiddenFile:
      return texts.hiddenFile;
    case PassedOverEntry::LoadFailed:
    case PassedOverEntry::NotRegularFile:
      break;
  }
  return texts.unreadablePicture;
}

// A text with its placeholder filled; a translation that dropped the
// placeholder still shows the number after it.
QString WithNumber(const QString& text, std::size_t number) {
  const QString value = QString::number(number);
  return text.contains(QLatin1String("%1")) ? QString(text).replace(QLatin1String("%1"), value)
                                            : text + u' ' + value;
}

QString Summary(const QString& text, std::size_t done, std::size_t passedOver) {
  return WithNumber(text, done).replace(QLatin1String("%2"), QString::number(passedOver));
}

// An import that filled the list says so, with or without files passed over.
QString WithListFull(QString message, std::size_t overLimit, const PassedOverTexts& texts) {
  if (overLimit == 0) return message;
  const QString full = WithNumber(texts.listFull, overLimit);
  return message.isEmpty() ? full : message + QStringLiteral("\n\n") + full;
}

}  // namespace

PassedOverTexts PassedOverTexts::FromLanguage(const LanguageList& language) {
  using T = PassedOverTexts;
  return TextsFromLanguage<T>(language, {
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
                                        });
}

QString PlaceholderNamesText(const PassedOverTexts& texts) {
  return texts.placeholderNames.arg(QString::fromLatin1(kDefaultGameName));
}

QString FirstLinesAndMore(const QStringList& lines, std::size_t total, const QString& more) {
  QStringList shown = lines.mid(0, static_cast<qsizetype>(kListedPassedOver));
  if (total > kListedPassedOver) shown << WithNumber(more, total - kListedPassedOver);
  return shown.join(u'\n');
}

QString PassedOverMessage(const QString& summary, std::size_t count,
                          const std::vector<PassedOverLine>& lines, const PassedOverTexts& texts) {
  if (count == 0) return {};
  QStringList named;
  for (const PassedOverLine& line : lines) named << line.name + QStringLiteral(": ") + line.reason;
  return summary + u'\n' + FirstLinesAndMore(named, count, texts.moreEntries);
}

QString PictureImportReport(const PictureImportResult& result, const PassedOverTexts& texts) {
  std::vector<PassedOverLine> lines;
  for (std::size_t i = 0; i < result.passedOver.size() && i < kListedPassedOver; ++i) {
    const PassedOverEntry& entry = result.passedOver[i];
    lines.push_back({EntryName(entry.entry), PictureReason(entry.reason, texts)});
  }
  const std::size_t count = result.passedOver.size();
  return WithListFull(
      PassedOverMessage(Summary(texts.importSummary, result.added, count), count, lines, texts),
      result.overLimit, texts);
}

QString NotARomReason(const NotARom& entry, const PassedOverTexts& texts) {
  switch (entry.why) {
    case NotARom::NoName:
      return texts.noName;
    case NotARom::DotFile:
      return texts.hiddenFile;
    case NotARom::NotRegularFile:
      break;
  }
  return texts.romNotRegularFile;
}

QStringList NotARomLines(const std::vector<NotARom>& entries, const PassedOverTexts& texts) {
  QStringList lines;
  for (const NotARom& entry : entries) {
    lines << EntryName(entry.entry) + QStringLiteral(": ") + NotARomReason(entry, texts);
  }
  return lines;
}

QString RomImportReport(const RomImportResult& result, const PassedOverTexts& texts) {
  std::vector<PassedOverLine> lines;
  for (std::size_t i = 0; i < result.nameTooLong.size() && i < kListedPassedOver; ++i) {
    lines.push_back({EntryName(result.nameTooLong[i]), texts.longName});
  }
  for (const NotARom& entry : result.notRoms) {
    if (lines.size() == kListedPassedOver) break;
    lines.push_back({EntryName(entry.entry), NotARomReason(entry, texts)});
  }
  const std::size_t count = result.nameTooLong.size() + result.notRoms.size();
  return WithListFull(
      PassedOverMessage(Summary(texts.importSummary, result.added, count), count, lines, texts),
      result.overLimit, texts);
}

QString HtmlExportReport(const HtmlExportResult& result, const PassedOverTexts& texts) {
  std::vector<PassedOverLine> lines;
  for (std::size_t i = 0; i < result.passedOver.size() && i < kListedPassedOver; ++i) {
    const PassedOverGame& game = result.passedOver[i];
    // A picture that could not be written keeps the system's own words.
    lines.push_back({QString::fromStdString(game.name), game.nameNotFileName
                                                            ? texts.nameNotFileName
                                                            : QString::fromLocal8Bit(game.reason)});
  }
  const std::size_t count = result.passedOver.size();
  return PassedOverMessage(Summary(texts.exportSummary, result.picturesWritten, count), count,
                           lines, texts);
}

}  // namespace tessellon::ui
