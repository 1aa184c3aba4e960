// SPDX-License-Identifier: GPL-3.0-or-later
// Games made from a folder of ROM files, each carrying the picture file of
// its name from a folder of box art.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_progress.h"
#include "batch/import_pictures.h"
#include "batch/import_roms.h"
#include "batch/picture_match.h"
#include "container/game.h"
#include "picture/picture_intake.h"
#include "picture/picture_reader.h"

namespace tessellon {

struct RomWithoutPicture {
  std::uint32_t game = 0;  // which of the games added, counting from 0
  std::string rom;         // the ROM entry
  std::string picture;     // the matched picture entry; empty when none matched
  std::string reason;      // why the picture was not used, when one matched
  // When none matched: the closest picture entries, closest first, as many
  // as options.matching.suggestions asks for.
  std::vector<std::string> closest;
};

// A ROM added under a name other than its file's.
struct RenamedRom {
  std::string rom;
  RomGameName name;
};

struct PassedOverRom {
  std::string rom;
  RomGameName::Change reason = RomGameName::TooLong;
};

// What an import of games from ROM files found, apart from how it ended.
struct RomGamesDetails {
  std::string failedFolder;  // which folder, when FolderUnreadable
  std::uint32_t total = 0;   // games to add: the progress count
  std::uint32_t addedWithPicture = 0;
  std::vector<RomWithoutPicture> addedWithout;
  std::vector<std::string> picturesNotUsed;  // picture entries no game took
  std::vector<AmbiguousPicture> ambiguous;
  std::vector<RenamedRom> renamed;
  std::vector<PassedOverRom> passedOver;
  // Entries with a ROM extension that are no ROM files.
  std::vector<NotARom> notRoms;
  // ROMs not imported because the list reached options.room games.
  std::uint32_t overLimit = 0;
};

// Whether a ROM's name kept nothing the console can show, so that its game
// carries the placeholder name.
bool GaveAnyPlaceholderName(const RomGamesDetails& details);

struct RomGamesResult : RomGamesDetails {
  // FolderUnreadable: nothing changed; Stopped: the games made before the
  // error were added.
  BatchOutcome outcome;
};

// Appends one game per ROM file of `romFolder`, in listing order, named by
// MakeRomGameName, with the picture MatchPictures finds for the file's name
// in `pictureFolder` made by `makePicture` (MakeGamePicture with `reader`
// and options.pictures when empty),
// or a blank picture. The picture folder may be the ROM folder. Pictures are
// made on WorkerCount(options) threads; the library comes out the same for
// every count. `progress` hears of every game in order. Existing games and
// Modified are never touched.
RomGamesResult ImportGamesFromRoms(GameLibrary& library, const std::string& romFolder,
                                   const std::optional<std::string>& pictureFolder,
                                   const PictureReader& reader,
                                   const PictureMaker& makePicture = {},
                                   const ProgressCallback& progress = {},
                                   const BatchOptions& options = {});

}  // namespace tessellon
