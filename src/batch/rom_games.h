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
#include "batch/import_roms.h"
#include "batch/picture_match.h"
#include "container/game.h"
#include "picture/picture_intake.h"
#include "picture/picture_reader.h"

namespace tessellon {

using PictureBlock = std::array<std::uint8_t, kPictureBlockSize>;

// A picture file turned into a picture block, or the reason it could not be.
struct MadePicture {
  std::optional<PictureBlock> block;
  std::string reason;     // set when there is no block
  bool tooSmall = false;  // no block because the picture is below 120 x 112
};

// Makes the picture block for one picture file. It runs on worker threads,
// several at once, so it keeps no state between calls; the same file must
// always give the same block, or the result would depend on the workers.
using PictureMaker = std::function<MadePicture(const std::string& path)>;

// The picture import's way with a file: read it with `reader`, take it in
// by `choices` (placement and reduction), encode.
MadePicture MakeGamePicture(const PictureReader& reader, const std::string& path,
                            const PictureChoices& choices = {});

// ".bin" or ".gen" in any letter case: cards come with "GAME.BIN" as often
// as with "game.bin".
bool IsRomFileName(std::string_view entry);

struct RomWithoutPicture {
  std::string rom;      // the ROM entry
  std::string picture;  // the matched picture entry; empty when none matched
  std::string reason;   // why the picture was not used, when one matched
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

struct RomGamesResult {
  bool foldersRead = false;  // false: a folder could not be listed and nothing changed
  std::string failedFolder;  // which one, when !foldersRead
  std::string error;         // the system's reason, when !foldersRead
  std::uint32_t total = 0;   // games to add: the progress count
  std::uint32_t addedWithPicture = 0;
  std::vector<RomWithoutPicture> addedWithout;
  std::vector<std::string> picturesNotUsed;  // picture entries no game took
  std::vector<AmbiguousPicture> ambiguous;
  std::vector<RenamedRom> renamed;
  std::vector<PassedOverRom> passedOver;
  // ROMs not imported because the list reached options.room games.
  std::uint32_t overLimit = 0;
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
