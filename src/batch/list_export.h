// SPDX-License-Identifier: GPL-3.0-or-later
// The game list as text to share: a CSV table and a plain list, in UTF-8.
#pragma once

#include <string>
#include <vector>

#include "batch/batch_progress.h"
#include "batch/import_roms.h"
#include "container/game.h"
#include "container/safe_write.h"

namespace tessellon {

// For each game, whether its ROM file is in the ROM folder; empty when no
// folder was looked at.
using RomPresence = std::vector<bool>;

struct RomFilesFound {
  BatchOutcome outcome;  // Done, or FolderUnreadable and no presence
  RomPresence presence;
  std::vector<NotARom> notRoms;  // entries with a ROM extension that are no ROM files
};
// Which games have their ROM file in `romFolder` (by the check's rule).
RomFilesFound FindRomFiles(const GameLibrary& library, const std::string& romFolder);

// "index,name,rom" then one row per game: its 0-based index, its name, and
// "yes" or "no" for its ROM file (empty without `roms`). Fields are quoted
// where CSV needs it; lines end in CR LF.
std::string ListAsCsv(const GameLibrary& library, const RomPresence& roms = {});
// One name a line.
std::string ListAsText(const GameLibrary& library);

// Writes `text` to `path` through the safe writer.
SafeWriteResult WriteTextFile(const std::string& path, const std::string& text);

}  // namespace tessellon
