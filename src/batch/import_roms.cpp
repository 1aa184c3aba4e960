// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/import_roms.h"

#include <algorithm>

#include "batch/folder_listing.h"
#include "container/codepage.h"
#include "container/list_ops.h"
#include "container/names.h"
#include "container/transliterate.h"

namespace tessellon {

// Picks the ROM files out of a folder listing, turns their file names into game names and appends
// the games to a library. An entry passes the extension test first, then WhyNotARom, which decides
// between roms and notRoms; MakeRomGameName then gives the name to store together with how it
// departs from the file's. ImportRomList runs these steps under StopOnError and records what it
// leaves out, and the text functions word the reasons for reports.
bool IsRomFileName(std::string_view entry, LetterCase rule) {
  return HasExtension(entry, RomListExtensions, rule);
}

// The order of the tests matters. ".bin" also starts with a dot, but is reported as NoName because
// that test comes first; the same test keeps front() from being called on an empty entry. A hidden
// folder counts as DotFile, since the type is looked at last.
std::optional<NotARom::Why> WhyNotARom(std::string_view entry, EntryType type) {
  if (WithoutExtension(entry).empty()) return NotARom::NoName;
  if (entry.front() == '.') return NotARom::DotFile;
  if (type != EntryType::File) return NotARom::NotRegularFile;
  return std::nullopt;
}

std::string NotARomText(const NotARom& entry) {
  switch (entry.why) {
    case NotARom::NoName:
      return "no name before the extension";
    case NotARom::DotFile:
      return "a hidden file (its name starts with a dot)";
    case NotARom::NotRegularFile:
      return std::string("not a regular file (") + EntryTypeText(entry.type) + ")";
  }
  return {};
}

RomEntries SelectRomEntries(const FolderListing& listing, LetterCase rule) {
  RomEntries entries;
  // TypeOf goes by position, so the loop needs the index as well as the name.
  for (std::size_t i = 0; i < listing.names.size(); ++i) {
    const std::string& entry = listing.names[i];
    if (!IsRomFileName(entry, rule)) continue;
    const EntryType type = listing.TypeOf(i);
    if (const std::optional<NotARom::Why> why = WhyNotARom(entry, type)) {
      entries.notRoms.push_back({entry, *why, type});
    } else {
      entries.roms.push_back(entry);
    }
  }
  return entries;
}

RomGameName MakeRomGameName(std::string_view entry) {
  const std::string_view fileName = WithoutExtension(entry);
  const std::u16string text = EntryNameText(fileName);
  RomGameName name;
  const ProposedName proposed = ProposeGameName(text);
  name.stored = proposed.stored;
  // The first case that fits wins, and the length is taken before filtering: 60 characters the
  // console cannot show give TooLong, not NothingLeft.
  if (text.size() > kMaxGameNameLength) {
    name.change = RomGameName::TooLong;
  } else if (proposed.placeholder) {
    name.change = RomGameName::NothingLeft;
  } else if (!IsValidUtf8(fileName)) {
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
      return "not UTF-8: read as Windows-1251";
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
  result.outcome = listing.outcome;
  if (!result.outcome.Ok()) return result;
  // The lambda fills `result` by reference, so games and counts from before an error stay; only
  // the outcome is replaced.
  result.outcome = StopOnError([&] {
    for (const std::string& entry : listing.names) {
      if (IsRomFileName(entry, LetterCase::Exact)) continue;
      ++result.ignored;
      if (IsRomFileName(entry, LetterCase::Any)) result.upperCaseExtension.push_back(entry);
    }
    RomEntries roms = SelectRomEntries(listing, LetterCase::Exact);
    result.notRoms = std::move(roms.notRoms);
    // Every game is made once, in place: the list never grows by copying.
    library.Games.reserve(library.Games.size() + std::min<std::size_t>(roms.roms.size(), room));
    for (const std::string& entry : roms.roms) {
      const RomGameName name = MakeRomGameName(entry);
      // Tested before the room, so a long name uses up no place and is reported as such even when
      // the list is full. With room 2 and the entries a, a 56-character name, b and c, two games
      // are added, one entry lands in nameTooLong and one in overLimit.
      if (name.change == RomGameName::TooLong) {
        result.nameTooLong.push_back(entry);
        continue;
      }
      if (result.added == room) {
        ++result.overLimit;
        continue;
      }
      AddGame(library, name.stored);
      ++result.added;
      if (name.change == RomGameName::NothingLeft) result.placeholderNames.push_back(entry);
    }
  });
  return result;
}

}  // namespace tessellon
