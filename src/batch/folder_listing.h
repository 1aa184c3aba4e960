// SPDX-License-Identifier: GPL-3.0-or-later
// Folder entries as the imports see them: names only, in a fixed order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_progress.h"
#include "container/file_names.h"

namespace tessellon {

// What a folder entry is, links followed: a ROM or picture must be a file
// that can be read, never a folder or a FIFO that an open would wait on.
enum class EntryType : std::uint8_t {
  File,        // a regular file, or a link to one
  Folder,      // a folder, or a link to one
  Fifo,        // a FIFO (named pipe)
  Socket,      // a socket
  Device,      // a character or block device
  BrokenLink,  // a symbolic link to nothing
  Unknown,     // the file system would not say (the reason is the system's)
};

struct FolderListing {
  BatchOutcome outcome;            // Done or FolderUnreadable
  std::vector<std::string> names;  // every entry but "." and "..", in FolderEntryLess order
  // Parallel to `names`; an entry without a type (a listing made by hand)
  // counts as a regular file.
  std::vector<EntryType> types;

  EntryType TypeOf(std::size_t i) const { return i < types.size() ? types[i] : EntryType::File; }
};

// Lists every entry of `folder` (hidden ones and subfolders included) with
// its type. The file system returns entries in no particular order, so they
// are sorted to make an import reproducible.
FolderListing ListFolder(const std::string& folder);

// "a folder", "a FIFO", ...: the type as a report names it.
const char* EntryTypeText(EntryType type);

// Name order without regard to the case of A-Z, then plain byte order, so
// that names differing only in case still have a fixed order.
bool FolderEntryLess(std::string_view a, std::string_view b);

// File names are bytes. A name that is valid UTF-8 is read as UTF-8; any
// other is taken as written in Windows-1251 (the code page games are stored
// in), one character a byte, so that no byte of a name is lost.
std::u16string EntryNameText(std::string_view entryName);

}  // namespace tessellon
