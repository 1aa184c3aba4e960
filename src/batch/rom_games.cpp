// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/rom_games.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "batch/folder_listing.h"
#include "batch/import_pictures.h"
#include "batch/ordered_work.h"
#include "container/caught_error.h"
#include "container/codepage.h"
#include "container/list_ops.h"
#include "picture/codec.h"
#include "picture/picture_intake.h"

namespace tessellon {
namespace {

// The import once its folders are listed; `pictureListing` may be `roms`.
void AddGamesFromRoms(GameLibrary& library, const FolderListing& roms,
                      const FolderListing& pictureListing,
                      const std::optional<std::string>& pictureFolder, const PictureReader& reader,
                      const PictureMaker& makePicture, const ProgressCallback& progress,
                      const BatchOptions& options, RomGamesResult& result) {
  // The same folder may hold both kinds; the picture filter keeps ROMs out
  // of the pictures and the ROM filter keeps pictures out of the games.
  const std::vector<std::string>& pictureEntries = pictureListing.names;
  struct Rom {
    const std::string* entry;
    std::string stored;
  };
  std::vector<Rom> accepted;
  std::vector<MatchName> matchNames;  // what the pictures are matched against
  RomEntries romEntries = SelectRomEntries(roms, LetterCase::Any);
  result.notRoms = std::move(romEntries.notRoms);
  for (const std::string& entry : romEntries.roms) {
    RomGameName name = MakeRomGameName(entry);
    if (name.change == RomGameName::TooLong) {
      result.passedOver.push_back({entry, name.change});
      continue;
    }
    if (name.change != RomGameName::Unchanged) result.renamed.push_back({entry, name});
    // The picture may carry the ROM's own name or the one its game gets
    // ("Astérix" becomes "Asterix").
    matchNames.push_back({std::string(WithoutExtension(entry)), Cp1251ToUtf8(name.stored)});
    accepted.push_back({&entry, std::move(name.stored)});
  }
  result.total = static_cast<std::uint32_t>(accepted.size());

  PictureMatches matches = MatchPictures(matchNames, pictureEntries, options.matching);
  result.picturesNotUsed = std::move(matches.unused);
  result.ambiguous = std::move(matches.ambiguous);

  const PictureChoices choices = options.pictures;
  const PictureMaker maker =
      makePicture ? makePicture : PictureMaker([&reader, choices](const std::string& path) {
        return MakeGamePicture(reader, path, choices);
      });
  const std::string pictureDirectory = pictureFolder.value_or(std::string());
  // Once the list is full, no more pictures are made.
  std::atomic<bool> full{options.room == 0};
  auto produce = [&](std::size_t i) -> MadePicture {
    const std::optional<std::string>& picture = matches.pictures[i];
    if (!picture || full.load(std::memory_order_relaxed)) return {};
    // A maker's trouble stays with its picture: the game is still added.
    try {
      return maker(pictureDirectory + "/" + *picture);
    } catch (...) {
      return {PictureFileIntake::Unreadable, CaughtErrorReason()};
    }
  };
  std::uint32_t added = 0;
  auto consume = [&](std::size_t i, MadePicture made) {
    if (added == options.room) {
      ++result.overLimit;
      return;
    }
    if (++added == options.room) full = true;
    AddGame(library, accepted[i].stored);
    if (made.Ok()) {
      std::copy(made.block.begin(), made.block.end(), library.Games.back().Picture().begin());
      ++result.addedWithPicture;
    } else {
      result.addedWithout.push_back({added - 1, *accepted[i].entry,
                                     matches.pictures[i].value_or(std::string()),
                                     std::move(made.reason), std::move(matches.closest[i])});
    }
    if (progress) {
      const auto done = static_cast<std::uint32_t>(i + 1);
      progress({static_cast<std::uint32_t>(std::uint64_t{done} * 100 / result.total), done,
                result.total});
    }
  };
  // Every game is made once, in place: the list never grows by copying.
  library.Games.reserve(library.Games.size() +
                        std::min<std::size_t>(accepted.size(), options.room));
  batch_detail::RunInOrder<MadePicture>(accepted.size(), WorkerCount(options), produce, consume);
}

}  // namespace

bool GaveAnyPlaceholderName(const RomGamesDetails& details) {
  return std::any_of(details.renamed.begin(), details.renamed.end(), [](const RenamedRom& rom) {
    return rom.name.change == RomGameName::NothingLeft;
  });
}

RomGamesResult ImportGamesFromRoms(GameLibrary& library, const std::string& romFolder,
                                   const std::optional<std::string>& pictureFolder,
                                   const PictureReader& reader, const PictureMaker& makePicture,
                                   const ProgressCallback& progress, const BatchOptions& options) {
  RomGamesResult result;
  const FolderListing roms = ListFolder(romFolder);
  if (!roms.outcome.Ok()) {
    result.failedFolder = romFolder;
    result.outcome = roms.outcome;
    return result;
  }
  FolderListing pictures;
  if (pictureFolder && *pictureFolder != romFolder) {
    pictures = ListFolder(*pictureFolder);
    if (!pictures.outcome.Ok()) {
      result.failedFolder = *pictureFolder;
      result.outcome = pictures.outcome;
      return result;
    }
  }
  result.outcome = StopOnError([&] {
    AddGamesFromRoms(library, roms, pictureFolder && *pictureFolder == romFolder ? roms : pictures,
                     pictureFolder, reader, makePicture, progress, options, result);
  });
  return result;
}

}  // namespace tessellon
