// SPDX-License-Identifier: GPL-3.0-or-later
// A game's ROM file renamed with it, and a check's fix applied, both undone
// as one step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <tuple>

#include "batch/card_fix.h"
#include "document_fixture.h"

namespace tessellon::testing {
namespace {

namespace fs = std::filesystem;

// Gives the document a real ROM folder inside the temporary directory. The tests compare the
// list's names and the folder's files as a whole, so a lost, extra or wrongly renamed file shows
// up as well as a missing change.
class CardDocument : public DocumentTest {
 protected:
  // RomFiles iterates this folder, and a directory iterator throws when the folder does not exist.
  void SetUp() override { fs::create_directory(Roms()); }
  std::string Roms() const { return dir.File("roms"); }
  // `entry` is relative to the ROM folder. The fixed bytes stand in for a ROM, as these tests go
  // by file names.
  void Touch(const std::string& entry) const { WriteBytes(dir.File("roms/" + entry), {1, 2, 3}); }
  // A set, because a directory is listed in no particular order. Names compare by exact case, so a
  // rename from "Sonic.bin" to "sonic.bin" is seen.
  std::set<std::string> RomFiles() const {
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(Roms())) {
      files.insert(entry.path().filename().string());
    }
    return files;
  }
};

// The ROM takes the game's new name but keeps its own extension, case included: "Sonic.BIN"
// becomes "Sonic 2.BIN". Undo and Redo must move the file and the list together.
TEST_F(CardDocument, RenameTakesTheRomAlongAndUndoBringsBothBack) {
  OpenNames({"Sonic", "Tetris"});
  Touch("Sonic.BIN");
  Touch("Tetris.gen");
  // RenameWithRom is given no game; it works on the selected one.
  doc.Select(0);
  const editor::Outcome renamed = doc.RenameWithRom("Sonic 2", Roms());
  ASSERT_TRUE(renamed.Ok()) << renamed.reason;
  EXPECT_EQ(NamesNow(), (Names{"Sonic 2", "Tetris"}));
  EXPECT_EQ(RomFiles(), (std::set<std::string>{"Sonic 2.BIN", "Tetris.gen"}));

  ASSERT_TRUE(doc.Undo().Ok());
  EXPECT_EQ(NamesNow(), (Names{"Sonic", "Tetris"}));
  EXPECT_EQ(RomFiles(), (std::set<std::string>{"Sonic.BIN", "Tetris.gen"}));
  // Undoing the only step brings back the list as opened, so nothing is left to save.
  EXPECT_FALSE(doc.Modified());
  ASSERT_TRUE(doc.Redo().Ok());
  EXPECT_EQ(RomFiles(), (std::set<std::string>{"Sonic 2.BIN", "Tetris.gen"}));

  // Another program moves the file: Undo says so and changes nothing.
  fs::rename(dir.File("roms/Sonic 2.BIN"), dir.File("roms/elsewhere.bin"));
  const editor::Outcome undo = doc.Undo();
  EXPECT_EQ(undo.status, editor::Status::FileRefused);
  EXPECT_NE(undo.reason.find("Sonic 2.BIN"), std::string::npos) << undo.reason;
  EXPECT_EQ(NamesNow(), (Names{"Sonic 2", "Tetris"}));
  // The refused step stays in the history; without it the second Undo below would have nothing to
  // take back.
  EXPECT_TRUE(doc.CanUndo());
  // Said once, the step no longer blocks the history: the next Undo takes
  // the list's change alone and names the file it left.
  const editor::Outcome listAlone = doc.Undo();
  ASSERT_TRUE(listAlone.Ok()) << listAlone.reason;
  EXPECT_TRUE(listAlone.Has(editor::Warning::FilesLeft));
  EXPECT_NE(listAlone.reason.find("Sonic 2.BIN"), std::string::npos) << listAlone.reason;
  EXPECT_EQ(NamesNow(), (Names{"Sonic", "Tetris"}));
  // Undo leaves the moved file where the other program put it.
  EXPECT_TRUE(RomFiles().contains("elsewhere.bin"));
}

// Renaming "Sonic" to "Tetris" would need "Tetris.bin", which another game's ROM holds. The
// refusal must come before anything changes, so the list, both files and the history are checked
// afterwards.
TEST_F(CardDocument, RenameNeverReplacesAFile) {
  OpenNames({"Sonic", "Tetris"});
  Touch("Sonic.bin");
  Touch("Tetris.bin");
  doc.Select(0);
  const editor::Outcome clash = doc.RenameWithRom("Tetris", Roms());
  EXPECT_EQ(clash.status, editor::Status::FileRefused);
  EXPECT_NE(clash.reason.find("Tetris.bin already exists"), std::string::npos) << clash.reason;
  EXPECT_EQ(NamesNow(), (Names{"Sonic", "Tetris"}));
  EXPECT_EQ(RomFiles(), (std::set<std::string>{"Sonic.bin", "Tetris.bin"}));
  EXPECT_EQ(ReadBytes(dir.File("roms/Tetris.bin")), (std::vector<unsigned char>{1, 2, 3}));
  // A refused rename leaves no step behind that Undo would then take back.
  EXPECT_FALSE(doc.CanUndo());

  // A game without ROM file is renamed alone, and says so.
  doc.Select(1);
  fs::remove(dir.File("roms/Tetris.bin"));
  // A missing ROM is only a warning, unlike a taken file name, which refuses the whole rename.
  const editor::Outcome alone = doc.RenameWithRom("Columns", Roms());
  ASSERT_TRUE(alone.Ok());
  EXPECT_TRUE(alone.Has(editor::Warning::RomNotFound));
  EXPECT_EQ(NamesNow(), (Names{"Sonic", "Columns"}));
}

// One plan mixes the kinds of work: a game takes its ROM's spelling, and three ROMs without a game
// get one, two of them under a new file name. The second "Tetris" and "Lost" have no action that
// would settle them and are left with their findings.
TEST_F(CardDocument, FixMakesListAndFolderMatchAsOneStep) {
  OpenNames({"sonic the hedgehog", "Tetris", "Tetris", "Lost"});
  for (const char* rom : {"Sonic The Hedgehog (USA).bin", "Pokémon – Gold.GEN", "Tetris.bin",
                          "Columns.bin", "★.bin"}) {
    Touch(rom);
  }
  const std::string folder = Roms();
  // With the ROM's name preferred, "sonic the hedgehog" becomes "Sonic The Hedgehog (USA)" and
  // that file stays as it is. With the game's name preferred the file would change instead.
  const CardFixPlan plan =
      PlanCardFix(doc.Library(), doc.CheckRoms(folder), folder, std::nullopt, PreferName::Rom);
  ASSERT_EQ(plan.actions.size(), 4u);
  ASSERT_EQ(plan.left.size(), 2u);  // the duplicate and the game without any ROM like it
  EXPECT_EQ(plan.left[0].finding.kind, RomCheckFinding::DuplicateName);
  EXPECT_EQ(plan.left[1].finding.name, "Lost");

  // Kept to show that the single Undo below reverses every file rename of the fix.
  const auto before = RomFiles();
  const editor::CardFixOutcome fixed = doc.ApplyCardFix(plan);
  ASSERT_TRUE(fixed.outcome.Ok());
  for (const editor::CardFixLine& line : fixed.lines) EXPECT_TRUE(line.done) << line.reason;
  // "★" has nothing the console can show, so its game and its file both get the placeholder name.
  EXPECT_TRUE(fixed.outcome.Has(editor::Warning::PlaceholderName));
  // Added games go after the four that were there, so the indexes of the existing games do not
  // move.
  EXPECT_EQ(NamesNow(), (Names{"Sonic The Hedgehog (USA)", "Tetris", "Tetris", "Lost",
                               "Pokemon - Gold", "NewGame", "Columns"}));
  EXPECT_EQ(RomFiles(), (std::set<std::string>{"Sonic The Hedgehog (USA).bin", "Pokemon - Gold.GEN",
                                               "Tetris.bin", "Columns.bin", "NewGame.bin"}));
  // A new check must find just the two problems the plan left, which shows that the fix made no
  // new ones.
  const RomCheckResult after = doc.CheckRoms(folder);
  ASSERT_EQ(after.findings.size(), 2u);
  EXPECT_EQ(after.findings[0].name, "Lost");
  EXPECT_EQ(after.findings[1].kind, RomCheckFinding::DuplicateName);

  ASSERT_TRUE(doc.Undo().Ok());
  EXPECT_EQ(NamesNow(), (Names{"sonic the hedgehog", "Tetris", "Tetris", "Lost"}));
  EXPECT_EQ(RomFiles(), before);
  EXPECT_FALSE(doc.Modified());
}

// A fix adds games only while the list has room: the rest stay undone, their
// ROM files as they were, and the list can still be saved.
TEST_F(CardDocument, AFixAddsNoGameBeyondAFullList) {
  GameLibrary games;
  // One game short of the limit, so the first added game fits and the second does not.
  games.Games.resize(kMaxGamesInFile - 1);
  doc = editor::EditorDocument(std::move(games));
  Touch("Alpha.bin");
  Touch("beta.bin");
  // Built by hand, because PlanCardFix would already leave out the second game. This way the limit
  // inside ApplyCardFix itself is reached.
  CardFixPlan plan;
  plan.romFolder = Roms();
  for (const auto& [rom, newRom, name] :
       {std::tuple{"Alpha.bin", "", "Alpha"}, std::tuple{"beta.bin", "Beta.bin", "Beta"}}) {
    CardFixAction add;
    add.kind = CardFixAction::AddGameForRom;
    add.rom = rom;
    // An empty newRom keeps the file's name, as for "Alpha.bin"; "Beta.bin" asks for a rename
    // along with the new game.
    add.newRom = newRom;
    add.name = name;
    plan.actions.push_back(add);
  }
  const editor::CardFixOutcome fixed = doc.ApplyCardFix(plan);
  ASSERT_EQ(fixed.lines.size(), 2u);
  EXPECT_TRUE(fixed.lines[0].done);
  EXPECT_FALSE(fixed.lines[1].done);
  EXPECT_FALSE(fixed.lines[1].reason.empty());
  EXPECT_EQ(doc.Count(), kMaxGamesInFile);
  EXPECT_EQ(doc.Name(static_cast<int>(kMaxGamesInFile) - 1), "Alpha");
  // "beta.bin" keeps its small letter: a game that cannot be added must not leave its ROM renamed.
  EXPECT_EQ(RomFiles(), (std::set<std::string>{"Alpha.bin", "beta.bin"}));
}

// The plan itself stays within the list's room: a ROM it cannot give a game
// is left out with the reason, before any file moves, and keeps its name.
TEST_F(CardDocument, AFixPlansNoMoreGamesThanTheListHasRoomFor) {
  GameLibrary games;
  games.Games.resize(kMaxGamesInFile - 1);
  doc = editor::EditorDocument(std::move(games));
  // The two escaped bytes are é in UTF-8. The space after them matters, since a hex escape would
  // take a following A or B as one more digit.
  Touch("Caf\xC3\xA9 A.bin");
  Touch("Caf\xC3\xA9 B.bin");
  const CardFixPlan plan = PlanCardFix(doc.Library(), doc.CheckRoms(Roms()), Roms());
  const auto adds = std::count_if(plan.actions.begin(), plan.actions.end(), [](const auto& action) {
    return action.kind == CardFixAction::AddGameForRom;
  });
  // Both ROMs would need a game, but there is one free place, so one gets an action and the other
  // goes to `left`.
  EXPECT_EQ(adds, 1);
  const auto full = std::find_if(plan.left.begin(), plan.left.end(), [](const CardFixLeft& left) {
    return left.why == CardFixLeft::NoRoom;
  });
  // Guards the uses of `full` below, which would read past the end if no entry had this reason.
  ASSERT_NE(full, plan.left.end());
  EXPECT_EQ(full->finding.name, "Caf\xC3\xA9 B.bin");
  EXPECT_NE(full->reason.find("65535"), std::string::npos) << full->reason;

  const editor::CardFixOutcome fixed = doc.ApplyCardFix(plan);
  EXPECT_TRUE(std::all_of(fixed.lines.begin(), fixed.lines.end(),
                          [](const editor::CardFixLine& line) { return line.done; }));
  EXPECT_EQ(doc.Count(), kMaxGamesInFile);
  // "Café A.bin" got the last place and its plain name. "Café B.bin" keeps its accent, as no game
  // was made for it.
  EXPECT_EQ(RomFiles(), (std::set<std::string>{"Cafe A.bin", "Caf\xC3\xA9 B.bin"}));
}

// The plan describes the card as it was at the check, so each action has to be tested against the
// folder again when it is applied. An action that no longer fits is reported on its own line and
// does not stop the others.
TEST_F(CardDocument, FixReportsWhatChangedOnTheCardMeanwhileAndDoesTheRest) {
  OpenNames({"sonic", "Zed"});
  Touch("Sonic.bin");
  Touch("Kontra.bin");
  Touch("Pokémon.bin");
  Touch("Zed.bin");
  const std::string folder = Roms();
  const CardFixPlan plan =
      PlanCardFix(doc.Library(), doc.CheckRoms(folder), folder, std::nullopt, PreferName::Game);
  // The three are Sonic.bin to the game's "sonic", a game for Kontra.bin, and a game for
  // Pokémon.bin with the file renamed to Pokemon.bin. "Zed" already matches its ROM.
  ASSERT_EQ(plan.actions.size(), 3u);
  // Between the check and the fix another program renames one ROM and
  // takes the name another would get.
  fs::rename(dir.File("roms/Kontra.bin"), dir.File("roms/Contra.bin"));
  // Takes the name planned for Pokémon.bin, which must then be refused rather than written over
  // this file.
  Touch("Pokemon.bin");

  const editor::CardFixOutcome fixed = doc.ApplyCardFix(plan);
  // The whole still counts as done although two of its three lines fail; callers have to look at
  // the lines for those.
  ASSERT_TRUE(fixed.outcome.Ok());
  ASSERT_EQ(fixed.lines.size(), 3u);
  std::set<std::string> reasons;
  int done = 0;
  for (const editor::CardFixLine& line : fixed.lines) {
    // Adds 1 for a line that was done and 0 for one that was not.
    done += line.done;
    if (!line.done) reasons.insert(line.reason);
  }
  EXPECT_EQ(done, 1);
  EXPECT_EQ(reasons,
            (std::set<std::string>{"Kontra.bin is no longer there", "Pokemon.bin already exists"}));
  // Neither failed ROM has left a game behind in the list.
  EXPECT_EQ(NamesNow(), (Names{"sonic", "Zed"}));
  EXPECT_TRUE(RomFiles().contains("sonic.bin")) << "the ROM took the game's name";
  EXPECT_TRUE(RomFiles().contains("Pokémon.bin"));
}

TEST_F(CardDocument, TypedNamesAreTransliteratedOnlyWhenAskedTo) {
  // Without transliteration é, the dash and the Cyrillic letters are dropped, and the two spaces
  // around the dash remain: typed text is not closed up.
  EXPECT_EQ(doc.TypedName("Pokémon – Жук"), "Pokmon  ");
  doc.SetTransliterateTyped(true);
  EXPECT_EQ(doc.TypedName("Pokémon – Жук"), "Pokemon - Zhuk");
}

// Reads every path as one plain picture.
class AnyPictureReader final : public PictureReader {
 public:
  PictureRead Read(const std::string&, Placement) const override {
    PictureRead read;
    read.kind = PictureRead::Ok;
    read.bitmap = Bitmap(kPictureWidth, kPictureHeight, MakeColor(10, 200, 10));
    read.sourceWidth = kPictureWidth;
    read.sourceHeight = kPictureHeight;
    return read;
  }
};

// The three imports take their game names from file names, so each must give the placeholder and
// the warning for a name with no character to show, while "Tetris" beside it comes in as usual.
TEST_F(CardDocument, EveryImportNamesAFileOfUnshowableCharactersWithThePlaceholderAndWarns) {
  // The files written below hold a single byte and are no pictures, so the picture import needs a
  // reader that accepts anything.
  doc.UsePictureReader(std::make_shared<AnyPictureReader>());
  const struct {
    const char* name;
    const char* entry;
    // Reduces imports with results of their own to the common Outcome, so one loop can check them
    // all.
    std::function<editor::Outcome(const std::string& folder)> import;
  } cases[] = {
      {"pictures", "\u65E5\u672C.png",
       [this](const std::string& folder) { return doc.ImportPictures(folder).outcome; }},
      {"ROM list", "\u65E5\u672C.bin",
       [this](const std::string& folder) { return doc.ImportRoms(folder).outcome; }},
      {"games from ROMs", "\u65E5\u672C.bin",
       [this](const std::string& folder) { return doc.ImportGames(folder, std::nullopt).outcome; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts every row from an empty list; otherwise games from the row before would show up among
    // the names.
    OpenNames({});
    const std::string folder = dir.File(std::string("in ") + c.name);
    fs::create_directory(folder);
    WriteBytes(folder + "/" + c.entry, {1});
    // Takes the extension of the row's other file, .png or .bin, so that the import under test
    // picks it up as well.
    WriteBytes(folder + "/Tetris" + fs::path(c.entry).extension().string(), {1});
    const editor::Outcome imported = c.import(folder);
    ASSERT_TRUE(imported.Ok()) << imported.reason;
    EXPECT_TRUE(imported.Has(editor::Warning::PlaceholderName));
    Names names = NamesNow();
    // The order of import is not under test. The expected names are written in sorted order, which
    // holds as long as the placeholder sorts before "Tetris".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Names{kDefaultGameName, "Tetris"}));

    // A name with a character to show gives no warning.
    fs::remove(folder + "/" + c.entry);
    EXPECT_FALSE(c.import(folder).Has(editor::Warning::PlaceholderName));
  }
}

TEST_F(CardDocument, FixPairsAGameWithARomWhoseNameTheRulesWouldChange) {
  // The ROM's name has two spaces, which no game name keeps: it is still
  // the game's ROM, not a game of its own.
  OpenNames({"Stripe Racer", "Cafe Racer"});
  Touch("Stripe  Racer [!].bin");
  Touch("Café  Racer.bin");
  const std::string folder = Roms();
  // Both preferences start from the same list and files, which the Undo at the end of the loop
  // restores. With Rom the first game also gains "[!]"; with Game only the files change.
  for (const PreferName prefer : {PreferName::Rom, PreferName::Game}) {
    const CardFixPlan plan =
        PlanCardFix(doc.Library(), doc.CheckRoms(folder), folder, std::nullopt, prefer);
    // The text after << is evaluated only on failure, so front() is never called on an empty list.
    ASSERT_TRUE(plan.left.empty()) << plan.left.front().finding.name;
    ASSERT_TRUE(doc.ApplyCardFix(plan).outcome.Ok());
    // Checking again must find nothing; if the new names still differed, every fix would be
    // followed by another.
    EXPECT_TRUE(doc.CheckRoms(folder).findings.empty());
    EXPECT_EQ(doc.Count(), 2u) << "no game added";
    if (prefer == PreferName::Rom) {
      EXPECT_EQ(NamesNow(), (Names{"Stripe Racer [!]", "Cafe Racer"}));
      EXPECT_EQ(RomFiles(), (std::set<std::string>{"Stripe Racer [!].bin", "Cafe Racer.bin"}));
    } else {
      EXPECT_EQ(NamesNow(), (Names{"Stripe Racer", "Cafe Racer"}));
      EXPECT_EQ(RomFiles(), (std::set<std::string>{"Stripe Racer.bin", "Cafe Racer.bin"}));
    }
    ASSERT_TRUE(doc.Undo().Ok());
  }
}

// PlanTidyNames decides the names, PlanTidyRenames adds the ROM files, and ApplyCardFix carries
// out both, so tidying gets the same single Undo step as a check's fix.
TEST_F(CardDocument, TidyNamesRenamesGamesAndTheirRomsAsOneStep) {
  OpenNames({"Lion King, The (Europe)", "Sonic (USA) [!]", "Aladdin (USA)", "Aladdin (Europe)",
             "Ecco (Rev A)"});
  Touch("Lion King, The (Europe).bin");
  Touch("Sonic (USA) [!].GEN");
  Touch("Ecco (Rev A).bin");
  Touch("ecco.txt");  // not a ROM: no reason to leave Ecco alone
  const TidyPlan tidy = PlanTidyNames(doc.Library(), TidyRules{});
  ASSERT_EQ(tidy.clashes.size(), 1u) << "the two Aladdins would become one name";
  const CardFixPlan card = PlanTidyRenames(doc.Library(), tidy, Roms());
  // The two Aladdins are reported in tidy.clashes, not here; `left` would hold a game whose ROM
  // could not follow its new name.
  EXPECT_TRUE(card.left.empty());
  const editor::CardFixOutcome tidied = doc.ApplyCardFix(card);
  ASSERT_TRUE(tidied.outcome.Ok()) << tidied.outcome.reason;
  EXPECT_EQ(NamesNow(),
            (Names{"The Lion King", "Sonic", "Aladdin (USA)", "Aladdin (Europe)", "Ecco"}));
  EXPECT_EQ(RomFiles(),
            (std::set<std::string>{"The Lion King.bin", "Sonic.GEN", "Ecco.bin", "ecco.txt"}));

  ASSERT_TRUE(doc.Undo().Ok());
  EXPECT_EQ(NamesNow()[0], "Lion King, The (Europe)");
  EXPECT_EQ(RomFiles(), (std::set<std::string>{"Lion King, The (Europe).bin", "Sonic (USA) [!].GEN",
                                               "Ecco (Rev A).bin", "ecco.txt"}));
}

TEST_F(CardDocument, TidyNamesLeavesAGameWhoseNewRomNameIsTakenAndRenamesTheRestWithoutFolder) {
  OpenNames({"Sonic (USA)", "Tails (USA)"});
  Touch("Sonic (USA).bin");
  // The file system may tell "SONIC.bin" and "Sonic.bin" apart, but the plan has to treat them as
  // one name.
  Touch("SONIC.bin");  // another file carries the name Sonic's ROM would get
  const TidyPlan tidy = PlanTidyNames(doc.Library(), TidyRules{});
  const CardFixPlan card = PlanTidyRenames(doc.Library(), tidy, Roms());
  ASSERT_EQ(card.left.size(), 1u);
  // The entry gives the file name that was wanted, not the spelling of the file that holds it.
  EXPECT_EQ(card.left[0].file, "Sonic.bin");
  ASSERT_TRUE(doc.ApplyCardFix(card).outcome.Ok());
  // "Tails (USA)" has no ROM in the folder and is renamed all the same.
  EXPECT_EQ(NamesNow(), (Names{"Sonic (USA)", "Tails"}));

  // Without a ROM folder only the names change; a game renamed after the
  // plan was made is left to its new name.
  const TidyPlan later = PlanTidyNames(doc.Library(), {});
  ASSERT_EQ(later.changes.size(), 1u);
  doc.Select(0);
  ASSERT_TRUE(doc.Rename("Sonic (Europe)").Ok());
  // The plan expects "Sonic (USA)" and the game is now "Sonic (Europe)", so the entry no longer
  // applies and gives no action.
  const CardFixPlan stale = PlanTidyRenames(doc.Library(), later, "");
  EXPECT_TRUE(stale.actions.empty());
  const CardFixPlan names = PlanTidyRenames(doc.Library(), PlanTidyNames(doc.Library(), {}), "");
  ASSERT_TRUE(doc.ApplyCardFix(names).outcome.Ok());
  EXPECT_EQ(NamesNow(), (Names{"Sonic", "Tails"}));
  // The game is now "Sonic" while its ROM is still "Sonic (USA).bin": with an empty folder name no
  // file is touched.
  EXPECT_EQ(RomFiles(), (std::set<std::string>{"Sonic (USA).bin", "SONIC.bin"}));
}

}  // namespace
}  // namespace tessellon::testing
