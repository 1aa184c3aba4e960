// SPDX-License-Identifier: GPL-3.0-or-later
// Folder entries as the imports see them: names only, in a fixed order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessellon {

struct FolderListing {
  bool ok = false;
  std::string error;               // the system's reason when !ok
  std::vector<std::string> names;  // every entry but "." and "..", in FolderEntryLess order
};

// Lists every entry of `folder` (hidden ones and subfolders included; their
// attributes are not looked at). The file system returns entries in no
// particular order, so they are sorted to make an import reproducible.
FolderListing ListFolder(const std::string& folder);

// Name order without regard to the case of A-Z, then plain byte order, so
// that names differing only in case still have a fixed order.
bool FolderEntryLess(std::string_view a, std::string_view b);

// The part from the last "." to the end, dot included; empty without a ".".
std::string_view EntryExtension(std::string_view entry);
// The entry with its extension in lower case (ASCII letters only).
std::string LowerCaseExtension(std::string_view entry);
// The part before the last "."; a name without "." is taken whole.
std::string_view EntryGameName(std::string_view entry);
// File names are bytes. A name that is valid UTF-8 is read as UTF-8; any
// other is taken as written in Windows-1251, one character a byte.
bool IsValidUtf8(std::string_view bytes);
// The length that the name limit counts: UTF-16 units of the name.
std::size_t NameLengthInUnits(std::string_view entryName);
// The name in the code page games are stored in.
std::string EntryNameToCp1251(std::string_view entryName);

}  // namespace tessellon
