// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/status_texts.h"

#include <QLocale>

namespace tessellon::ui {

// Maps language slots to the status bar's texts and turns the last command's summary into its
// line. The table below pairs each slot with a member of StatusTexts, and a new text needs both.
// SummaryText then picks one of those members by the summary's kind and puts the count in where
// the text has a place for it.
StatusTexts StatusTexts::FromLanguage(const LanguageList& language) {
  using T = StatusTexts;
  return TextsFromLanguage<T>(language, {
                                            {kSelectedCountSlot, &T::selected},
                                            {kOpenedSummarySlot, &T::opened},
                                            {kSavedSummarySlot, &T::saved},
                                            {kNewListSummarySlot, &T::newList},
                                            {kAddedSummarySlot, &T::added},
                                            {kDeletedSummarySlot, &T::deleted},
                                            {kMovedSummarySlot, &T::moved},
                                            {kSortedSummarySlot, &T::sorted},
                                            {kAppliedSummarySlot, &T::applied},
                                            {kRomRenamedSummarySlot, &T::romRenamed},
                                            {kUndoneSummarySlot, &T::undone},
                                            {kRedoneSummarySlot, &T::redone},
                                            {kEmptyListSlot, &T::emptyList},
                                        });
}

QString SummaryText(const editor::RunSummary& summary, const StatusTexts& texts) {
  using K = editor::RunSummaryKind;
  // QLocale() is the default locale that UseLanguage sets, so 1234 reads "1,234" in US English.
  const QString count = QLocale().toString(static_cast<qulonglong>(summary.count));
  switch (summary.kind) {
    case K::None:
      return {};
    case K::Opened:
      // replace() edits in place, hence the copy of the const text. A translation without "%1"
      // comes through unchanged.
      return QString(texts.opened).replace(QLatin1String("%1"), count);
    case K::Saved:
      return texts.saved;
    case K::NewList:
      return texts.newList;
    case K::GamesAdded:
      return QString(texts.added).replace(QLatin1String("%1"), count);
    case K::GamesDeleted:
      return QString(texts.deleted).replace(QLatin1String("%1"), count);
    case K::GamesMoved:
      return texts.moved;
    case K::Sorted:
      return texts.sorted;
    case K::Applied:
      return texts.applied;
    case K::RomRenamed:
      return texts.romRenamed;
    case K::Undone:
      return texts.undone;
    case K::Redone:
      return texts.redone;
  }
  // Reached only by a value outside the cases above. Without a default label, compilers can warn
  // when a new kind lacks its case.
  return {};
}

}  // namespace tessellon::ui
