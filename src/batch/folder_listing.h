// SPDX-License-Identifier: GPL-3.0-or-later
// Folder entries as the imports see them: names only, in a fixed order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_progress.h"
#include "container/file_names.h"

namespace tessellon {

struct FolderListing {
  BatchOutcome outcome;            // Done or FolderUnreadable
  std::vector<std::string> names;  // every entry but "." and "..", in FolderEntryLess order
};

// Lists every entry of `folder` (hidden ones and subfolders included; their
// attributes are not looked at). The file system returns entries in no
// particular order, so they are sorted to make an import reproducible.
FolderListing ListFolder(const std::string& folder);

// Name order without regard to the case of A-Z, then plain byte order, so
// that names differing only in case still have a fixed order.
bool FolderEntryLess(std::string_view a, std::string_view b);

bool IsValidUtf8(std::string_view bytes);
// File names are bytes. A name that is valid UTF-8 is read as UTF-8; any
// other is taken as written in Windows-1251 (the code page games are stored
// in), one character a byte, so that no byte of a name is lost.
std::u16string EntryNameText(std::string_view entryName);

}  // namespace tessellon
