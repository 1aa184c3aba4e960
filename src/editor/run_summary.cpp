// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/run_summary.h"

namespace tessellon::editor {

RunSummary SummariseRun(Command command, const RunFacts& facts) {
  using K = RunSummaryKind;
  const Outcome* outcome = facts.outcome;
  // A failure has had its box; a line saying something happened would be false.
  if (outcome != nullptr && !outcome->Ok()) return {};
  const bool succeeded = outcome != nullptr && outcome->Ok();
  switch (command) {
    case Command::Open:
    case Command::OpenEarlier:
      if (succeeded) return {K::Opened, facts.countAfter};
      return {};
    case Command::Save:
    case Command::SaveAs:
      // Written when the document says so: no unsaved changes left and a
      // file to hold them. A cancelled file dialog leaves both as they were.
      if (succeeded && !facts.modifiedAfter && !facts.pathAfter.empty()) return {K::Saved, 0};
      return {};
    case Command::New:
      if (facts.pathAfter.empty() && facts.countAfter == 0 &&
          (facts.countBefore != 0 || !facts.pathBefore.empty())) {
        return {K::NewList, 0};
      }
      return {};
    case Command::Apply:
      if (!succeeded) return {};
      return outcome->filesRenamed > 0 ? RunSummary{K::RomRenamed, 0} : RunSummary{K::Applied, 0};
    case Command::Undo:
    case Command::Redo:
      if (outcome == nullptr || !succeeded) return {};
      return {command == Command::Undo ? K::Undone : K::Redone, 0};
    case Command::MoveUp:
    case Command::MoveDown:
    case Command::MoveTop:
    case Command::MoveBottom:
      if (succeeded && !outcome->changes.empty()) return {K::GamesMoved, 0};
      return {};
    case Command::Sort:
      if (succeeded) return {K::Sorted, 0};
      return {};
    default:
      break;
  }
  // Imports, Add, Insert, Delete and the tools say what they did to the count.
  if (facts.countAfter > facts.countBefore) {
    return {K::GamesAdded, facts.countAfter - facts.countBefore};
  }
  if (facts.countAfter < facts.countBefore) {
    return {K::GamesDeleted, facts.countBefore - facts.countAfter};
  }
  return {};
}

}  // namespace tessellon::editor
