// SPDX-License-Identifier: GPL-3.0-or-later
// The document's commands: what they do to the list, the current row and
// Modified, and the change records the window's list applies.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "document_fixture.h"

namespace tessellon::testing {
namespace {

using editor::ListChange;
using editor::Outcome;
using editor::Status;

// Each row of the table opens the same three games, selects a row, runs one command and compares
// everything it left behind: the names, the current row, the selection, the change records and
// Modified.
TEST_F(DocumentTest, ListCommandsReportTheRowsTheyChanged) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing; the document
    // reaches them as their argument.
    Outcome (*run)(editor::EditorDocument&);
    int current;
    Names after;
    int currentAfter;
    // A record gives the first and last row it covers, both included, so deleting all three games
    // is Removed 0 to 2. Moved adds the row the game ends up at: moving row 2 to the top is 2, 2,
    // 0.
    std::vector<ListChange> changes;
  };
  // Rename passes "Z.z" and expects "Zz", so the row also covers the filter that drops the dot
  // from a typed name.
  const Case cases[] = {
      {"Add",
       [](auto& d) { return d.Add(); },
       1,
       {"A", "B", "C", "NewGame"},
       3,
       {{ListChange::Inserted, 3, 3}}},
      {"Insert",
       [](auto& d) { return d.Insert(); },
       1,
       {"A", "NewGame", "B", "C"},
       1,
       {{ListChange::Inserted, 1, 1}}},
      {"InsertWithoutCurrent",
       [](auto& d) { return d.Insert(); },
       -1,
       {"A", "B", "C", "NewGame"},
       0,
       {{ListChange::Inserted, 3, 3}}},
      {"Delete",
       [](auto& d) { return d.Delete(); },
       1,
       {"A", "C"},
       1,
       {{ListChange::Removed, 1, 1}}},
      {"DeleteLast",
       [](auto& d) { return d.Delete(); },
       2,
       {"A", "B"},
       1,
       {{ListChange::Removed, 2, 2}}},
      {"DeleteAll",
       [](auto& d) { return d.DeleteAll(); },
       1,
       {},
       -1,
       {{ListChange::Removed, 0, 2}}},
      {"MoveTop",
       [](auto& d) { return d.MoveTop(); },
       2,
       {"C", "A", "B"},
       0,
       {{ListChange::Moved, 2, 2, 0}}},
      {"MoveBottom",
       [](auto& d) { return d.MoveBottom(); },
       0,
       {"B", "C", "A"},
       2,
       {{ListChange::Moved, 0, 0, 2}}},
      {"Rename",
       [](auto& d) { return d.Rename("Z.z"); },
       1,
       {"A", "Zz", "C"},
       1,
       {{ListChange::Changed, 1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening afresh for each case gives it an unmodified document, so the Modified check at the
    // end of the loop speaks for this command alone.
    OpenNames({"A", "B", "C"});
    doc.Select(c.current);
    const Outcome outcome = c.run(doc);
    EXPECT_EQ(outcome.status, Status::Done);
    EXPECT_EQ(NamesNow(), c.after);
    EXPECT_EQ(doc.Current(), c.currentAfter);
    // The selection has to follow the current row: one selected row when there is a current game,
    // none when it is -1.
    EXPECT_EQ(doc.Selected().rows.size(), c.currentAfter < 0 ? 0u : 1u);
    EXPECT_EQ(outcome.changes, c.changes);
    EXPECT_TRUE(doc.Modified());
  }
}

TEST_F(DocumentTest, ANameWithNothingTheConsoleCanShowIsStoredAsThePlaceholder) {
  // An empty name would leave the entry as bare as the end of the list.
  OpenNames({"Sonic"});
  doc.Select(0);
  // The commands capture the fixture, so they need std::function and not a bare pointer. They run
  // in turn on the same document, each on whatever game the one before left current.
  const struct {
    const char* what;
    std::function<editor::Outcome()> run;
  } commands[] = {
      {"rename", [&] { return doc.Rename("\xe2\x98\x85"); }},  // a star
      {"apply", [&] { return doc.Apply("", doc.TakePicture(0)); }},
      {"add", [&] { return doc.Add("***"); }},
      {"insert", [&] { return doc.Insert("..."); }},
  };
  for (const auto& command : commands) {
    const editor::Outcome done = command.run();
    ASSERT_TRUE(done.Ok()) << command.what;
    // The command still succeeds. The replaced name is reported as a warning beside the Ok status,
    // so a caller has to ask for it separately.
    EXPECT_TRUE(done.Has(editor::Warning::PlaceholderName)) << command.what;
    EXPECT_EQ(doc.Name(doc.Current()), "NewGame") << command.what;
  }
  // The warning belongs to a single outcome: a usable name given straight after four placeholders
  // must not carry it.
  EXPECT_FALSE(doc.Rename("Sonic 2").Has(editor::Warning::PlaceholderName));
}

// NotRun has to mean that nothing happened at all, so after every refused command the test looks
// at the names, Modified and the undo history together.
TEST_F(DocumentTest, CommandsThatNeedACurrentGameDoNothingWithoutOne) {
  OpenNames({"B", "A"});
  doc.Select(-1);
  // The braced list compiles as long as these members share one signature and have no overloads.
  // Rename takes an argument, so it is called on its own below.
  for (auto run : {&editor::EditorDocument::Delete, &editor::EditorDocument::MoveUp,
                   &editor::EditorDocument::MoveDown, &editor::EditorDocument::MoveTop,
                   &editor::EditorDocument::MoveBottom}) {
    EXPECT_EQ((doc.*run)().status, Status::NotRun);
  }
  EXPECT_EQ(doc.Rename("X").status, Status::NotRun);
  doc.Select(0);
  EXPECT_EQ(doc.MoveUp().status, Status::NotRun) << "the first game cannot go up";
  doc.Select(1);
  EXPECT_EQ(doc.MoveDown().status, Status::NotRun) << "the last game cannot go down";
  EXPECT_EQ(NamesNow(), (Names{"B", "A"}));
  EXPECT_FALSE(doc.Modified());
  // A refused command must not leave an empty step behind, or the user's next Undo would appear to
  // do nothing.
  EXPECT_FALSE(doc.CanUndo());
}

TEST_F(DocumentTest, SortLeavesNothingCurrentAndChangesOnlyAnUnsortedList) {
  // These names tell orderings apart. Plain byte order would give Alpha, _x, beta, since A is
  // 0x41, _ is 0x5F and b is 0x62; folding to upper case would put _x last. The expected order has
  // _x first.
  OpenNames({"beta", "Alpha", "_x"});
  doc.Select(1);
  const Outcome sorted = doc.Sort();
  EXPECT_EQ(sorted.status, Status::Done);
  EXPECT_EQ(NamesNow(), (Names{"_x", "Alpha", "beta"}));
  // A sort is told as one Reset without rows, not as a series of moves, so the window's list has
  // to read every row again.
  EXPECT_EQ(sorted.changes, std::vector<ListChange>{{ListChange::Reset}});
  EXPECT_EQ(doc.Current(), -1);
  EXPECT_TRUE(doc.Modified());

  // A list already in order is left as it is, its current game included.
  doc.Select(0);
  // NotRun here is what keeps the current game: a sort that does run leaves the current row at -1,
  // as checked above.
  EXPECT_EQ(doc.Sort().status, Status::NotRun);
  EXPECT_EQ(doc.Current(), 0);
}

TEST_F(DocumentTest, OpenStartsUnmodifiedWhateverCameBefore) {
  OpenNames({"A"});
  doc.Add();
  ASSERT_TRUE(doc.Modified());
  // Written under a second name, so the file that is open stays untouched and FilePath can be seen
  // to change.
  const std::string other = WriteFile({"X", "Y"}, "OTHER.DAT");
  EXPECT_TRUE(doc.Open(other).Ok());
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(doc.Current(), 0);
  EXPECT_EQ(doc.FilePath(), other);

  const std::string junk = dir.File("junk.dat");
  WriteBytes(junk, std::vector<unsigned char>(100, 0x5A));
  struct Case {
    std::string path;
    Status status;
  };
  // A failed open does not fall back to the earlier list. It leaves an empty, unmodified document
  // without a path or a current game, whether the file was unreadable or just not a list.
  for (const Case& c :
       {Case{junk, Status::InvalidFile}, Case{dir.File("missing.dat"), Status::ReadError}}) {
    SCOPED_TRACE(c.path);
    // Gives the document a game and an unsaved change to lose. Without it the second case would
    // start from the empty document the first one left, and its checks would pass by themselves.
    doc.Add();
    EXPECT_EQ(doc.Open(c.path).status, c.status);
    EXPECT_EQ(doc.Count(), 0u);
    EXPECT_TRUE(doc.FilePath().empty());
    EXPECT_EQ(doc.Current(), -1);
    EXPECT_FALSE(doc.Modified());
  }
}

TEST_F(DocumentTest, OpenFromBytesReadsAsTheFileAndRefusesTheSame) {
  const std::string path = WriteFile({"X", "Y"});
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  // Makes the document modified first, so that the unmodified state after the open is the work of
  // the open.
  doc.Add();
  ASSERT_TRUE(doc.Open("MDB.DAT", bytes).Ok());
  EXPECT_EQ(NamesNow(), (Names{"X", "Y"}));
  // The name passed with the bytes becomes the path exactly as given, although the file itself
  // lies in the temporary directory.
  EXPECT_EQ(doc.FilePath(), "MDB.DAT");
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(doc.Current(), 0);
  // Reading and writing back must give the same bytes, which covers the pictures and entries as
  // well as the names compared above.
  EXPECT_EQ(SerializeMdb(doc.Library()), bytes);

  // One byte short at the very end: the header, the names and nearly all the picture data are
  // still whole, and the list must be refused all the same.
  std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 1);
  doc.Add();
  EXPECT_EQ(doc.Open("MDB.DAT", cut).status, Status::InvalidFile);
  EXPECT_EQ(doc.Count(), 0u);
  EXPECT_TRUE(doc.FilePath().empty());
  EXPECT_EQ(doc.Current(), -1);
  EXPECT_FALSE(doc.Modified());
}

// Opening from a host has two steps. OpenFromHost shows the list at once and leaves a check
// pending; FinishHostOpen or FailHostOpen then settles it. The test takes all three endings, then
// saves such a list and tries a start that is too short.
TEST_F(DocumentTest, AListTheHostReadsInPiecesShowsAtOnceAndClosesWhenItsCheckFails) {
  const std::vector<std::uint8_t> bytes = ReadBytes(WriteFile({"X", "Y", "Z"}));
  // Stands for the host's file: copies up to size bytes from offset and returns how many it gave,
  // fewer near the end. The subtraction is unsigned, so offset must not lie past the end of the
  // bytes.
  const ListFileReader reader = [&bytes](std::uint8_t* into, std::size_t size, std::uint64_t offset,
                                         std::string&) -> long long {
    const std::size_t got = std::min<std::uint64_t>(size, bytes.size() - offset);
    std::copy_n(bytes.begin() + static_cast<long>(offset), got, into);
    return static_cast<long long>(got);
  };
  // The picture blocks start after 256 bytes and one 64-byte entry more than there are games: for
  // three games 256 + 64 * 4 = 512.
  const std::size_t firstBlock = 256 + 64 * 4;
  // One element for each picture; the check fills them in, and FinishHostOpen is handed the same
  // facts afterwards.
  std::vector<StoredBlockFacts> facts(3);
  ASSERT_EQ(CheckPictureBlocks(std::span(bytes).subspan(firstBlock), facts), 0u);

  // Opened, then refused by the check or by a read that failed: the list goes
  // as an open that refused it would leave it.
  const std::pair<std::function<Outcome()>, Status> endings[] = {
      {[&] { return doc.FinishHostOpen(facts, 0); }, Status::Done},
      {[&] { return doc.FinishHostOpen(facts, 1); }, Status::InvalidFile},
      {[&] { return doc.FailHostOpen("the browser refused"); }, Status::ReadError},
  };
  // The first two endings pass identical facts and differ in the number alone, 0 or 1, so it is
  // this number that decides between keeping the list and closing it.
  for (const auto& [finish, status] : endings) {
    doc.Add();
    // The bytes at hand, the size of the whole file and the reader are separate arguments, because
    // a host may hold just the start of the file. Here the start happens to be all of it.
    ASSERT_TRUE(doc.OpenFromHost("MDB.DAT", bytes, bytes.size(), reader).Ok());
    EXPECT_EQ(NamesNow(), (Names{"X", "Y", "Z"}));
    EXPECT_TRUE(doc.HostCheckPending());
    const Outcome finished = finish();
    EXPECT_EQ(finished.status, status) << finished.reason;
    EXPECT_FALSE(doc.HostCheckPending());
    EXPECT_FALSE(doc.Modified());
    if (status == Status::Done) {
      EXPECT_EQ(doc.FilePath(), "MDB.DAT");
      // The accepted list stays open; the checks below describe a list that was closed.
      continue;
    }
    EXPECT_EQ(doc.Count(), 0u);
    EXPECT_TRUE(doc.FilePath().empty());
    EXPECT_EQ(doc.Current(), -1);
    EXPECT_FALSE(finished.reason.empty());
  }
  // The last ending closed the list, so no check is pending any more and a late result must not be
  // taken for a verdict on what is open now.
  EXPECT_NE(doc.FinishHostOpen(facts, 1).status, Status::InvalidFile)
      << "a check that comes after its list has gone changes nothing";

  // Saved by the host: the unchanged pictures as ranges of its file.
  ASSERT_TRUE(doc.OpenFromHost("MDB.DAT", bytes, bytes.size(), reader).Ok());
  ASSERT_TRUE(doc.FinishHostOpen(facts, 0).Ok());
  // Swaps the first two games. The list now differs from the file in order, but no picture has
  // changed, so each can still be copied from where it lies.
  doc.MoveDown();
  std::vector<std::uint8_t> saved;
  std::uint64_t copied = 0;
  // The first function takes bytes the document supplies, the second a range of the opened file to
  // copy. Both append to the same buffer, so the result is right only if the calls come in the
  // order of the new file.
  ASSERT_TRUE(doc.StoredForm(
                     [&](std::span<const std::uint8_t> piece) {
                       saved.insert(saved.end(), piece.begin(), piece.end());
                       return true;
                     },
                     [&](std::uint64_t offset, std::uint64_t length) {
                       saved.insert(saved.end(), bytes.begin() + static_cast<long>(offset),
                                    bytes.begin() + static_cast<long>(offset + length));
                       copied += length;
                       return true;
                     })
                  .Ok());
  EXPECT_EQ(saved, SerializeMdb(doc.Library()));
  // Three whole blocks came through the range function, so no picture had to be handed over as
  // bytes.
  EXPECT_EQ(copied, 3 * kPictureBlockSize);

  // 200 bytes do not reach the 512 at which this list's picture blocks begin, so the entries are
  // incomplete and the open is refused at once, without a pending check.
  std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + 200);
  EXPECT_EQ(doc.OpenFromHost("MDB.DAT", cut, bytes.size(), reader).status, Status::InvalidFile);
  EXPECT_FALSE(doc.HostCheckPending());
}

// After such a save, offsets into the old file are worthless. The test deletes and moves games,
// saves over the file, undoes both steps and saves again, comparing pictures with copies taken
// before the first save.
TEST_F(DocumentTest, AHostsSaveOverItsOwnFileLeavesEveryPictureReadableAfterwards) {
  // The host's file, replaced whole by a save: what was there before is gone.
  std::vector<std::uint8_t> file = ReadBytes(WriteFile({"A", "B", "C", "D"}));
  const std::vector<std::uint8_t> opened = file;
  // Captures the file by reference, so once a save has replaced it the same reader gives the new
  // contents, as a real file would.
  const ListFileReader reader = [&file](std::uint8_t* into, std::size_t size, std::uint64_t offset,
                                        std::string&) -> long long {
    const std::size_t got = std::min<std::uint64_t>(size, file.size() - offset);
    std::copy_n(file.begin() + static_cast<long>(offset), got, into);
    return static_cast<long long>(got);
  };
  const auto pictureOf = [this](int row) {
    Bitmap picture;
    EXPECT_TRUE(doc.ReadPicture(row, picture).Ok());
    return picture;
  };
  // The order matters. KeepPicturesOutsideList comes first, while the old file can still be read,
  // for pictures that the new one will lack. SavedByHostInto comes last, once the new file is in
  // place for the reader.
  const auto saveInPlace = [&]() {
    ASSERT_TRUE(doc.KeepPicturesOutsideList().Ok());
    // Collected aside and not written into the file directly, because the range function below
    // still copies from the old contents.
    std::vector<std::uint8_t> written;
    ASSERT_TRUE(doc.StoredForm(
                       [&](std::span<const std::uint8_t> piece) {
                         written.insert(written.end(), piece.begin(), piece.end());
                         return true;
                       },
                       [&](std::uint64_t offset, std::uint64_t length) {
                         written.insert(written.end(), file.begin() + static_cast<long>(offset),
                                        file.begin() + static_cast<long>(offset + length));
                         return true;
                       })
                    .Ok());
    file = std::move(written);
    doc.SavedByHostInto("MDB.DAT", reader);
  };

  ASSERT_TRUE(doc.OpenFromHost("MDB.DAT", file, file.size(), reader).Ok());
  std::vector<StoredBlockFacts> facts(4);
  ASSERT_EQ(CheckPictureBlocks(std::span(file).subspan(256 + 64 * 5), facts), 0u);
  ASSERT_TRUE(doc.FinishHostOpen(facts, 0).Ok());
  // Taken before anything is deleted or saved, as the measure for the reads after the file has
  // been replaced.
  const Bitmap b = pictureOf(1);
  const Bitmap d = pictureOf(3);
  doc.Select(1);
  doc.Delete();  // the history alone keeps B
  doc.Select(0);
  doc.MoveBottom();
  // An ASSERT inside the lambda leaves the lambda but not the test; this wrapper stops the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(saveInPlace());
  EXPECT_NE(file, opened);
  EXPECT_EQ(file, SerializeMdb(doc.Library()));
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(NamesNow(), (Names{"C", "D", "A"}));
  // D was the fourth picture in the old file and is the second in the new one, so a read at its
  // old place would not give this picture.
  EXPECT_TRUE(pictureOf(1) == d) << "read from the new file";

  // The two calls take back the move and then the delete, in that order: C, D, A becomes A, C, D
  // and then A, B, C, D.
  doc.Undo();
  doc.Undo();
  EXPECT_EQ(NamesNow(), (Names{"A", "B", "C", "D"}));
  EXPECT_TRUE(pictureOf(1) == b) << "the deleted game's picture outlived its file";
  EXPECT_TRUE(pictureOf(3) == d);
  // This save has to put B back, which the file being replaced does not contain.
  ASSERT_NO_FATAL_FAILURE(saveInPlace());
  EXPECT_EQ(file, opened) << "back to the list as it was opened, byte for byte";
}

// A full list takes no game more: its file could not count it, and the list
// could no longer be saved. Nothing changes, so there is nothing to undo.
TEST_F(DocumentTest, AFullListTakesNoGameMore) {
  GameLibrary games;
  games.Games.resize(kMaxGamesInFile - 1);
  // Built straight from a library, which avoids adding tens of thousands of games one by one and
  // leaves the history empty.
  editor::EditorDocument full(std::move(games));
  full.Select(0);
  ASSERT_TRUE(full.Add("Last").Ok()) << "the last place is still free";
  for (const bool add : {true, false}) {
    SCOPED_TRACE(add ? "add" : "insert");
    const Outcome refused = add ? full.Add("More") : full.Insert("More");
    EXPECT_EQ(refused.status, Status::ListFull);
    // The reason must name the limit, so that the user learns why the game was refused.
    EXPECT_NE(refused.reason.find("65535"), std::string::npos) << refused.reason;
    EXPECT_EQ(full.Count(), kMaxGamesInFile);
    EXPECT_EQ(full.Name(static_cast<int>(kMaxGamesInFile) - 1), "Last");
  }
  // A single Undo takes back "Last". Had either refused command been recorded, a step would still
  // be left.
  ASSERT_TRUE(full.Undo().Ok());
  EXPECT_FALSE(full.CanUndo()) << "only the accepted Add was a step";

  // Games made elsewhere fill the room that is left and say the rest was left out.
  const Outcome appended = full.AppendGames(std::vector<Game>(3));
  // The Undo left one free place for three games: one goes in and two are left out. That is
  // success with a warning, unlike Add on a full list, which stores nothing and fails.
  EXPECT_TRUE(appended.Ok());
  EXPECT_TRUE(appended.Has(editor::Warning::ListFull));
  EXPECT_EQ(full.Count(), kMaxGamesInFile);
}

TEST_F(DocumentTest, SavingFollowsWhatTheWriteGave) {
  // A document that was never opened or saved has no path, so Save has nowhere to write and asks
  // for one.
  doc.Add();
  EXPECT_EQ(doc.Save().status, Status::NeedsPath);

  const std::string uncreatable = dir.File("no-such-folder/MDB.DAT");
  const Outcome refused = doc.SaveAs(uncreatable);
  EXPECT_EQ(refused.status, Status::CreateFailure);
  EXPECT_FALSE(refused.reason.empty());
  // A SaveAs that fails must not take over the new path, or the next plain Save would aim at a
  // file that was never created.
  EXPECT_TRUE(doc.FilePath().empty());
  EXPECT_TRUE(doc.Modified());

  const std::string path = dir.File("SAVED.DAT");
  EXPECT_TRUE(doc.SaveAs(path).Ok());
  EXPECT_EQ(doc.FilePath(), path);
  EXPECT_FALSE(doc.Modified());
  EXPECT_TRUE(std::filesystem::exists(path));
}

// A browser writes the file itself: the document gives the bytes and hears
// when they were written.
TEST_F(DocumentTest, AHostsSaveTakesTheStoredFormAndCountsOnlyOnceWritten) {
  OpenNames({"A", "B"});
  doc.Add("C");
  std::vector<std::uint8_t> bytes;
  const auto collect = [&](std::span<const std::uint8_t> piece) {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
    return true;
  };
  ASSERT_TRUE(doc.StoredForm(collect).Ok());
  EXPECT_EQ(bytes, SerializeMdb(doc.Library()));
  EXPECT_TRUE(doc.Modified()) << "handing out the bytes saves nothing";
  // A receiving function that returns false stops the save, and the document reports it as a
  // failed write.
  EXPECT_EQ(doc.StoredForm([](std::span<const std::uint8_t>) { return false; }).status,
            Status::WriteFailure);

  // The host's word that the bytes were written is what marks the current step as clean and takes
  // over the name.
  doc.SavedByHost("copy.dat");
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(doc.FilePath(), "copy.dat");
  // The list is now the same as the one first opened, yet it counts as modified, since the last
  // save holds the added game.
  doc.Undo();
  EXPECT_TRUE(doc.Modified()) << "the saved step is the clean one";

  GameLibrary full;
  // One game more than a file can count. Add refuses to go that far, so the library is filled
  // directly.
  full.Games.resize(kMaxGamesInFile + 1);
  editor::EditorDocument overfull(std::move(full));
  bool written = false;
  const Outcome refused = overfull.StoredForm([&](std::span<const std::uint8_t>) {
    written = true;
    return true;
  });
  EXPECT_EQ(refused.status, Status::TooManyGames);
  EXPECT_FALSE(refused.reason.empty());
  EXPECT_FALSE(written) << "not a byte of a list its file could not count";
}

TEST_F(DocumentTest, SaveRefusesToReplaceAFileAnotherProgramChanged) {
  const std::string path = WriteFile({"A", "B"});
  ASSERT_TRUE(doc.Open(path).Ok());
  doc.Add("Mine");
  // Saving twice in a row shows that the document renews what it remembers of the file after its
  // own write; otherwise the second Save would be refused.
  ASSERT_TRUE(doc.Save().Ok()) << "its own earlier save is no change by another program";
  doc.Add("Again");
  ASSERT_TRUE(doc.Save().Ok());

  WriteFile({"Theirs"});  // another program saves the same file
  const auto theirs = ReadBytes(path);
  doc.Add("Third");
  const Outcome refused = doc.Save();
  EXPECT_EQ(refused.status, Status::ChangedOnDisk);
  EXPECT_NE(refused.reason.find(path), std::string::npos) << refused.reason;
  // The refusal comes before any writing, so the other program's list is still there whole.
  EXPECT_EQ(ReadBytes(path), theirs);
  EXPECT_TRUE(doc.Modified());

  // Passing true overrides the check and replaces the other program's list.
  ASSERT_TRUE(doc.Save(true).Ok());
  EXPECT_EQ(ReadBytes(path), SerializeMdb(doc.Library()));
  EXPECT_FALSE(doc.Modified());

  // A file that was deleted meanwhile is simply written again.
  std::filesystem::remove(path);
  // A missing file holds nothing that could be lost, so a plain Save is enough and need not be
  // forced.
  doc.Add("Fourth");
  EXPECT_TRUE(doc.Save().Ok());
}

TEST_F(DocumentTest, IncomingPicturesAreCheckedCutAndReduced) {
  struct Case {
    int width;
    int height;
    Status status;
    bool cut;
  };
  // The frame is 120 by 112 and both sides must reach it. One column more is cut with a warning;
  // 119 by 200 and 300 by 100 fail on a single side, however large the other is.
  for (const Case& c :
       {Case{120, 112, Status::Done, false}, Case{121, 112, Status::Done, true},
        Case{200, 150, Status::Done, true}, Case{119, 200, Status::PictureTooSmall, false},
        Case{300, 100, Status::PictureTooSmall, false}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Bitmap picture(c.width, c.height, MakeColor(10, 20, 30));
    // A mark in the bottom-right corner of the frame that must survive the cut.
    if (c.width >= 120 && c.height >= 112) picture.SetPixel(119, 111, MakeColor(250, 0, 0));
    const editor::PictureOutcome taken = doc.TakeIn(picture);
    EXPECT_EQ(taken.outcome.status, c.status);
    EXPECT_EQ(taken.outcome.Has(editor::Warning::PictureCut), c.cut);
    // A refused picture leaves nothing taken in to measure.
    if (c.status != Status::Done) continue;
    EXPECT_EQ(taken.intake.picture.Width(), kPictureWidth);
    EXPECT_EQ(taken.intake.picture.Height(), kPictureHeight);
    EXPECT_NE(taken.intake.picture.Pixel(119, 111), taken.intake.picture.Pixel(0, 0));
  }
  EXPECT_EQ(doc.LoadPicture(dir.File("missing.png")).outcome.status, Status::PictureUnreadable);
}

// Keeps what the document announced, one word per call.
class RecordingListener final : public editor::DocumentListener {
 public:
  void RowsChanged(const std::vector<ListChange>& changes) override {
    heard.push_back("rows");
    rows.insert(rows.end(), changes.begin(), changes.end());
  }
  void SelectionChanged() override { heard.push_back("selection"); }
  void ModifiedChanged() override { heard.push_back("modified"); }
  void HistoryChanged() override { heard.push_back("history"); }
  // Hands over the words and forgets the rows too, so a test that wants the rows must look at them
  // before calling this.
  std::vector<std::string> Take() {
    rows.clear();
    return std::exchange(heard, {});
  }
  std::vector<std::string> heard;
  std::vector<ListChange> rows;
};

TEST_F(DocumentTest, EveryCommandAnnouncesWhatItChangedOnce) {
  OpenNames({"A", "B", "C"});
  RecordingListener listener;
  doc.SetListener(&listener);
  using Heard = std::vector<std::string>;

  // Opening already made row 0 current, so selecting it again changes nothing and must stay
  // silent.
  doc.Select(0);
  EXPECT_EQ(listener.Take(), Heard{});
  doc.Select(2);
  EXPECT_EQ(listener.Take(), Heard{"selection"});
  doc.Add("D");
  EXPECT_EQ(listener.heard, (Heard{"rows", "selection", "modified", "history"}));
  EXPECT_EQ(listener.rows, (std::vector<ListChange>{{ListChange::Inserted, 3, 3}}));
  listener.Take();
  // Several rows deleted: the inner command's rows reach the listener once.
  doc.SelectRows(0, {0, 1});
  listener.Take();
  // The earlier Add already made the document modified and Undo possible. Neither changes here, so
  // just the rows and the selection are announced.
  doc.Delete();
  EXPECT_EQ(listener.Take(), (Heard{"rows", "selection"}));
  doc.MoveUp();  // the first row cannot move: nothing to tell
  EXPECT_EQ(listener.Take(), Heard{});
  doc.Undo();
  doc.Undo();
  // The first undo makes Redo possible, the second brings the list back to its file.
  EXPECT_EQ(listener.Take(),
            (Heard{"rows", "selection", "history", "rows", "selection", "modified", "history"}));
  // The failed open empties the list and drops the steps that could be redone. "modified" is
  // missing because the second Undo had already brought the document back to clean.
  EXPECT_FALSE(doc.Open(dir.File("missing.DAT")).Ok());
  EXPECT_EQ(listener.rows, (std::vector<ListChange>{{ListChange::Reset}}));
  EXPECT_EQ(listener.Take(), (Heard{"rows", "selection", "history"}));
  // The listener is local to this test while the document belongs to the fixture and outlives it,
  // so the pointer has to be taken back before the test ends.
  doc.SetListener(nullptr);
  doc.Add("E");
  EXPECT_EQ(listener.Take(), Heard{});
}

// A host's reader that knows one picture, a file named box.png, and keeps
// how it was asked.
class OnePictureReader final : public PictureReader {
 public:
  PictureRead Read(const std::string& path, Placement placement) const override {
    asked.push_back(placement);
    PictureRead read;
    if (!path.ends_with("/box.png") && path != "box.png") {
      read.reason = "no such picture";
      return read;
    }
    read.kind = PictureRead::Ok;
    // Twice the stored frame in each direction, and half the source size given below: a reader may
    // deliver a picture it has already scaled down.
    read.bitmap = Bitmap(240, 224, MakeColor(200, 10, 10));
    read.sourceWidth = 480;
    read.sourceHeight = 448;
    return read;
  }
  // Mutable because Read is const in the interface, yet the test needs to see each request.
  mutable std::vector<Placement> asked;
};

TEST_F(DocumentTest, PicturesComeInThroughTheHostsReaderByTheChosenPlacement) {
  // The same name fails before the host's reader is set, so the later success is the reader's
  // doing.
  EXPECT_EQ(doc.LoadPicture("box.png").outcome.status, Status::PictureUnreadable);
  const auto reader = std::make_shared<OnePictureReader>();
  doc.UsePictureReader(reader);
  PictureChoices choices;
  choices.placement = Placement::Fit;
  doc.SetChoices(choices);

  const editor::PictureOutcome taken = doc.LoadPicture("box.png");
  ASSERT_TRUE(taken.outcome.Ok());
  // The source size is passed through from the reader's answer and not measured on the bitmap,
  // which is 240 wide.
  EXPECT_EQ(taken.intake.sourceWidth, 480);
  // The middle of the 120 by 112 frame, which a fitted picture covers whatever margins it might
  // have.
  EXPECT_EQ(taken.intake.picture.Pixel(60, 56), MakeColor(200, 10, 10));
  const editor::PictureOutcome missing = doc.LoadPicture("gone.png");
  EXPECT_EQ(missing.outcome.status, Status::PictureUnreadable);
  EXPECT_EQ(missing.outcome.reason, "no such picture");

  // One byte is no picture. The file exists so that the import finds its name in the folder; the
  // pixels come from the reader.
  WriteBytes(dir.File("box.png"), {'x'});
  const editor::PictureImportOutcome imported = doc.ImportPictures(dir.Path().string());
  ASSERT_TRUE(imported.outcome.Ok());
  ASSERT_EQ(doc.Count(), 1u);
  EXPECT_EQ(NamesNow(), Names{"box"});
  EXPECT_EQ(doc.TakePicture(0).Pixel(60, 56), MakeColor(200, 10, 10));
  // Two loads and one import make three requests, all with the chosen placement. The first load
  // came before the reader was set and is not among them.
  EXPECT_EQ(reader->asked, (std::vector<Placement>(3, Placement::Fit)));
}

TEST_F(DocumentTest, AnImportStoppedByAnErrorKeepsItsGamesAsOneStep) {
  doc.UsePictureReader(std::make_shared<OnePictureReader>());
  WriteBytes(dir.File("box.png"), {'x'});
  WriteBytes(dir.File("other.png"), {'x'});
  editor::PictureImportOutcome imported;
  // The exception thrown by the progress function must not get out of the import. It becomes the
  // status ImportStopped, with the exception's text as the reason.
  EXPECT_NO_THROW(imported = doc.ImportPictures(
                      dir.Path().string(),
                      [](const BatchProgress&) { throw std::runtime_error("progress failed"); },
                      BatchOptions{1}));
  EXPECT_EQ(imported.outcome.status, Status::ImportStopped);
  EXPECT_EQ(imported.outcome.reason, "progress failed");
  EXPECT_EQ(NamesNow(), Names{"box"});
  // The game stored before the stop is kept, but as an ordinary step that a single Undo removes.
  ASSERT_TRUE(doc.Undo().Ok());
  EXPECT_EQ(doc.Count(), 0u);
}

TEST_F(DocumentTest, ChosenPicturesAreStoredAsOneStepAndUnreadableOnesRefused) {
  OpenNames({"Alpha", "Beta", "Gamma"});
  doc.UsePictureReader(std::make_shared<OnePictureReader>());
  // A copy, not a reference, since it is compared after the command has run.
  const Game beta = doc.Library().Games[1];
  const editor::ChosenPicturesOutcome done =
      doc.SetChosenPictures({{0, "box.png"}, {1, "gone.png"}, {2, "box.png"}, {7, "box.png"}});
  ASSERT_TRUE(done.outcome.Ok());
  // Row 7 does not exist in a list of three. It is passed over without being counted as refused;
  // the one refusal is the unreadable file.
  ASSERT_EQ(done.refused.size(), 1u);
  EXPECT_EQ(done.refused[0].path, "gone.png");
  EXPECT_EQ(done.refused[0].reason, "no such picture");
  EXPECT_EQ(doc.TakePicture(0).Pixel(60, 56), MakeColor(200, 10, 10));
  EXPECT_EQ(doc.TakePicture(2).Pixel(60, 56), MakeColor(200, 10, 10));
  EXPECT_EQ(doc.Library().Games[1], beta);
  EXPECT_EQ(NamesNow(), (Names{"Alpha", "Beta", "Gamma"}));
  EXPECT_TRUE(doc.Modified());

  // One Undo takes every chosen picture back; Redo brings them again.
  ASSERT_TRUE(doc.Undo().Ok());
  EXPECT_NE(doc.TakePicture(0).Pixel(60, 56), MakeColor(200, 10, 10));
  EXPECT_NE(doc.TakePicture(2).Pixel(60, 56), MakeColor(200, 10, 10));
  EXPECT_FALSE(doc.Modified());
  EXPECT_FALSE(doc.CanUndo());
  ASSERT_TRUE(doc.Redo().Ok());
  EXPECT_EQ(doc.TakePicture(2).Pixel(60, 56), MakeColor(200, 10, 10));

  // Nothing readable: nothing changes, and the reason is given.
  const editor::ChosenPicturesOutcome none = doc.SetChosenPictures({{0, "gone.png"}});
  EXPECT_EQ(none.outcome.status, Status::PictureUnreadable);
  EXPECT_EQ(none.outcome.reason, "no such picture");
  // Takes back the step that Redo restored. Nothing is left to undo after it, so the failed call
  // above recorded no step.
  ASSERT_TRUE(doc.Undo().Ok());
  EXPECT_FALSE(doc.CanUndo());
}

TEST_F(DocumentTest, APictureThatCannotBeStoredIsRefusedAndChangesNothing) {
  OpenNames({"Alpha"});
  doc.Select(0);
  // Taken in by hand, not by TakeIn: smaller than the stored frame.
  PictureIntake intake;
  intake.kind = PictureIntake::Taken;
  intake.picture = Bitmap(10, 10, MakeColor(1, 2, 3));
  // SetPicture has to check the size itself, because an intake marked as taken need not have come
  // through TakeIn.
  EXPECT_EQ(doc.SetPicture(intake).status, Status::PictureTooSmall);
  EXPECT_FALSE(doc.Modified());
  EXPECT_FALSE(doc.CanUndo());
}

TEST_F(DocumentTest, ApplyRefusesLessThanAWholeFrameAndChangesNothing) {
  doc.Add("Alpha");
  const Game before = doc.Library().Games[0];
  EXPECT_EQ(doc.Apply("Beta", Bitmap(119, 112)).status, Status::PictureTooSmall);
  // The whole game is compared: when the picture is refused, the new name given in the same call
  // must not be stored either.
  EXPECT_EQ(doc.Library().Games[0], before);
  EXPECT_EQ(doc.Apply("Beta", Bitmap(120, 112, MakeColor(1, 2, 3))).status, Status::Done);
  EXPECT_EQ(doc.Name(0), "Beta");
}

TEST_F(DocumentTest, ApplyStoresTheFilteredNameAndThePictureAsTheyReadBack) {
  doc.Add("first");
  // The second game becomes current, so Apply has to write to row 1 and leave "first" alone.
  doc.Add();
  // Forty colours in columns: within the 63 the block holds, so nothing is lost.
  Bitmap picture(kPictureWidth, kPictureHeight);
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      // x / 3 runs from 0 to 39, so the red value runs from 0 to 234 in steps of 6: forty colours
      // that fit a byte.
      picture.SetPixel(x, y, MakeColor(static_cast<std::uint8_t>(6 * (x / 3)), 80, 200));
    }
  }
  ASSERT_EQ(doc.Apply("Tank Battle 2.", picture).status, Status::Done);
  ASSERT_EQ(doc.Count(), 2u);
  const Game& stored = doc.Library().Games[1];
  EXPECT_EQ(EntryNameBytes(stored.Entry()), "Tank Battle 2");
  // The entry's picture data length, 10344, little-endian.
  EXPECT_EQ(stored.Entry()[60], 0x68);
  // 0x28 * 256 + 0x68 = 10240 + 104 = 10344.
  EXPECT_EQ(stored.Entry()[61], 0x28);
  // The whole picture is compared, which is possible because no colour had to be merged to fit the
  // palette.
  EXPECT_EQ(doc.TakePicture(1), picture);
  EXPECT_EQ(doc.Name(0), "first");
}

TEST_F(DocumentTest, NamesCrossTheDocumentsEdgeAsUtf8) {
  // A name read from a file holds Windows-1251 bytes; the document gives it
  // out as UTF-8 text and takes UTF-8 text in.
  GameLibrary library;
  library.Games.emplace_back();
  // Puts the bytes into the entry directly, as a file would hold them. Cyrillic letters passed to
  // Add would be dropped or transliterated instead.
  NameToEntry("\xC8\xE3\xF0\xE0", library.Games[0].Entry());
  editor::EditorDocument doc(std::move(library));
  EXPECT_EQ(doc.Name(0), "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0");  // "Игра"
  doc.Select(0);
  EXPECT_EQ(doc.Pending().name, doc.Name(0));

  struct Case {
    const char* given;
    bool transliterate;
    const char* stored;
  };
  // Without transliteration the accented and Cyrillic letters are dropped, but the space between
  // the words stays, hence "Caf " with a blank at its end. With it, the same text becomes "Cafe
  // Zhuk".
  for (const Case& c : {Case{"Tank Battle 2.", false, "Tank Battle 2"},
                        Case{"Caf\xC3\xA9 \xD0\x96\xD1\x83\xD0\xBA", false, "Caf "},
                        Case{"Caf\xC3\xA9 \xD0\x96\xD1\x83\xD0\xBA", true, "Cafe Zhuk"}}) {
    doc.SetTransliterateTyped(c.transliterate);
    ASSERT_TRUE(doc.Add(c.given).Ok());
    EXPECT_EQ(EntryNameBytes(doc.Library().Games.back().Entry()), c.stored) << c.given;
    // Add made the new game current, so Rename acts on it. Add, Rename and TypedName must all
    // filter the same text in the same way.
    ASSERT_TRUE(doc.Rename(c.given).Ok());
    EXPECT_EQ(doc.Name(doc.Current()), c.stored) << c.given;
    EXPECT_EQ(doc.TypedName(c.given), c.stored) << c.given;
  }
}

TEST(ListFileNames, AreJudgedByTheLastComponentsExtension) {
  struct Case {
    const char* path;
    bool listFile;
    const char* withDefault;
  };
  // Case does not matter, and a dot in a folder's name does not count. "MDB." has an empty
  // extension, so the default is still added after the dot and gives "MDB..dat"; "MDB.bak" is no
  // list file but keeps the extension it has.
  for (const Case& c :
       {Case{"MDB.DAT", true, "MDB.DAT"}, Case{"cards/mdb.Dat", true, "cards/mdb.Dat"},
        Case{"lists.dat/MDB", false, "lists.dat/MDB.dat"}, Case{"MDB.", false, "MDB..dat"},
        Case{"MDB.bak", false, "MDB.bak"}}) {
    EXPECT_EQ(editor::IsListFileName(c.path), c.listFile) << c.path;
    EXPECT_EQ(editor::WithDefaultExtension(c.path, "dat"), c.withDefault) << c.path;
  }
}

}  // namespace
}  // namespace tessellon::testing
