// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/import_roms.h"

#include <algorithm>

#include "batch/folder_listing.h"
#include "container/list_ops.h"
#include "container/names.h"
#include "container/transliterate.h"

namespace tessellon {

bool IsRomFileName(std::string_view entry, LetterCase rule) {
  return HasExtension(entry, RomListExtensions, rule);
}

RomGameName MakeRomGameName(std::string_view entry) {
  const std::string_view fileName = WithoutExtension(entry);
  const std::u16string text = EntryNameText(fileName);
  RomGameName name;
  const ProposedName proposed = ProposeGameName(text);
  name.stored = proposed.stored;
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
  result.outcome = StopOnError([&] {
    // Every game is made once, in place: the list never grows by copying.
    const auto roms = static_cast<std::size_t>(std::count_if(
        listing.names.begin(), listing.names.end(),
        [](const std::string& entry) { return IsRomFileName(entry, LetterCase::Exact); }));
    library.Games.reserve(library.Games.size() + std::min<std::size_t>(roms, room));
    for (const std::string& entry : listing.names) {
      if (!IsRomFileName(entry, LetterCase::Exact)) {
        ++result.ignored;
        if (IsRomFileName(entry, LetterCase::Any)) result.upperCaseExtension.push_back(entry);
        continue;
      }
      const RomGameName name = MakeRomGameName(entry);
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
