// SPDX-License-Identifier: GPL-3.0-or-later
// The lists that saves replace, kept in the user's data folder within bounds.
#include "container/save_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "container/mdb_file.h"
#include "support/sample_library.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

using testing::ReadBytes;
using testing::SampleLibrary;
using testing::TempDir;
using Bytes = std::vector<unsigned char>;

// Saves a list of `games` games over path, keeping what it replaces.
Bytes SaveList(const std::string& path, std::size_t games, const std::string& history) {
  MdbSaveOptions options;
  options.historyFolder = history;
  const MdbWriteOutcome written = WriteMdbFile(SampleLibrary(games), path, options);
  EXPECT_TRUE(written.Ok()) << written.reason;
  EXPECT_TRUE(written.historyNotKept.empty()) << written.historyNotKept;
  return ReadBytes(path);
}

TEST(SaveHistory, EverySaveKeepsTheListItReplacesNewestFirstUpToTheCount) {
  TempDir dir;
  const std::string history = dir.File("history");
  const std::string list = dir.File("card/MDB.DAT");
  std::filesystem::create_directory(dir.File("card"));
  std::vector<Bytes> saved;
  for (std::size_t games = 0; games < kHistoryCopies + 3; ++games) {
    saved.push_back(SaveList(list, games, history));
  }
  const std::vector<HistoryEntry> kept = ListHistory(history, list);
  ASSERT_EQ(kept.size(), kHistoryCopies);
  // The last save replaced the one before it, and so on back.
  for (std::size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(ReadBytes(kept[i].path), saved[saved.size() - 2 - i]) << i;
    EXPECT_EQ(HistoryListPath(kept[i].path), list);
  }
  // Another list of the same name keeps a history of its own.
  const std::string other = dir.File("MDB.DAT");
  EXPECT_TRUE(ListHistory(history, other).empty());
  SaveList(other, 1, history);
  SaveList(other, 2, history);
  EXPECT_EQ(ListHistory(history, other).size(), 1u);
  EXPECT_EQ(ListHistory(history, list).size(), kHistoryCopies);
}

TEST(SaveHistory, TheBytesBoundDropsTheOldestAndKeepsNoListLargerThanIt) {
  TempDir dir;
  const std::string history = dir.File("history");
  const std::string list = dir.File("MDB.DAT");
  const HistoryBounds bounds{kHistoryCopies, MdbFileSize(2) * 3};
  for (std::size_t i = 0; i < 5; ++i) {
    testing::WriteBytes(list, SerializeMdb(SampleLibrary(2, static_cast<std::uint8_t>(i))));
    ASSERT_TRUE(KeepInHistory(history, list, bounds).Ok());
  }
  std::vector<HistoryEntry> kept = ListHistory(history, list);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(ReadBytes(kept[0].path), ReadBytes(list));

  // Too large for the bound: not kept, and the others stay.
  testing::WriteBytes(list, SerializeMdb(SampleLibrary(8)));
  EXPECT_TRUE(KeepInHistory(history, list, bounds).Ok());
  EXPECT_EQ(ListHistory(history, list).size(), 3u);
  // Nothing at the path: nothing to keep.
  EXPECT_TRUE(KeepInHistory(history, dir.File("none.dat"), bounds).Ok());
  EXPECT_TRUE(ListHistory(history, dir.File("none.dat")).empty());
}

TEST(SaveHistory, AHistoryThatCannotBeMadeLetsTheSaveGoOnAndSaysWhy) {
  TempDir dir;
  const std::string list = dir.File("MDB.DAT");
  testing::WriteBytes(list, SerializeMdb(SampleLibrary(1)));
  // A file where the history's folder would be.
  testing::WriteBytes(dir.File("history"), {1, 2, 3});
  MdbSaveOptions options;
  options.historyFolder = dir.File("history");
  const MdbWriteOutcome written = WriteMdbFile(SampleLibrary(2), list, options);
  EXPECT_TRUE(written.Ok());
  EXPECT_NE(written.historyNotKept.find(dir.File("history")), std::string::npos)
      << written.historyNotKept;
  const std::vector<std::uint8_t> two = SerializeMdb(SampleLibrary(2));
  EXPECT_EQ(ReadBytes(list), Bytes(two.begin(), two.end()));
}

}  // namespace
}  // namespace tessellon
