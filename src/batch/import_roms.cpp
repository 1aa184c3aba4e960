#include "batch/import_roms.h"

#include <algorithm>

#include "batch/folder_listing.h"
#include "container/codepage.h"
#include "container/list_ops.h"
#include "container/names.h"

namespace tessellon {

bool IsRomListEntry(std::string_view entry) {
  const std::string_view extension = EntryExtension(entry);
  return std::find(std::begin(RomListExtensions), std::end(RomListExtensions), extension) !=
         std::end(RomListExtensions);
}

RomImportResult ImportRomList(GameLibrary& library, const std::string& folder) {
  RomImportResult result;
  const FolderListing listing = ListFolder(folder);
  if (!listing.ok) {
    result.error = listing.error;
    return result;
  }
  result.folderRead = true;
  for (const std::string& entry : listing.names) {
    if (!IsRomListEntry(entry)) {
      ++result.ignored;
      continue;
    }
    const std::string_view gameName = EntryGameName(entry);
    if (NameLengthInUnits(gameName) > kMaxGameNameLength) {
      result.nameTooLong.push_back(entry);
      continue;
    }
    AddGame(library, Utf8ToCp1251(gameName));
    ++result.added;
  }
  return result;
}

}  // namespace tessellon
