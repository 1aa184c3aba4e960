// SPDX-License-Identifier: GPL-3.0-or-later
// Every folder command on a folder that cannot be listed: it says why, adds
// nothing and reports no progress.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "batch/import_pictures.h"
#include "batch/import_roms.h"
#include "batch/rom_check.h"
#include "batch/rom_games.h"
#include "batch_fixtures.h"
#include "support/temp_dir.h"

namespace tessellon::testing {
namespace {

// Runs each folder command through a common function signature and reduces its own result type to
// a FolderOutcome, so that one loop can hold them to the same promise. Each command meets two bad
// paths, one that does not exist and one that is a regular file, with a library that already holds
// a game. That game makes an unwanted change visible. Here read means that the outcome was not
// FolderUnreadable, so a command that stopped for another reason would count as having read the
// folder and fail the test.
struct FolderOutcome {
  bool read = false;
  std::string error;
};

TEST(UnreadableFolder, EveryFolderCommandSaysWhyAndChangesNothing) {
  TempDir dir;
  // Serves twice: as the path that is a file and not a folder, and as a ROM in the directory when
  // only the picture folder is bad.
  WriteBytes(dir.File("plain.bin"), {});
  // A readable picture folder, so that the ROM folder is the one that fails in that case.
  std::filesystem::create_directory(dir.File("art"));
  const std::string missing = dir.File("missing");
  using Run =
      std::function<FolderOutcome(GameLibrary&, const std::string&, const ProgressCallback&)>;
  const struct {
    const char* command;
    Run run;
  } commands[] = {
      {"picture import",
       [](GameLibrary& library, const std::string& folder, const ProgressCallback& progress) {
         const PictureImportResult r =
             ImportPicturesFromFolder(library, folder, PictureFiles(), progress);
         return FolderOutcome{r.outcome.kind != BatchOutcome::FolderUnreadable, r.outcome.reason};
       }},
      {"ROM list import",
       [](GameLibrary& library, const std::string& folder, const ProgressCallback&) {
         const RomImportResult r = ImportRomList(library, folder);
         return FolderOutcome{r.outcome.kind != BatchOutcome::FolderUnreadable, r.outcome.reason};
       }},
      {"games from ROMs, ROM folder",
       [&](GameLibrary& library, const std::string& folder, const ProgressCallback& progress) {
         const RomGamesResult r =
             ImportGamesFromRoms(library, folder, dir.File("art"), PictureFiles(), {}, progress);
         // With two folders given, the result has to name the one that failed, spelled as the
         // caller passed it.
         EXPECT_EQ(r.failedFolder, r.outcome.Ok() ? "" : folder);
         return FolderOutcome{r.outcome.kind != BatchOutcome::FolderUnreadable, r.outcome.reason};
       }},
      {"games from ROMs, picture folder",
       [&](GameLibrary& library, const std::string& folder, const ProgressCallback& progress) {
         // The ROM folder is readable and holds plain.bin, so a game could be added. The count
         // checked below shows that none is when the pictures cannot be listed.
         const RomGamesResult r = ImportGamesFromRoms(library, dir.Path().string(), folder,
                                                      PictureFiles(), {}, progress);
         EXPECT_EQ(r.failedFolder, r.outcome.Ok() ? "" : folder);
         return FolderOutcome{r.outcome.kind != BatchOutcome::FolderUnreadable, r.outcome.reason};
       }},
      {"check against ROMs",
       [](GameLibrary& library, const std::string& folder, const ProgressCallback&) {
         const RomCheckResult r = CheckAgainstRomFolder(library, folder);
         return FolderOutcome{r.outcome.kind != BatchOutcome::FolderUnreadable, r.outcome.reason};
       }},
  };
  for (const auto& c : commands) {
    for (const std::string& folder : {missing, dir.File("plain.bin")}) {
      GameLibrary library;
      library.Games.push_back(MakeGame("Kept", 1));
      // A copy, so the comparison afterwards covers the whole game and not just the count.
      const Game before = library.Games[0];
      int progressCalls = 0;
      const FolderOutcome outcome =
          c.run(library, folder, [&](const BatchProgress&) { ++progressCalls; });
      EXPECT_FALSE(outcome.read) << c.command << " on " << folder;
      EXPECT_FALSE(outcome.error.empty()) << c.command << " on " << folder;
      ASSERT_EQ(library.Count(), 1u) << c.command << " on " << folder;
      EXPECT_EQ(library.Games[0], before) << c.command;
      EXPECT_EQ(progressCalls, 0) << c.command;
    }
  }
}

}  // namespace
}  // namespace tessellon::testing
