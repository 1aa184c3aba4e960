// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures moved into a temporary file: the games read and save as before,
// hold no picture in memory, and leave no file behind.
#include "container/spilled_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "container/list_ops.h"
#include "container/mdb_file.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

using testing::TempDir;
using testing::TemporaryFolderSetting;

// Games with pictures of their own, each painted differently.
GameLibrary PaintedLibrary(std::size_t count) {
  GameLibrary library;
  for (std::size_t i = 0; i < count; ++i) {
    AddGame(library, "Game " + std::to_string(i));
    const PictureBytes picture = library.Games[i].Picture();
    for (std::size_t b = 8; b < kPictureDataLength; ++b) {
      picture[b] = static_cast<std::uint8_t>(b * 3 + i * 11);
    }
  }
  return library;
}

// Entry and picture alike; bytes 0-3 of a picture block mean nothing in memory.
bool SameGame(const Game& a, const Game& b) {
  const ConstPictureBytes mine = a.Picture();
  const ConstPictureBytes theirs = b.Picture();
  return std::equal(a.Entry().begin(), a.Entry().end(), b.Entry().begin()) &&
         std::equal(mine.begin() + 4, mine.end(), theirs.begin() + 4);
}

std::size_t HeldBytes(const GameLibrary& library) {
  std::size_t bytes = 0;
  for (const Game& game : library.Games) bytes += game.HeldBytes();
  return bytes;
}

TEST(SpilledPictures, GamesKeepTheirPicturesOutOfMemoryAndLeaveNoFile) {
  TempDir folder;
  const TemporaryFolderSetting temporary(folder.Path().string());
  // More games than one write takes, some looked at after an open.
  GameLibrary library = PaintedLibrary(37);
  const std::vector<std::uint8_t> saved = SerializeMdb(library);
  GameLibrary opened;
  ASSERT_TRUE(ParseMdb(saved, opened).Ok());
  std::as_const(opened.Games[2]).Picture();
  library.Games.push_back(opened.Games[2]);
  library.Games.push_back(opened.Games[3]);
  const GameLibrary before = library;
  ASSERT_GT(HeldBytes(library), 0u);

  ASSERT_TRUE(SpillPictures(library.Games).Ok());
  EXPECT_EQ(HeldBytes(library), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << "the file has no name";
  EXPECT_EQ(SerializeMdb(library), SerializeMdb(before));
  for (std::size_t i = 0; i < before.Games.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(SameGame(library.Games[i], before.Games[i]));
  }
  // A spilled game changed in place holds its own picture again.
  library.Games[0].Picture()[8] ^= 1;
  EXPECT_EQ(library.Games[0].HeldBytes(), kPictureBlockSize);
  EXPECT_FALSE(SameGame(library.Games[0], before.Games[0]));
}

TEST(SpilledPictures, AFolderThatTakesNoFileLeavesTheGamesAsTheyWere) {
  TempDir folder;
  const TemporaryFolderSetting temporary((folder.Path() / "missing").string());
  GameLibrary library = PaintedLibrary(3);
  const GameLibrary before = library;
  const SpillOutcome spilled = SpillPictures(library.Games);
  EXPECT_FALSE(spilled.Ok());
  EXPECT_NE(spilled.reason.find("missing"), std::string::npos) << spilled.reason;
  EXPECT_EQ(HeldBytes(library), HeldBytes(before));
  EXPECT_EQ(SerializeMdb(library), SerializeMdb(before));
}

}  // namespace
}  // namespace tessellon
