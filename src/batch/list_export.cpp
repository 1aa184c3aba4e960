// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/list_export.h"

#include <span>
#include <unordered_set>

#include "batch/folder_listing.h"
#include "batch/rom_games.h"
#include "container/codepage.h"
#include "container/names.h"

namespace tessellon {
namespace {

// Writes the game list as CSV or plain text and finds out which games have a ROM file in a folder.
// FindRomFiles gives one flag per game in library order, which ListAsCsv matches to its rows by
// index. Names go through NameOf in both the lookup and the output, so they are compared and
// written as UTF-8.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // A quote inside a quoted field is doubled: Say "Go" becomes "Say ""Go""".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string NameOf(const Game& game) { return Cp1251ToUtf8(EntryNameBytes(game.Entry())); }

}  // namespace

RomFilesFound FindRomFiles(const GameLibrary& library, const std::string& romFolder) {
  RomFilesFound found;
  const FolderListing listing = ListFolder(romFolder);
  found.outcome = listing.outcome;
  if (!found.outcome.Ok()) return found;
  RomEntries entries = SelectRomEntries(listing, LetterCase::Any);
  found.notRoms = std::move(entries.notRoms);
  // The set holds views into the strings of entries.roms, so that vector must stay alive and
  // unchanged until the last lookup. The names are compared byte for byte: Beta.BIN serves the
  // game Beta, but not beta.
  std::unordered_set<std::string_view> roms;
  for (const std::string& entry : entries.roms) roms.insert(WithoutExtension(entry));
  found.presence.reserve(library.Games.size());
  for (const Game& game : library.Games) found.presence.push_back(roms.contains(NameOf(game)));
  return found;
}

std::string ListAsCsv(const GameLibrary& library, const RomPresence& roms) {
  std::string csv = "index,name,rom\r\n";
  for (std::size_t i = 0; i < library.Games.size(); ++i) {
    csv += std::to_string(i) + "," + CsvField(NameOf(library.Games[i])) + ",";
    // Without a flag for this row the field stays empty, which tells "not looked at" from "no".
    if (i < roms.size()) csv += roms[i] ? "yes" : "no";
    csv += "\r\n";
  }
  return csv;
}

std::string ListAsText(const GameLibrary& library) {
  std::string text;
  for (const Game& game : library.Games) text += NameOf(game) + "\n";
  return text;
}

SafeWriteResult WriteTextFile(const std::string& path, const std::string& text) {
  return WriteFileAtomically(path, [&text](const ByteSink& sink) {
    return sink(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  });
}

}  // namespace tessellon
