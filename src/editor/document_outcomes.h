// SPDX-License-Identifier: GPL-3.0-or-later
// The outcomes and undo steps the document's command files all make, written
// once for editor_document*.cpp; not part of the document's interface.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "editor/editor_document.h"

namespace tessellon::editor::internal {

inline Outcome Done(std::vector<ListChange> changes = {}) {
  Outcome outcome;
  outcome.status = Status::Done;
  outcome.changes = std::move(changes);
  return outcome;
}

inline Outcome Failed(Status status, std::string reason = {}, CodedReason coded = {}) {
  Outcome outcome;
  outcome.status = status;
  outcome.reason = std::move(reason);
  outcome.coded = coded;
  return outcome;
}

// A step of `kind` whose command starts from the selection `before`; undo
// brings that selection back.
inline UndoStep MakeStep(UndoStep::Kind kind, const Selection& before, int first = 0,
                         int count = 0) {
  UndoStep step;
  step.kind = kind;
  step.currentBefore = before.current;
  if (before.rows.size() > 1) step.selectedBefore = before.rows;
  step.first = first;
  step.count = count;
  return step;
}

}  // namespace tessellon::editor::internal
