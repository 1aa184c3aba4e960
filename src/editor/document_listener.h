// SPDX-License-Identifier: GPL-3.0-or-later
// What a view of the document hears: after each command, once, what it
// changed. A front end shows the document by listening, so no caller has to
// pass a command's result on for the view to stay true.
#pragma once

#include <vector>

#include "editor/outcome.h"

namespace tessellon::editor {

class DocumentListener {
 public:
  virtual ~DocumentListener() = default;
  // The games changed, record by record, in the order they were made.
  virtual void RowsChanged(const std::vector<ListChange>& changes) = 0;
  // The current row or the selected rows are other than before.
  virtual void SelectionChanged() = 0;
  // The list turned modified or unmodified.
  virtual void ModifiedChanged() = 0;
  // Undo or Redo became possible or impossible.
  virtual void HistoryChanged() = 0;
  // The editing panel's pending edit (name, picture or the game it belongs
  // to) is other than before.
  virtual void PendingEditChanged() {}
};

}  // namespace tessellon::editor
