// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/import_roms.h"

#include <algorithm>

#include "batch/folder_listing.h"
#include "container/codepage.h"
#include "container/list_ops.h"
#include "container/names.h"
#include "container/transliterate.h"

namespace tessellon {

// Turns the ROM entries of a folder into games with blank pictures. The import lists the folder,
// sizes the game list from a first pass over the entries, then judges each entry in a second pass:
// extension, name length, room, and only then adding the game. Name decisions come from one
// routine that returns both the stored name and the reason it differs from the file's, and the
// import acts on that reason.
bool IsRomListEntry(std::string_view entry) {
  const std::string_view extension = EntryExtension(entry);
  return std::find(std::begin(RomListExtensions), std::end(RomListExtensions), extension) !=
         std::end(RomListExtensions);
}

RomGameName MakeRomGameName(std::string_view entry) {
  const std::string_view fileName = EntryGameName(entry);
  RomGameName name;
  const ProposedName proposed = ProposeGameNameFromUtf8(fileName);
  name.stored = proposed.stored;
  // The order of these tests decides which reason is reported. Length goes first, so 60 characters
  // of which none can be shown count as TooLong, not NothingLeft.
  if (NameLengthInUnits(fileName) > kMaxGameNameLength) {
    name.change = RomGameName::TooLong;
  } else if (proposed.placeholder) {
    // Text that does not survive the trip through UTF-16 and back held invalid bytes. This must
    // precede the plain comparison below, which would match such names too.
    name.change = RomGameName::NothingLeft;
  } else if (Utf16ToUtf8(Utf8ToUtf16(fileName)) != fileName) {
    name.change = RomGameName::NotUtf8;
  } else if (name.stored != fileName) {
    name.change = RomGameName::CharactersLeftOut;
  }
  return name;
}

const char* RomNameChangeText(RomGameName::Change change) {
  switch (change) {
    case RomGameName::Unchanged:
      return "unchanged";
    case RomGameName::CharactersLeftOut:
      return "characters the console cannot show left out";
    case RomGameName::NotUtf8:
      return "bytes that are not UTF-8 left out";
    case RomGameName::TooLong:
      return "name longer than 55 characters";
    case RomGameName::NothingLeft:
      return "no character the console can show: a placeholder name";
  }
  return "";
}

RomImportResult ImportRomList(GameLibrary& library, const std::string& folder, std::uint32_t room) {
  RomImportResult result;
  const FolderListing listing = ListFolder(folder);
  if (!listing.ok) {
    result.error = listing.error;
    return result;
  }
  result.folderRead = true;
  // Every game is made once, in place: the list never grows by copying.
  const auto roms = static_cast<std::size_t>(
      std::count_if(listing.names.begin(), listing.names.end(), IsRomListEntry));
  // An upper bound: 10 games, 300 ROM entries and a room of 50 reserve 60 places.
  library.Games.reserve(library.Games.size() + std::min<std::size_t>(roms, room));
  for (const std::string& entry : listing.names) {
    if (!IsRomListEntry(entry)) {
      ++result.ignored;
      if (IsRomListEntry(LowerCaseExtension(entry))) result.upperCaseExtension.push_back(entry);
      continue;
    }
    const RomGameName name = MakeRomGameName(entry);
    if (name.change == RomGameName::TooLong) {
      result.nameTooLong.push_back(entry);
      continue;
    }
    // The loop goes on when the room is used up, so the counts still cover the whole folder: five
    // usable names with a room of 2 give added 2 and overLimit 3.
    if (result.added == room) {
      ++result.overLimit;
      continue;
    }
    AddGame(library, name.stored);
    ++result.added;
    if (name.change == RomGameName::NothingLeft) result.placeholderNames.push_back(entry);
  }
  return result;
}

}  // namespace tessellon
