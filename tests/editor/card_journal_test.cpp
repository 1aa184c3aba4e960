// SPDX-License-Identifier: GPL-3.0-or-later
// A card fix that stops at any moment is finished or rolled back from its
// journal to the state of a whole run or of no run, pictures included.
#include "batch/card_journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "batch/card_fix.h"
#include "document_fixture.h"

namespace tessellon::testing {
namespace {

namespace fs = std::filesystem;

// Paints each picture file in a colour of its own path, so that a game
// given the wrong picture, or none, shows.
class PathColourReader final : public PictureReader {
 public:
  // Only the file name is hashed; the folder and the placement are ignored and the file is never
  // opened. That lets the one-byte files from SetUp stand in for pictures.
  PictureRead Read(const std::string& path, Placement) const override {
    std::uint32_t hash = 2166136261u;
    for (const char c : fs::path(path).filename().string()) {
      // The cast keeps bytes above 0x7F, such as the two of an accented letter, from being
      // sign-extended where char is signed, so the colours are the same on every platform.
      hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    PictureRead read;
    read.kind = PictureRead::Ok;
    // The three low bytes of the hash become the colour and the top byte is dropped.
    read.bitmap =
        Bitmap(kPictureWidth, kPictureHeight,
               MakeColor(static_cast<std::uint8_t>(hash), static_cast<std::uint8_t>(hash >> 8),
                         static_cast<std::uint8_t>(hash >> 16)));
    read.sourceWidth = kPictureWidth;
    read.sourceHeight = kPictureHeight;
    return read;
  }
};

// What a user would find on the card. Games and pictures are compared in list order, while the ROM
// file names go in a set because a directory is walked in no fixed order. ROM contents are not
// compared.
struct CardState {
  Names names;
  std::vector<Bitmap> pictures;
  std::set<std::string> roms;
  bool operator==(const CardState&) const = default;
};

class CardJournalTest : public DocumentTest {
 protected:
  // Also run again for each case of a table: the card as it was at first.
  void SetUp() override {
    // remove_all and remove accept a path that does not exist, so the same steps serve the first
    // run and every later one.
    fs::remove_all(Roms());
    fs::remove_all(dir.File("pics"));
    fs::remove(CardJournalPath(dir.File("MDB.DAT")));
    fs::create_directory(Roms());
    fs::create_directory(dir.File("pics"));
    // Two of the four names hold a letter outside ASCII, and these are the files the fix renames:
    // the first becomes "Cafe Racer.bin".
    for (const char* rom :
         {"Sonic.bin", "Caf\xC3\xA9 Racer.bin", "T\xC3\xABtris.gen", "Zool.bin"}) {
      WriteBytes(dir.File("roms/") + rom, {1, 2});
    }
    for (const char* picture : {"Caf\xC3\xA9 Racer.png", "T\xC3\xABtris.png", "Zool.png"}) {
      WriteBytes(dir.File("pics/") + picture, {3});
    }
    // Of these two games only "Sonic" has a ROM. The other three ROMs have no game, which is why a
    // whole run makes the list longer.
    list = WriteFile({"Sonic", "Old"});
    doc.UsePictureReader(reader);
  }
  std::string Roms() const { return dir.File("roms"); }

  // Games come from the document, unsaved changes included, but ROM names come from the disk.
  // After a fix that was not saved, this already gives the state of a whole run.
  static CardState StateOf(const editor::EditorDocument& document, const std::string& roms) {
    CardState state;
    for (int row = 0; row < static_cast<int>(document.Count()); ++row) {
      state.names.push_back(document.Name(row));
      state.pictures.push_back(document.TakePicture(row));
    }
    for (const auto& entry : fs::directory_iterator(roms)) {
      state.roms.insert(entry.path().filename().string());
    }
    return state;
  }
  // Reads everything back through a fresh document, so only what reached the disk counts. A failed
  // open is reported with EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that
  // returns a value.
  CardState Reopened() const {
    editor::EditorDocument document;
    document.UsePictureReader(reader);
    EXPECT_TRUE(document.Open(list).Ok());
    return StateOf(document, Roms());
  }
  // Plans from the list and folders as they are now and applies the plan at once. The ROM files
  // are renamed on disk here, while the list file waits for a Save.
  editor::CardFixOutcome Fix() {
    const CardFixPlan plan =
        PlanCardFix(doc.Library(), doc.CheckRoms(Roms()), Roms(), dir.File("pics"));
    return doc.ApplyCardFix(plan);
  }

  std::shared_ptr<const PictureReader> reader = std::make_shared<PathColourReader>();
  std::string list;
};

TEST_F(CardJournalTest, AStoppedFixEndsAsAWholeRunOrAsNoRunWhereverItStopped) {
  enum Point { BeforeAnyRename, AfterOneRename, AfterEveryRename, AfterTheSave };
  const struct {
    const char* name;
    Point point;
  } points[] = {{"before any rename", BeforeAnyRename},
                {"after one rename", AfterOneRename},
                {"after every rename", AfterEveryRename},
                {"after the save", AfterTheSave}};
  for (const auto& p : points) {
    for (const bool finish : {true, false}) {
      SCOPED_TRACE(std::string(p.name) + (finish ? ", finished" : ", rolled back"));
      // The framework calls SetUp once per test, so each of the eight cases has to reset the card
      // itself.
      SetUp();
      ASSERT_TRUE(doc.Open(list).Ok());
      const CardState before = StateOf(doc, Roms());
      ASSERT_TRUE(Fix().outcome.Ok());
      const CardState whole = StateOf(doc, Roms());
      // If the fix changed nothing, the two states would be equal and the last comparison would
      // pass whatever happened.
      ASSERT_NE(whole.roms, before.roms);
      ASSERT_GT(whole.names.size(), before.names.size());

      // The moment the command died, made from the journal it wrote.
      const std::string journal = CardJournalPath(list);
      const CardJournalRead written = ReadCardJournal(list);
      ASSERT_EQ(written.kind, CardJournalRead::Read) << written.reason;
      if (p.point == AfterTheSave) {
        // Copying the journal aside and moving it back after the Save gives a saved list with its
        // journal still beside it. Moving also frees the name for the second case, as copy_file
        // fails when its target exists.
        const std::string kept = dir.File("kept journal");
        fs::copy_file(journal, kept);
        ASSERT_TRUE(doc.Save().Ok());
        fs::rename(kept, journal);
      } else {
        std::vector<CardJournalOp> undone;
        for (const CardJournalOp& op : written.journal.ops) {
          // The other kinds of step concern the list, which is still the old one on disk, so only
          // file moves have to be taken back.
          if (op.kind == CardJournalOp::MoveFile) undone.push_back(op);
        }
        // Dropping the first move from those to take back leaves that one done. With two renames,
        // one stays and one is reversed.
        if (p.point == AfterOneRename) undone.erase(undone.begin());
        // Passing false puts the files back under their old names. Before any rename both are put
        // back; after every rename this is skipped and only the list is behind.
        if (p.point != AfterEveryRename) SettleCardFiles(undone, false);
      }

      editor::EditorDocument again;
      again.UsePictureReader(reader);
      ASSERT_TRUE(again.Open(list).Ok());
      ASSERT_EQ(again.StoppedCommand().kind, CardJournalRead::Read);
      // Card commands wait until the stopped one is settled.
      again.Select(0);
      // A game was selected first, so the refusal cannot come from having no current game.
      EXPECT_EQ(again.RenameWithRom("Sonic 2", Roms()).status, editor::Status::FileRefused);

      const editor::CardSettled settled =
          finish ? again.FinishStoppedCommand() : again.RollBackStoppedCommand();
      EXPECT_TRUE(settled.outcome.Ok()) << settled.outcome.reason;
      // At the last point the journal is the copy taken before the Save, so nothing in it records
      // that the list was written.
      EXPECT_EQ(settled.listWasSaved, p.point == AfterTheSave);
      // Settling changes the list only in memory, so it must be saved before the card is read
      // back.
      if (settled.listChanged) {
        ASSERT_TRUE(again.Save().Ok());
      }
      EXPECT_FALSE(fs::exists(journal));
      // Once the list is saved, rolling back also ends at the whole run. For example, a rollback
      // after every rename gives the first state, but one after the save gives the finished state.
      const bool ranWhole = finish || p.point == AfterTheSave;
      EXPECT_EQ(Reopened(), ranWhole ? whole : before);
    }
  }
}

TEST_F(CardJournalTest, LettingTheListsChangesGoPutsTheRenamedFilesBack) {
  ASSERT_TRUE(doc.Open(list).Ok());
  const CardState before = StateOf(doc, Roms());
  ASSERT_TRUE(Fix().outcome.Ok());
  const std::vector<std::string> renamed = doc.UnsavedCardRenames();
  EXPECT_EQ(renamed.size(), 2u);
  EXPECT_NE(renamed.front().find("Cafe Racer.bin"), std::string::npos) << renamed.front();

  const editor::CardSettled back = doc.PutBackCardRenames();
  EXPECT_TRUE(back.outcome.Ok()) << back.outcome.reason;
  // The fix was never saved, so the list on disk is still the old one and putting the files back
  // restores the whole card.
  EXPECT_EQ(Reopened(), before);
  EXPECT_FALSE(fs::exists(CardJournalPath(list)));

  // One that another program took meanwhile is named, and the record stays.
  ASSERT_TRUE(doc.Open(list).Ok());
  ASSERT_TRUE(Fix().outcome.Ok());
  // The old name is occupied again, so the renamed file cannot return to it without overwriting
  // this one.
  WriteBytes(dir.File("roms/Caf\xC3\xA9 Racer.bin"), {9});
  const editor::CardSettled blocked = doc.PutBackCardRenames();
  EXPECT_EQ(blocked.outcome.status, editor::Status::FileRefused);
  EXPECT_NE(blocked.outcome.reason.find("Cafe Racer.bin"), std::string::npos)
      << blocked.outcome.reason;
  EXPECT_TRUE(fs::exists(CardJournalPath(list)));
}

// Undo and Redo move the ROM files as well, so after this sequence the last thing done is a step
// back, and finishing must keep to that rather than run the fix again.
TEST_F(CardJournalTest, UndoAndRedoOfTheFixAreJournaledUntilTheSave) {
  ASSERT_TRUE(doc.Open(list).Ok());
  const CardState before = StateOf(doc, Roms());
  ASSERT_TRUE(Fix().outcome.Ok());
  ASSERT_TRUE(doc.Undo().Ok());
  ASSERT_TRUE(doc.Redo().Ok());
  ASSERT_TRUE(doc.Undo().Ok());
  // Killed here: the list on disk never had the fix, and the files are back.
  editor::EditorDocument again;
  again.UsePictureReader(reader);
  ASSERT_TRUE(again.Open(list).Ok());
  const editor::CardSettled settled = again.FinishStoppedCommand();
  EXPECT_TRUE(settled.outcome.Ok()) << settled.outcome.reason;
  // The test leaves open whether settling had anything to change in the list; only the card it
  // ends with matters.
  if (settled.listChanged) {
    ASSERT_TRUE(again.Save().Ok());
  }
  EXPECT_EQ(Reopened(), before);
}

TEST(CardJournalText, ReadsBackWhatItWritesAndRefusesAnythingElse) {
  CardJournal journal;
  journal.listDigest = 0x0123456789ABCDEFULL;
  journal.choices.placement = Placement::Fit;
  journal.choices.background = 0x102030;
  journal.choices.reduction = ColourReduction::Best;
  journal.choices.dither = true;
  // The values hold the characters the format itself uses: tab between fields, newline after a
  // line and the percent sign of an escape. Each must come back unchanged, as must the fields left
  // empty.
  journal.ops = {
      {CardJournalOp::MoveFile, "/card/roms\t1", "Caf\xC3\xA9%.bin", "Cafe%.bin", {}, {}},
      {CardJournalOp::AppendGame, "/card/roms\t1", {}, "Cafe%", "Cafe%.bin", "/p\n.png"},
      {CardJournalOp::RenameGame, "/r", {}, "a", "b", {}},
      {CardJournalOp::RemoveGame, {}, "Cafe%", {}, {}, {}}};
  const std::string text = SerializeCardJournal(journal);
  const CardJournalRead read = ParseCardJournal(text);
  ASSERT_EQ(read.kind, CardJournalRead::Read) << read.reason;
  EXPECT_EQ(read.journal, journal);

  // A sound beginning, so that a text built on it is refused for the one fault named beside it.
  const std::string head =
      "tessellon card journal 1\ndigest\t0000000000000001\nchoices\t0\t000000\t0\t0\n";
  const struct {
    const char* why;
    std::string text;
  } damaged[] = {
      {"empty", ""},
      {"another file", "MDB\n" + text.substr(text.find('\n') + 1)},
      {"cut short", text.substr(0, text.size() - 4)},
      {"no closing line", head},
      {"text after the end", head + "end\nmove\t/r\ta\tb\nend\n"},
      {"a path out of the folder", head + "move\t/r\t../MDB.DAT\tb\nend\n"},
      {"a bad escape", head + "move\t/r\ta%4\tb\nend\n"},
      {"a raw control byte", head + "move\t/r\ta\rb\tc\nend\n"},
      {"too few fields", head + "move\t/r\ta\nend\n"},
      {"a name no game can hold", head + "remove\t" + std::string(56, 'x') + "\nend\n"},
      {"no digest", "tessellon card journal 1\nchoices\t0\t000000\t0\t0\nend\n"},
      {"a placement out of range",
       "tessellon card journal 1\ndigest\t0000000000000001\n"
       "choices\t7\t000000\t0\t0\nend\n"},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.why);
    const CardJournalRead bad = ParseCardJournal(d.text);
    // Damage must be told apart from a journal that was read, and must come with a reason to show.
    EXPECT_EQ(bad.kind, CardJournalRead::Damaged);
    EXPECT_FALSE(bad.reason.empty());
  }
}

}  // namespace
}  // namespace tessellon::testing
