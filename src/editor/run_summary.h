// SPDX-License-Identifier: GPL-3.0-or-later
// What a command did, in one line a front end can say after it: the kind of
// result and its count, worked out from the document before and after the
// command and from the outcome the command returned.
#pragma once

#include <cstddef>
#include <string>

#include "editor/commands.h"
#include "editor/outcome.h"

namespace tessellon::editor {

enum class RunSummaryKind {
  None,  // nothing worth a line: the command did nothing, or its box said why it failed
  Opened,
  Saved,
  NewList,
  GamesAdded,
  GamesDeleted,
  GamesMoved,
  Sorted,
  Applied,
  RomRenamed,
  Undone,
  Redone,
};

struct RunSummary {
  RunSummaryKind kind = RunSummaryKind::None;
  std::size_t count = 0;  // the games it concerns, where the kind counts them
  bool operator==(const RunSummary&) const = default;
};

// The document as it stood before and after one command.
struct RunFacts {
  std::size_t countBefore = 0;
  std::size_t countAfter = 0;
  bool modifiedBefore = false;
  bool modifiedAfter = false;
  std::string pathBefore;
  std::string pathAfter;
  // The last outcome the command returned; null when it returned none (a
  // cancelled dialog, a command without an outcome).
  const Outcome* outcome = nullptr;
};

RunSummary SummariseRun(Command command, const RunFacts& facts);

}  // namespace tessellon::editor
