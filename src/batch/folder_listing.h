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
// The part before the last "."; a name without "." is taken whole.
std::string_view EntryGameName(std::string_view entry);
// The length that the name limit counts: UTF-16 units of the UTF-8 name.
std::size_t NameLengthInUnits(std::string_view utf8Name);

}  // namespace tessellon
