// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/import_roms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "container/names.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// Reads the stored names back in list order and keeps repeats, so one vector comparison checks
// which games were added, their order and their duplicates.
std::vector<std::string> Names(const GameLibrary& library) {
  std::vector<std::string> names;
  for (const Game& game : library.Games) names.push_back(EntryNameBytes(game.Entry()));
  return names;
}

TEST(ImportRoms, TakesLowerCaseRomExtensionsInListingOrder) {
  TempDir dir;
  // The files are empty because the import goes by file name alone. They are created out of order
  // so that the expected result shows the listing order.
  for (const char* name :
       {"alpha.bin", "Beta.BIN", "notes.txt", "a.b.gen", "game.bin", "game.gen"}) {
    WriteBytes(dir.File(name), {});
  }
  // These two sit on either side of the length limit: 56 characters without the extension is
  // refused, 55 is still taken.
  WriteBytes(dir.File(std::string(56, 'x') + ".bin"), {});
  WriteBytes(dir.File(std::string(55, 'y') + ".bin"), {});
  std::filesystem::create_directory(dir.Path() / "folder.gen");  // no ROM: passed over

  GameLibrary library;
  // Set before the import so that the check at the end shows a successful import does not clear
  // it.
  library.Modified = true;
  const RomImportResult result = ImportRomList(library, dir.Path().string());

  ASSERT_TRUE(result.outcome.Ok());
  // "a.b.gen" loses its inner dot and becomes "ab". game.bin and game.gen give two games of the
  // same name, since the import does not merge them.
  EXPECT_EQ(Names(library),
            (std::vector<std::string>{"ab", "alpha", "game", "game", std::string(55, 'y')}));
  EXPECT_EQ(result.added, 5u);
  ASSERT_EQ(result.notRoms.size(), 1u);
  EXPECT_EQ(result.notRoms[0].entry, "folder.gen");
  // The two are Beta.BIN and notes.txt. The folder and the overlong name are reported in their own
  // lists and not counted here.
  EXPECT_EQ(result.ignored, 2u);
  EXPECT_EQ(result.nameTooLong, std::vector<std::string>{std::string(56, 'x') + ".bin"});
  EXPECT_TRUE(library.Modified);
  // A ROM game has the blank picture: signature, then zeros.
  Game blank;
  BlankPictureBlock(blank.Picture());
  EXPECT_TRUE(std::equal(blank.Picture().begin(), blank.Picture().end(),
                         library.Games[1].Picture().begin()));
}

TEST(ImportRoms, ImportingTwiceAddsEverythingTwice) {
  TempDir dir;
  WriteBytes(dir.File("one.bin"), {});
  WriteBytes(dir.File("two.gen"), {});
  GameLibrary library;
  ImportRomList(library, dir.Path().string());
  ImportRomList(library, dir.Path().string());
  // The second run appends after the first and does not look for names already in the list.
  EXPECT_EQ(Names(library), (std::vector<std::string>{"one", "two", "one", "two"}));
}

TEST(ImportRoms, StopsWhereTheListIsFullAndNamesUpperCaseExtensions) {
  TempDir dir;
  for (const char* name : {"a.bin", "b.gen", "c.bin", "d.bin", "E.BIN", "f.Gen", "g.txt"}) {
    WriteBytes(dir.File(name), {});
  }
  GameLibrary library;
  const RomImportResult result = ImportRomList(library, dir.Path().string(), 2);
  EXPECT_EQ(Names(library), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(result.added, 2u);
  // Four files have a lower-case ROM extension and the limit is 2, so c.bin and d.bin are left
  // over.
  EXPECT_EQ(result.overLimit, 2u);
  EXPECT_EQ(result.upperCaseExtension, (std::vector<std::string>{"E.BIN", "f.Gen"}));
  // E.BIN and f.Gen count here as well as being named above; g.txt is the third.
  EXPECT_EQ(result.ignored, 3u);
  EXPECT_EQ(library.Games.capacity(), 2u) << "room for what is added, made once";
}

}  // namespace
}  // namespace tessellon
