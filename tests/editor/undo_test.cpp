// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo: every change comes back byte for byte, the saved state is
// known again, and the history keeps only what changed, within its limit.
#include <filesystem>
#include <fstream>

#include "document_fixture.h"

namespace tessellon::testing {
namespace {

using editor::Outcome;

// Returns the list by value, so it stays as it was while later commands change the document's own
// vector.
std::vector<Game> Snapshot(const editor::EditorDocument& doc) { return doc.Library().Games; }

// Order counts, and the size check comes first because the loop indexes both lists by the length
// of the first.
bool Same(const std::vector<Game>& a, const std::vector<Game>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

TEST_F(DocumentTest, EveryChangeUndoesAndRedoesExactly) {
  const std::string roms = dir.File("roms");
  std::filesystem::create_directory(roms);
  // Each unnamed stream closes at the end of its statement, so both files are complete on disk
  // before ImportRoms looks at the folder.
  std::ofstream(roms + "/Rom One.bin") << "x";
  std::ofstream(roms + "/Rom Two.gen") << "y";

  struct Case {
    const char* name;
    std::function<Outcome(editor::EditorDocument&)> run;
  };
  const Bitmap red(kPictureWidth, kPictureHeight, MakeColor(255, 0, 0));
  const Case cases[] = {
      {"Add", [](auto& d) { return d.Add(); }},
      {"Insert", [](auto& d) { return d.Insert(); }},
      {"Delete", [](auto& d) { return d.Delete(); }},
      {"DeleteAll", [](auto& d) { return d.DeleteAll(); }},
      {"MoveUp", [](auto& d) { return d.MoveUp(); }},
      {"MoveDown", [](auto& d) { return d.MoveDown(); }},
      {"MoveTop", [](auto& d) { return d.MoveTop(); }},
      {"MoveBottom", [](auto& d) { return d.MoveBottom(); }},
      {"Sort", [](auto& d) { return d.Sort(); }},
      {"Apply", [&red](auto& d) { return d.Apply("Renamed", red); }},
      {"SetPicture", [&red](auto& d) { return d.SetPicture(d.TakeIn(red).intake); }},
      {"ImportRoms", [&roms](auto& d) { return d.ImportRoms(roms).outcome; }},
      {"AppendGames", [](auto& d) { return d.AppendGames(std::vector<Game>(2)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These names are out of order whether or not case counts, so Sort has something to change.
    OpenNames({"delta", "Alpha", "charlie", "Bravo"});
    // Row 1 has neighbours on both sides, so the moves up, down, to the top and to the bottom all
    // have somewhere to go.
    doc.Select(1);
    const std::vector<Game> before = Snapshot(doc);
    ASSERT_TRUE(c.run(doc).Ok());
    const std::vector<Game> after = Snapshot(doc);
    const int currentAfter = doc.Current();
    // Without a real change, the comparisons after the undo would pass and prove nothing.
    ASSERT_FALSE(Same(before, after)) << "the command changed the list";

    ASSERT_TRUE(doc.CanUndo());
    EXPECT_TRUE(doc.Undo().Ok());
    EXPECT_TRUE(Same(Snapshot(doc), before));
    EXPECT_EQ(doc.Current(), 1);
    EXPECT_FALSE(doc.Modified()) << "back where the file was opened";
    EXPECT_FALSE(doc.CanUndo());

    ASSERT_TRUE(doc.CanRedo());
    EXPECT_TRUE(doc.Redo().Ok());
    EXPECT_TRUE(Same(Snapshot(doc), after));
    EXPECT_EQ(doc.Current(), currentAfter);
    EXPECT_TRUE(doc.Modified());
    EXPECT_FALSE(doc.CanRedo());
  }
}

TEST_F(DocumentTest, UndoingBackToTheSavedStateClearsModified) {
  // The save falls between the two additions. The first undo lands on the saved state, the second
  // goes behind it to the empty list, and the redo returns to it, so Modified reads false, true,
  // false.
  doc.Add("One");
  ASSERT_TRUE(doc.SaveAs(dir.File("MDB.DAT")).Ok());
  doc.Add("Two");
  ASSERT_TRUE(doc.Modified());
  doc.Undo();
  EXPECT_FALSE(doc.Modified());
  doc.Undo();
  EXPECT_TRUE(doc.Modified()) << "before the save is not the saved state";
  doc.Redo();
  EXPECT_FALSE(doc.Modified());

  // A new change after an undo drops what could be redone, and the saved
  // state with it when it lay ahead.
  doc.Undo();
  // The document stands before "One" here, with the saved state ahead of it. Adding "Three" cuts
  // that branch off, so the next undo reaches the empty list, which still differs from the file.
  doc.Add("Three");
  EXPECT_FALSE(doc.CanRedo());
  doc.Undo();
  EXPECT_TRUE(doc.Modified());
}

TEST_F(DocumentTest, NewAndOpenEmptyTheHistory) {
  const std::string path = WriteFile({"A"});
  // The plus sign turns each captureless lambda into a plain function pointer; two different
  // lambda types could not share one initializer list.
  for (auto start : {+[](editor::EditorDocument&d, const std::string&) { d.New(); },
                     +[](editor::EditorDocument&d, const std::string&p) { d.Open(p); }}) {
    // Two additions and one undo leave a step on both sides, so both CanUndo and CanRedo have
    // something to lose.
    doc.Add();
    doc.Add();
    doc.Undo();
    start(doc, path);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_EQ(doc.UndoHeldBytes(), 0u);
  }
}

TEST_F(DocumentTest, DeleteAllMovesTheRecordsIntoTheHistoryWithoutCopying) {
  OpenNames({"A", "B", "C", "D", "E"});
  // The address of the first record identifies the vector's storage; finding it again after the
  // undo shows that the records were moved out and back.
  const Game* records = doc.Library().Games.data();
  // The size has to be worked out before DeleteAll, which brings Count down to 0.
  const std::size_t recordBytes = doc.Count() * sizeof(Game);
  doc.DeleteAll();
  EXPECT_GE(doc.UndoHeldBytes(), recordBytes);
  // A tenth more leaves room for bookkeeping but not for a second copy of the records.
  EXPECT_LE(doc.UndoHeldBytes(), recordBytes + recordBytes / 10);
  doc.Undo();
  EXPECT_EQ(doc.Library().Games.data(), records) << "the same records came back";
  EXPECT_EQ(NamesNow(), (Names{"A", "B", "C", "D", "E"}));
}

TEST_F(DocumentTest, TheHistoryDropsItsOldestStepsOverItsLimit) {
  // Room for three deleted games and a little more, not for four.
  editor::EditorDocument small(3 * sizeof(Game) + sizeof(Game) / 2);
  ASSERT_TRUE(small.Open(WriteFile({"A", "B", "C", "D", "E", "F"})).Ok());
  // Deleting the first game five times removes A to E and leaves F. The limit of three and a half
  // records keeps the last three steps, so undoing them gives 1 + 3 = 4 games.
  for (int i = 0; i < 5; ++i) {
    small.Select(0);
    ASSERT_TRUE(small.Delete().Ok());
  }
  EXPECT_LE(small.UndoHeldBytes(), 3 * sizeof(Game) + sizeof(Game) / 2);
  int undone = 0;
  while (small.CanUndo()) {
    small.Undo();
    ++undone;
  }
  EXPECT_EQ(undone, 3);
  EXPECT_EQ(small.Count(), 4u);
  EXPECT_TRUE(small.Modified()) << "the opened state is no longer reachable";
}

// Games that hold their pictures in memory, as imported ones do.
std::vector<Game> PaintedGames(std::size_t count) {
  GameLibrary made;
  for (std::size_t i = 0; i < count; ++i) {
    // Red rises by 9 with each game, from 0 to 81 for the ten games used below, so the source
    // pictures differ in colour.
    Bitmap picture(kPictureWidth, kPictureHeight,
                   MakeColor(static_cast<std::uint8_t>(9 * i), 40, 160));
    const PaletteTable palette = *ReducePalette(picture);
    AddGame(made, "Game " + std::to_string(i));
    // A fatal ASSERT cannot be used here, since it returns without a value and this function
    // returns a list.
    EXPECT_TRUE(EncodePicture(picture, palette, made.Games.back().Picture()).Ok());
  }
  return made.Games;
}

TEST_F(DocumentTest, AStepLargerThanTheLimitIsKeptAndTheStepsBeforeIt) {
  const std::string folder = dir.File("spill");
  std::filesystem::create_directory(folder);
  const TemporaryFolderSetting temporary(folder);
  // Room for four games' pictures; ten are deleted at once.
  const std::size_t limit = 4 * kGameSize;
  editor::EditorDocument small(limit);
  ASSERT_TRUE(small.AppendGames(PaintedGames(10)).Ok());
  // The serialized bytes take in names and pictures together, so one comparison after the undo
  // checks the whole list.
  const std::vector<std::uint8_t> full = SerializeMdb(small.Library());

  ASSERT_TRUE(small.DeleteAll().Ok());
  // Ten pictures do not fit in room for four, so staying under the limit while the step can still
  // be undone means the pictures are not held in memory.
  EXPECT_LE(small.UndoHeldBytes(), limit);
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the pictures' file has no name";
  ASSERT_TRUE(small.CanUndo());
  ASSERT_TRUE(small.Undo().Ok());
  EXPECT_EQ(SerializeMdb(small.Library()), full);
  // The second undo takes back AppendGames: the oversized delete must not have pushed the older
  // step out. The two redos then append the ten games and delete them again, ending at 0.
  ASSERT_TRUE(small.Undo().Ok()) << "the step before it is still there";
  EXPECT_EQ(small.Count(), 0u);
  ASSERT_TRUE(small.Redo().Ok());
  ASSERT_TRUE(small.Redo().Ok());
  EXPECT_EQ(small.Count(), 0u);
}

TEST_F(DocumentTest, AStepThatCannotGoToDiskIsKeptInMemory) {
  // This folder is not created, so the history has nowhere to write the pictures. The delete must
  // still succeed and be undone byte for byte, although its step is larger than the limit.
  const TemporaryFolderSetting temporary(dir.File("missing"));
  editor::EditorDocument small(4 * kGameSize);
  ASSERT_TRUE(small.AppendGames(PaintedGames(10)).Ok());
  const std::vector<std::uint8_t> full = SerializeMdb(small.Library());
  ASSERT_TRUE(small.DeleteAll().Ok());
  ASSERT_TRUE(small.Undo().Ok());
  EXPECT_EQ(SerializeMdb(small.Library()), full);
}

TEST_F(DocumentTest, TheHistoryDropsTheFarthestRedoStepsOverItsLimit) {
  // Room for three undone additions and a little more, not for four.
  const std::size_t limit = 3 * sizeof(Game) + sizeof(Game) / 2;
  editor::EditorDocument small(limit);
  ASSERT_TRUE(small.Open(WriteFile({"A"})).Ok());
  // Five additions make six games. Undoing them hands the added records to the redo side, where
  // the limit keeps three. The ones dropped are the fourth and fifth, farthest from the current
  // state, because a redo has to start with the first addition. Redoing gives 1 + 3 = 4 games.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(small.AppendGames(std::vector<Game>(1)).Ok());
  while (small.CanUndo()) ASSERT_TRUE(small.Undo().Ok());
  EXPECT_EQ(small.Count(), 1u);
  EXPECT_LE(small.UndoHeldBytes(), limit);
  int redone = 0;
  while (small.CanRedo()) {
    ASSERT_TRUE(small.Redo().Ok());
    ++redone;
  }
  EXPECT_EQ(redone, 3) << "the first three additions, in their order";
  EXPECT_EQ(small.Count(), 4u);
}

}  // namespace
}  // namespace tessellon::testing
