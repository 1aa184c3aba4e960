// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of the status bar: the line that says what the last command did
// and the count of selected games.
#pragma once

#include <QString>

#include "editor/run_summary.h"
#include "language/language_list.h"
#include "language/language_slots.h"

namespace tessellon::ui {

inline constexpr int kSelectedCountSlot = 203;
inline constexpr int kOpenedSummarySlot = 204;
inline constexpr int kSavedSummarySlot = 205;
inline constexpr int kNewListSummarySlot = 206;
inline constexpr int kAddedSummarySlot = 207;
inline constexpr int kDeletedSummarySlot = 208;
inline constexpr int kMovedSummarySlot = 209;
inline constexpr int kSortedSummarySlot = 210;
inline constexpr int kAppliedSummarySlot = 211;
inline constexpr int kRomRenamedSummarySlot = 212;
inline constexpr int kUndoneSummarySlot = 213;
inline constexpr int kRedoneSummarySlot = 214;

struct StatusTexts {
  QString selected = RussianDefault(kSelectedCountSlot);  // "%1 selected"
  QString opened = RussianDefault(kOpenedSummarySlot);    // "List opened: %1 games"
  QString saved = RussianDefault(kSavedSummarySlot);
  QString newList = RussianDefault(kNewListSummarySlot);
  QString added = RussianDefault(kAddedSummarySlot);      // "%1 games added"
  QString deleted = RussianDefault(kDeletedSummarySlot);  // "%1 games deleted"
  QString moved = RussianDefault(kMovedSummarySlot);
  QString sorted = RussianDefault(kSortedSummarySlot);
  QString applied = RussianDefault(kAppliedSummarySlot);
  QString romRenamed = RussianDefault(kRomRenamedSummarySlot);
  QString undone = RussianDefault(kUndoneSummarySlot);
  QString redone = RussianDefault(kRedoneSummarySlot);
  // The list's place while no list is open.
  QString emptyList = RussianDefault(kEmptyListSlot);

  static StatusTexts FromLanguage(const LanguageList& language);
};

// The status line for `summary`; empty for a command that did nothing to tell.
QString SummaryText(const editor::RunSummary& summary, const StatusTexts& texts);

}  // namespace tessellon::ui
