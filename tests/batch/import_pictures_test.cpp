// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/import_pictures.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "batch_fixtures.h"
#include "container/list_ops.h"
#include "container/names.h"
#include "picture_io/memory_budget.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

using testing::MakeGame;
using testing::PatternPicture;
using testing::PictureFiles;
using testing::TempDir;
using testing::WriteBytes;
using testing::WritePicture;

// Imports folders of pictures as new games and checks the library, the report and the progress
// that come of it. A test writes files into a TempDir, runs ImportPicturesFromFolder and compares
// the games with expected names or with ReferenceGame, which takes the same steps for a single
// file; Recorded collects the progress. MemoryBudget and WorkerCount are tested on their own,
// without an import. Two tests change state that outlives them, the CPU mask and Qt's message
// handler, and have to put it back.
struct Recorded {
  std::vector<std::uint32_t> percents;
  std::vector<std::uint32_t> dones;
  ProgressCallback Callback() {
    // The callback holds a pointer to this object, so the Recorded must stay alive and in place
    // until the import has returned.
    return [this](const BatchProgress& step) {
      percents.push_back(step.percent);
      dones.push_back(step.done);
    };
  }
};

// Gives the name as stored in the entry, after filtering, so it can differ from the file's:
// "x:y.gif" is stored as "xy".
std::string StoredName(const Game& game) { return EntryNameBytes(game.Entry()); }

// What the editor's single-picture path makes of a file: load, keep the
// top-left corner, reduce, add.
Game ReferenceGame(const std::string& path, std::string_view name) {
  PictureLoadResult load = LoadPictureFile(path);
  // An ASSERT cannot stand here, because it returns without a value and this function returns a
  // Game.
  EXPECT_EQ(load.kind, PictureLoadResult::Ok) << path;
  load.bitmap.Resize(kPictureWidth, kPictureHeight);
  const PaletteTable palette = *ReducePalette(load.bitmap);
  GameLibrary one;
  AddGame(one, name);
  EncodePicture(load.bitmap, palette, one.Games.back().Picture());
  return one.Games.front();
}

TEST(ImportPictures, AddsLargePicturesCroppedAndPassesOverSmallOnes) {
  TempDir dir;
  WritePicture(dir.File("one.png"), PatternPicture(200, 200, 1), PictureFormat::Png);
  // High enough, but 100 wide where a game's picture needs 120: one short side is enough to be
  // passed over.
  WritePicture(dir.File("two.bmp"), PatternPicture(100, 200, 2), PictureFormat::Bmp);

  GameLibrary library;
  Recorded progress;
  const PictureImportResult result =
      ImportPicturesFromFolder(library, dir.Path().string(), PictureFiles(), progress.Callback());

  ASSERT_TRUE(result.outcome.Ok());
  EXPECT_EQ(result.total, 2u);
  ASSERT_EQ(library.Count(), 1u);
  EXPECT_EQ(StoredName(library.Games[0]), "one");
  // Only "one.png" reports a step, 1 of 2. The picture that is too small reports none, so progress
  // may end below 100.
  EXPECT_EQ(progress.percents, std::vector<std::uint32_t>{50});
  EXPECT_EQ(library.Games[0], ReferenceGame(dir.File("one.png"), "one"));
  // The corner is kept, not a scaled copy: the yellow beyond x 119 never shows.
  Bitmap shown;
  DecodePicture(library.Games[0].Picture(), shown);
  EXPECT_EQ(shown.Pixel(10, 10), MakeColor(200, 40, 7));
  // Column 119 is the last of the 120 that are kept. Scaled down from 200, the picture would show
  // here what stands far to the right.
  EXPECT_EQ(shown.Pixel(119, 60), MakeColor(20, 160, 7));
  ASSERT_EQ(result.passedOver.size(), 1u);
  EXPECT_EQ(result.passedOver[0].entry, "two.bmp");
  EXPECT_EQ(result.passedOver[0].reason, PassedOverEntry::TooSmall);
}

// The limit counts the name without its extension, so the two files stand on either side of it.
TEST(ImportPictures, NameOver55CharactersAddsNothingButAdvancesProgress) {
  TempDir dir;
  const std::string name55(55, 'a');
  const std::string name56(56, 'a');
  WritePicture(dir.File(name55 + ".png"), PatternPicture(120, 112, 3), PictureFormat::Png);
  WritePicture(dir.File(name56 + ".png"), PatternPicture(120, 112, 4), PictureFormat::Png);

  GameLibrary library;
  Recorded progress;
  const PictureImportResult result =
      ImportPicturesFromFolder(library, dir.Path().string(), PictureFiles(), progress.Callback());

  ASSERT_EQ(library.Count(), 1u);
  EXPECT_EQ(StoredName(library.Games[0]), name55);
  // A name that is too long still counts as done, unlike a picture that is too small: 1 of 2, then
  // 2 of 2, although one game was added.
  EXPECT_EQ(progress.percents, (std::vector<std::uint32_t>{50, 100}));
  EXPECT_EQ(result.done, 2u);
  ASSERT_EQ(result.passedOver.size(), 1u);
  EXPECT_EQ(result.passedOver[0].entry, name56 + ".png");
  EXPECT_EQ(result.passedOver[0].reason, PassedOverEntry::NameTooLong);
}

TEST(ImportPictures, NamesComeFromTheEntryBeforeItsLastDot) {
  TempDir dir;
  WritePicture(dir.File(".png"), PatternPicture(120, 112, 5), PictureFormat::Png);
  WritePicture(dir.File("a.b.jpg"), PatternPicture(130, 120, 6), PictureFormat::Jpeg);
  WritePicture(dir.File("x:y.gif"), PatternPicture(120, 112, 7), PictureFormat::Gif);

  WritePicture(dir.File("._x.png"), PatternPicture(120, 112, 8), PictureFormat::Png);

  GameLibrary library;
  const PictureImportResult result =
      ImportPicturesFromFolder(library, dir.Path().string(), PictureFiles());

  ASSERT_EQ(library.Count(), 2u);
  EXPECT_EQ(StoredName(library.Games[0]), "ab");  // "a.b", filtered like any added name
  // The colon is filtered out of the stored name, just as the dot was in "ab".
  EXPECT_EQ(StoredName(library.Games[1]), "xy");
  // No game without a name, nor one for a hidden file (macOS's "._" copies).
  ASSERT_EQ(result.passedOver.size(), 2u);
  // The report follows the folder's order: after the shared dot, "_" (0x5F) sorts before "p"
  // (0x70).
  EXPECT_EQ(result.passedOver[0].entry, "._x.png");
  EXPECT_EQ(result.passedOver[0].reason, PassedOverEntry::HiddenFile);
  EXPECT_EQ(result.passedOver[1].entry, ".png");
  // This name starts with a dot as well, but the missing name is the reason given, not the hidden
  // file.
  EXPECT_EQ(result.passedOver[1].reason, PassedOverEntry::NoName);
}

TEST(ImportPictures, PassesOverDamagedFilesAndFoldersAndGoesOn) {
  TempDir dir;
  WritePicture(dir.File("b_good.png"), PatternPicture(120, 112, 8), PictureFormat::Png);
  WritePicture(dir.File("a_bad.jpg"), PatternPicture(120, 112, 9), PictureFormat::Jpeg);
  auto jpeg = testing::ReadBytes(dir.File("a_bad.jpg"));
  std::fill(jpeg.begin() + 2, jpeg.begin() + 64, 0);  // the start marker stays, the header goes
  WriteBytes(dir.File("a_bad.jpg"), jpeg);
  WriteBytes(dir.File("c_text.gif"), {'h', 'e', 'l', 'l', 'o'});
  std::filesystem::create_directory(dir.Path() / "shots.png");
  // A FIFO nobody writes to would block an open for ever.
  ASSERT_EQ(mkfifo(dir.File("d_pipe.png").c_str(), 0600), 0);

  GameLibrary library;
  Recorded progress;
  const PictureImportResult result =
      ImportPicturesFromFolder(library, dir.Path().string(), PictureFiles(), progress.Callback());

  // The total goes by names alone, so the folder and the FIFO count among the five; what they are
  // is found out later.
  EXPECT_EQ(result.total, 5u);
  ASSERT_EQ(library.Count(), 1u);
  EXPECT_EQ(StoredName(library.Games[0]), "b_good");
  // The good file is second in the folder's order, yet its step is 20 and not 40: the damaged file
  // before it did not count as done, which leaves 1 of 5.
  EXPECT_EQ(progress.percents, std::vector<std::uint32_t>{20});
  std::vector<std::pair<std::string, PassedOverEntry::Reason>> passedOver;
  for (const PassedOverEntry& entry : result.passedOver) {
    EXPECT_NE(entry.detail, "") << entry.entry;
    passedOver.emplace_back(entry.entry, entry.reason);
  }
  // Failures to load and entries that are no regular files stand together in the order of their
  // names, not grouped by reason.
  EXPECT_EQ(passedOver, (std::vector<std::pair<std::string, PassedOverEntry::Reason>>{
                            {"a_bad.jpg", PassedOverEntry::LoadFailed},
                            {"c_text.gif", PassedOverEntry::LoadFailed},
                            {"d_pipe.png", PassedOverEntry::NotRegularFile},
                            {"shots.png", PassedOverEntry::NotRegularFile}}));
}

TEST(ImportPictures, NamesThatAreNotUtf8AreImportedAsWindows1251) {
  // "Игра 2.png" and "Zoo\xFF.png" written in Windows-1251: the file is opened
  // by its bytes, and the name's characters are those of the code page.
  TempDir dir;
  const std::string cyrillic = "\xC8\xE3\xF0\xE0 2";
  WritePicture(dir.File(cyrillic + ".png"), PatternPicture(120, 112, 3), PictureFormat::Png);
  WritePicture(dir.File("Zoo\xFF.png"), PatternPicture(120, 112, 4), PictureFormat::Png);
  GameLibrary library;
  const PictureImportResult result =
      ImportPicturesFromFolder(library, dir.Path().string(), PictureFiles());
  // The text after the check is evaluated only when the check fails, so front() is never called on
  // an empty list.
  EXPECT_TRUE(result.passedOver.empty()) << result.passedOver.front().detail;
  ASSERT_EQ(library.Count(), 2u);
  // Cyrillic letters are written in Latin ones, as the console shows no others.
  EXPECT_EQ(library.Games[1], ReferenceGame(dir.File(cyrillic + ".png"), "Igra 2"));
  // FF is the letter "я" in Windows-1251, written "ia" in Latin. The game comes first because "Z"
  // folds to 0x7A, below the C8 that starts the Cyrillic name.
  EXPECT_EQ(library.Games[0], ReferenceGame(dir.File("Zoo\xFF.png"), "Zooia"));
}

TEST(MemoryBudget, ReservationsWaitWhileTheBudgetIsHeld) {
  MemoryBudget budget(100);
  // Declared out here so that it can be joined after the block, but started only inside it, once
  // both reservations are held.
  std::optional<std::thread> waiting;
  std::atomic<bool> reserved{false};
  {
    const MemoryBudget::Reservation first = budget.Reserve(60);
    const MemoryBudget::Reservation second = budget.Reserve(40);  // fits beside the first
    EXPECT_EQ(budget.Held(), 100u);
    // More than the whole budget: waits until nothing is held, then runs alone.
    waiting.emplace([&] {
      const MemoryBudget::Reservation huge = budget.Reserve(1000);
      reserved = true;
      // The request for 1000 is held as 100, the whole budget, so the amount held never goes past
      // the limit.
      EXPECT_EQ(budget.Held(), 100u);
    });
    // Gives the thread time to get through if the budget wrongly let it. A thread that starts late
    // cannot make the test fail, as the flag is then still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(reserved.load()) << "took memory that others held";
  }
  // The end of the block has released both reservations, which lets the thread go on. Joined
  // inside the block, it would wait for ever.
  waiting->join();
  EXPECT_TRUE(reserved.load());
  // The large reservation ended with the thread's function, so nothing is left after the join.
  EXPECT_EQ(budget.Held(), 0u);
}

// The workers follow the CPUs the process may run on (taskset, a cpuset), not
// the machine's: a process on one CPU of many works on one thread.
TEST(WorkerCount, FollowsTheCpusTheProcessMayUse) {
  cpu_set_t before;
  ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
  // The mask need not contain CPU 0, and asking for a CPU outside the permitted set can fail, so
  // the first permitted one is looked up.
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  // Both counts are taken under the narrow mask but checked only after the old one is back, so a
  // wrong count cannot leave the thread tied to one CPU.
  const unsigned onOne = WorkerCount({});
  const unsigned asked = WorkerCount(BatchOptions{3});
  ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(onOne, 1u);
  // A number that is asked for wins over the mask: three workers even on one CPU.
  EXPECT_EQ(asked, 3u);
  EXPECT_EQ(WorkerCount({}), static_cast<unsigned>(CPU_COUNT(&before)));
}

TEST(ImportPictures, LeavesExistingGamesAndTheModifiedFlagAlone) {
  TempDir dir;
  WritePicture(dir.File("B.PNG"), PatternPicture(120, 112, 10), PictureFormat::Png);
  WriteBytes(dir.File("a.txt"), {'x'});
  GameLibrary library;
  library.Games.push_back(MakeGame("Kept", 11));
  // A copy, not a reference: the imports below add to the same list, and this must still show the
  // game as it was.
  const Game before = library.Games[0];
  library.Modified = true;

  Recorded progress;
  PictureImportResult result =
      ImportPicturesFromFolder(library, dir.Path().string(), PictureFiles(), progress.Callback());
  EXPECT_EQ(result.total, 0u);
  // "B.PNG" is ignored along with the text file, because the import takes lower-case extensions
  // only. With nothing to import, no progress is reported.
  EXPECT_EQ(result.ignored, 2u);
  EXPECT_TRUE(progress.percents.empty());
  ASSERT_EQ(library.Count(), 1u);

  // The same picture twice under another name is added twice; nothing is matched.
  WritePicture(dir.File("Kept.png"), PatternPicture(120, 112, 12), PictureFormat::Png);
  ImportPicturesFromFolder(library, dir.Path().string(), PictureFiles());
  ImportPicturesFromFolder(library, dir.Path().string(), PictureFiles());
  // "Kept.png" is the only file the import takes, so two runs add two games to the one already
  // there, even though that one has the same name.
  ASSERT_EQ(library.Count(), 3u);
  EXPECT_EQ(library.Games[0], before);
  EXPECT_EQ(library.Games[1], library.Games[2]);
  EXPECT_TRUE(library.Modified);
}

// Workers finish in any order; the library, the report and the progress must
// not show it.
TEST(ImportPictures, ParallelImportEqualsSequentialByteForByte) {
  TempDir dir;
  const PictureFormat formats[] = {PictureFormat::Png, PictureFormat::Jpeg, PictureFormat::Bmp,
                                   PictureFormat::Gif};
  const char* extensions[] = {".png", ".jpg", ".bmp", ".gif"};
  for (std::uint32_t i = 0; i < 24; ++i) {
    // Sizes vary so that the work per file varies; every seventh is too small.
    const int width = i % 7 == 6 ? 100 : 120 + static_cast<int>(i % 5) * 90;
    // The numbers run down from 100 to 77 while i goes up, and "pic100" sorts before "pic77" as
    // text, so the order of the import is not the order in which the files were made.
    const std::string name = "pic" + std::to_string(100 - i) + extensions[i % 4];
    WritePicture(dir.File(name), PatternPicture(width, 112 + static_cast<int>(i) * 9, i),
                 formats[i % 4]);
  }
  // The first four bytes of a PNG signature and nothing more: it is taken for a picture by name
  // and fails to load.
  WriteBytes(dir.File("broken.png"), {0x89, 'P', 'N', 'G'});

  GameLibrary sequential;
  GameLibrary parallel;
  sequential.Games.push_back(MakeGame("first", 99));
  parallel.Games.push_back(MakeGame("first", 99));
  Recorded sequentialProgress;
  Recorded parallelProgress;
  const PictureImportResult one =
      ImportPicturesFromFolder(sequential, dir.Path().string(), PictureFiles(),
                               sequentialProgress.Callback(), BatchOptions{1});
  const PictureImportResult four = ImportPicturesFromFolder(
      parallel, dir.Path().string(), PictureFiles(), parallelProgress.Callback(), BatchOptions{4});

  // One game from before plus 24 pictures, less the three that are 100 wide (i = 6, 13 and 20),
  // makes 22. The broken file adds none.
  ASSERT_EQ(sequential.Count(), 1u + 24u - 3u);
  ASSERT_EQ(parallel.Count(), sequential.Count());
  for (std::uint32_t i = 0; i < sequential.Count(); ++i) {
    EXPECT_EQ(parallel.Games[i], sequential.Games[i]) << "game " << i;
  }
  EXPECT_EQ(parallelProgress.dones, sequentialProgress.dones);
  EXPECT_EQ(parallelProgress.percents, sequentialProgress.percents);
  // Must hold before the loop, which uses the same index in both lists.
  ASSERT_EQ(four.passedOver.size(), one.passedOver.size());
  for (std::size_t i = 0; i < one.passedOver.size(); ++i) {
    EXPECT_EQ(four.passedOver[i].entry, one.passedOver[i].entry);
  }
}

// Qt takes a plain function pointer as its handler, which cannot carry an object along, so the
// messages go to a global that the test clears before use.
std::vector<std::string> loggedByTest;
void LogForTest(QtMsgType, const QMessageLogContext&, const QString& text) {
  loggedByTest.push_back(text.toStdString());
}

// The loaders borrow Qt's process-wide message handler to catch decoder
// warnings; loads on several threads at once must still give it back.
TEST(ImportPictures, ParallelLoadsGiveBackTheMessageHandler) {
  TempDir dir;
  WritePicture(dir.File("good.jpg"), PatternPicture(640, 480, 1), PictureFormat::Jpeg);
  auto truncated = testing::ReadBytes(dir.File("good.jpg"));
  truncated.resize(truncated.size() * 2 / 3);  // decodes, but with a warning
  for (int i = 0; i < 40; ++i) {
    WriteBytes(dir.File("cut" + std::to_string(i) + ".jpg"), truncated);
    WritePicture(dir.File("ok" + std::to_string(i) + ".jpg"), PatternPicture(300, 200, i),
                 PictureFormat::Jpeg);
  }
  loggedByTest.clear();
  // Installing a handler returns the one it replaces. The first call keeps the handler to restore
  // at the end; the second, after the import, shows which one the import left in place.
  const QtMessageHandler before = qInstallMessageHandler(&LogForTest);
  GameLibrary library;
  const PictureImportResult result =
      ImportPicturesFromFolder(library, dir.Path().string(), PictureFiles(), {}, BatchOptions{4});
  const QtMessageHandler after = qInstallMessageHandler(&LogForTest);
  // Must reach LogForTest and be the only line there: warnings about the cut files may not leak
  // out of the loaders.
  qWarning("after the import");
  // Put back before the checks, as the handler serves the whole process and would go on recording
  // in later tests.
  qInstallMessageHandler(before);

  EXPECT_EQ(after, &LogForTest);
  EXPECT_EQ(loggedByTest, std::vector<std::string>{"after the import"});
  EXPECT_EQ(library.Count(), 41u);  // good.jpg and the ok files
  // A file whose decoder gives a warning is passed over even if a picture came out of it, so all
  // 40 cut files are listed here.
  EXPECT_EQ(result.passedOver.size(), 40u);
}

TEST(ImportPictures, TenThousandEntriesThatAreNotPicturesAddNothing) {
  TempDir dir;
  for (int i = 0; i < 10000; ++i) {
    // Half are named like pictures and must be opened to find out.
    const std::string number = std::to_string(i);
    const std::string name = "n" + number + (i % 2 == 0 ? ".png" : ".txt");
    WriteBytes(dir.File(name), {'n', 'o', 't'});
  }
  GameLibrary library;
  Recorded progress;
  const PictureImportResult result =
      ImportPicturesFromFolder(library, dir.Path().string(), PictureFiles(), progress.Callback());
  EXPECT_EQ(result.total, 5000u);
  EXPECT_EQ(result.ignored, 5000u);
  EXPECT_EQ(result.passedOver.size(), 5000u);
  EXPECT_EQ(library.Count(), 0u);
  // A file that fails to load reports no step, so 5000 attempts leave the progress empty.
  EXPECT_TRUE(progress.percents.empty());
}

TEST(ImportPictures, StopsWhereTheListIsFullAndNamesUpperCaseExtensions) {
  TempDir dir;
  for (const char* name : {"a.png", "b.png", "c.png"}) {
    WritePicture(dir.File(name), PatternPicture(120, 112, 3), PictureFormat::Png);
  }
  WritePicture(dir.File("UPPER.PNG"), PatternPicture(120, 112, 4), PictureFormat::Png);
  GameLibrary library;
  BatchOptions options(1);
  // Room for two more games: "a.png" and "b.png" fill it, and "c.png" is the one left over.
  options.room = 2;
  const PictureImportResult result =
      ImportPicturesFromFolder(library, dir.Path().string(), PictureFiles(), {}, options);
  EXPECT_EQ(library.Count(), 2u);
  EXPECT_EQ(result.added, 2u);
  // A picture that finds no room is counted here and not listed in passedOver, which stays empty.
  EXPECT_EQ(result.overLimit, 1u);
  // The exact rule does not take this extension, so the file is reported by name instead of being
  // imported.
  EXPECT_EQ(result.upperCaseExtension, std::vector<std::string>{"UPPER.PNG"});
  EXPECT_TRUE(result.passedOver.empty());
}

}  // namespace
}  // namespace tessellon
