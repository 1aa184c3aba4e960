// SPDX-License-Identifier: GPL-3.0-or-later
// The guard every document command holds while it runs, shared by the
// files that define the document's commands.
#pragma once

#include "editor/editor_document.h"

namespace tessellon::editor {

// Commands call one another (Delete of several rows, the moves, Select);
// only the outermost one announces.
class EditorDocument::Announcement {
 public:
  explicit Announcement(EditorDocument& document)
      : document_(document), before_(document.Announceable()) {
    ++document_.commandDepth_;
  }
  ~Announcement() {
    if (--document_.commandDepth_ == 0) document_.Announce(before_);
  }
  Announcement(const Announcement&) = delete;
  Announcement& operator=(const Announcement&) = delete;

 private:
  EditorDocument& document_;
  const Announced before_;
};

}  // namespace tessellon::editor
