// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a folder of ROM files into games with blank pictures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_progress.h"
#include "batch/folder_listing.h"
#include "container/file_names.h"
#include "container/game.h"

namespace tessellon {

inline constexpr std::string_view RomListExtensions[] = {".bin", ".gen"};

// A ROM file by its extension. The ROM list import takes exactly the lower
// case ones (Beta.BIN does not pass); the card commands take any case, as
// cards come with "GAME.BIN" as often as with "game.bin".
bool IsRomFileName(std::string_view entry, LetterCase rule);

// An entry that carries a ROM extension but is no ROM: a game for it would
// start nothing, or carry no name at all.
struct NotARom {
  enum Why {
    NoName,          // nothing before the extension (".bin")
    DotFile,         // a hidden file, such as macOS's "._Sonic.bin" beside "Sonic.bin"
    NotRegularFile,  // a folder, FIFO, device, socket or link to nothing
  };
  std::string entry;  // the entry's bytes as the folder holds them
  Why why = NoName;
  EntryType type = EntryType::File;  // NotRegularFile: what it is
};
// Why `entry` (which has a ROM extension) of `type` is no ROM; nothing for a ROM.
std::optional<NotARom::Why> WhyNotARom(std::string_view entry, EntryType type);
// "no name before the extension", "not a regular file (a folder)", ...
std::string NotARomText(const NotARom& entry);

// The ROM files of a listing, by IsRomFileName with `rule` and WhyNotARom,
// in listing order, and the entries with a ROM extension passed over. Every
// command that looks at a card's ROM files takes them from here.
struct RomEntries {
  std::vector<std::string> roms;
  std::vector<NotARom> notRoms;
};
RomEntries SelectRomEntries(const FolderListing& listing, LetterCase rule);

// What the name rules make of a file's name (the entry without its
// extension, read by EntryNameText), transliterated where the console
// cannot show a character (ProposeGameName). Every command that turns a
// file into a game, or compares games with ROM files, goes through this.
struct RomGameName {
  enum Change {
    Unchanged,          // the game is named exactly like the file
    CharactersLeftOut,  // characters the console cannot show were removed
    NotUtf8,            // the name is not UTF-8: its bytes were read as Windows-1251
    TooLong,            // over 55 characters: the imports pass the file over
    NothingLeft,        // no character the console can show: `stored` is a placeholder
  };
  Change change = Unchanged;
  // The 8-bit name the game gets; for TooLong, what the name filter would
  // keep (its first 55 characters, filtered).
  std::string stored;
};
RomGameName MakeRomGameName(std::string_view entry);
// A short text for a change, for reports.
const char* RomNameChangeText(RomGameName::Change change);

// What an import of the ROM file list found, apart from how it ended.
struct RomImportDetails {
  std::uint32_t added = 0;
  std::uint32_t ignored = 0;             // entries with other extensions
  std::vector<std::string> nameTooLong;  // ROM entries whose name has over 55 characters
  // ROM entries left out (and counted in `ignored`) only because their
  // extension is not in lower case, such as Beta.BIN.
  std::vector<std::string> upperCaseExtension;
  // ROM entries not imported because the list reached `room` games.
  std::uint32_t overLimit = 0;
  // ROM entries whose name kept no character the console can show: their
  // games carry the placeholder name.
  std::vector<std::string> placeholderNames;
  // Entries with a ROM extension that are no ROM files (counted in no other field).
  std::vector<NotARom> notRoms;
};

struct RomImportResult : RomImportDetails {
  // FolderUnreadable: nothing changed; Stopped: the games made before the
  // error were added.
  BatchOutcome outcome;
};

// Appends one game with a blank picture per ROM file of `folder`, in listing
// order, named after the file without its extension. Existing games and
// Modified are never touched.
// At most `room` games are added.
RomImportResult ImportRomList(GameLibrary& library, const std::string& folder,
                              std::uint32_t room = 65535);

}  // namespace tessellon
