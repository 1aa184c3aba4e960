// SPDX-License-Identifier: GPL-3.0-or-later
// An error inside a batch command ends it as Stopped with the error's reason:
// nothing is thrown at the caller, and what was made before it stays.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "batch/html_export.h"
#include "batch/import_pictures.h"
#include "batch/rom_games.h"
#include "batch_fixtures.h"
#include "support/temp_dir.h"

namespace tessellon::testing {
namespace {

TEST(StoppedCommands, AnErrorPartWayIsAnOutcomeAndKeepsWhatWasMade) {
  TempDir dir;
  for (const char* name : {"a", "b", "c"}) {
    WritePicture(dir.File(std::string(name) + ".png"), PatternPicture(120, 112, 1),
                 PictureFormat::Png);
    WriteBytes(dir.File(std::string(name) + ".bin"), {});
  }
  const std::string folder = dir.Path().string();
  // The caller's own callback fails once the first item is done.
  const ProgressCallback failing = [](const BatchProgress&) {
    throw std::runtime_error("the window went away");
  };
  const struct {
    const char* command;
    std::function<BatchOutcome(GameLibrary&)> run;
    std::uint32_t kept;
  } commands[] = {
      {"picture import",
       [&](GameLibrary& library) {
         return ImportPicturesFromFolder(library, folder, PictureFiles(), failing, BatchOptions{1})
             .outcome;
       },
       1},
      {"games from ROMs",
       [&](GameLibrary& library) {
         return ImportGamesFromRoms(library, folder, folder, PictureFiles(), {}, failing,
                                    BatchOptions{2})
             .outcome;
       },
       1},
      {"HTML export",
       [&](GameLibrary& library) {
         library.Games.push_back(MakeGame("One", 1));
         library.Games.push_back(MakeGame("Two", 2));
         return ExportHtmlCatalogue(library, dir.File("page.html"), failing, BatchOptions{1})
             .outcome;
       },
       2},
  };
  for (const auto& c : commands) {
    GameLibrary library;
    BatchOutcome outcome;
    EXPECT_NO_THROW(outcome = c.run(library)) << c.command;
    EXPECT_EQ(outcome.kind, BatchOutcome::Stopped) << c.command;
    EXPECT_EQ(outcome.reason, "the window went away") << c.command;
    EXPECT_EQ(library.Count(), c.kept) << c.command;
  }
}

}  // namespace
}  // namespace tessellon::testing
