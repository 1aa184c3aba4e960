// SPDX-License-Identifier: GPL-3.0-or-later
// New, Open, Save, Save As, Exit and the question before changes are lost.
#include <QLineEdit>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "batch/card_fix.h"
#include "batch/card_journal.h"
#include "container/file_identity.h"
#include "container/save_history.h"
#include "language/language_list.h"
#include "support/block_in_place.h"
#include "support/file_size_limit.h"
#include "window_fixture.h"

namespace tessellon::testing {
namespace {

using ui::BoxAnswer;
using ui::BoxKind;
using Names = std::vector<std::string>;

// The tests drive the window by queueing file names and answers in `dialogs`, firing menu commands
// with Trigger, and then comparing the window, the library and the bytes on disk. Queueing comes
// first because a command may open its dialog before Trigger returns.
class FileCommandsTest : public WindowTest {
 protected:
  // Reads the file into a library of its own, so the names are those stored on disk and not those
  // the window holds. A failed read is recorded with EXPECT, since ASSERT cannot be used in a
  // function that returns a value.
  Names NamesInFile(const std::string& path) {
    GameLibrary read;
    EXPECT_EQ(ReadMdbFile(path, read).result, MdbReadOk);
    Names names;
    for (const Game& game : read.Games) names.push_back(EntryNameBytes(game.Entry()));
    return names;
  }

  // A path whose file cannot be created, even by root: its folder is missing.
  std::string Uncreatable() const { return dir.File("no-such-folder/MDB.DAT"); }

  // A modified window whose library came from `path`.
  void ModifiedFrom(const std::string& path) {
    // Opening comes before adding, so the window ends one game ahead of the file: with {"Alpha"}
    // on disk it holds Alpha and NewGame until a save.
    dialogs.openPaths.push_back(QString::fromStdString(path));
    Trigger("NOpen");
    Trigger("NAddGame");
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(library().Modified);
  }
};

TEST_F(FileCommandsTest, OpenFillsTheListAndShowsTheFirstGame) {
  const std::string path = WriteLibraryFile({"Alpha", "Beta", "Gamma"});
  dialogs.openPaths.push_back(QString::fromStdString(path));
  Trigger("NOpen");
  EXPECT_EQ(ListLines(), (Names{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(library().FilePath, path);
  EXPECT_EQ(document.Current(), 0);
  // The document's current game and the highlighted row of the list are separate states, so both
  // must land on the first game.
  EXPECT_EQ(HighlightedRow(), 0);
  EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("Alpha"));
  EXPECT_EQ(PanelColor(), GameColor(0));
  EXPECT_FALSE(library().Modified);
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(FileCommandsTest, OpenAfterNoStartsUnmodified) {
  Trigger("NAddGame");
  // The added game makes Open ask about unsaved changes before it shows its file dialog. No lets
  // the opening go on without a save.
  dialogs.answers = {BoxAnswer::No};
  dialogs.openPaths.push_back(QString::fromStdString(WriteLibraryFile({"Alpha"})));
  Trigger("NOpen");
  EXPECT_EQ(ListLines(), Names{"Alpha"});
  EXPECT_FALSE(library().Modified);
  EXPECT_FALSE(Action(ui::Command::Undo)->isEnabled()) << "the earlier changes are gone";
  Trigger("NExit");
  EXPECT_FALSE(form->isVisible()) << "closing asks nothing";
  // The one box is the question Open asked. A question from Exit would make it two.
  EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(FileCommandsTest, OpeningAFileWithoutGamesSelectsNothingAndEmptiesThePanel) {
  OpenGames({"Alpha"});
  // A second name keeps this file apart from the MDB.DAT that WriteLibraryFile writes by default.
  dialogs.openPaths.push_back(QString::fromStdString(WriteLibraryFile({}, "EMPTY.DAT")));
  Trigger("NOpen");
  EXPECT_TRUE(ListLines().empty());
  EXPECT_EQ(document.Current(), -1);
  EXPECT_TRUE(form->nameEdit()->text().isEmpty());
  // With no current game the panel goes white, so Alpha's colour must not linger after the list is
  // emptied.
  EXPECT_EQ(PanelColor(), MakeColor(255, 255, 255));
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(FileCommandsTest, OpeningAnInvalidFileReportsItAndForgetsThePath) {
  // A valid list is opened first, so the empty list, path and panel checked below are the work of
  // the failed opening and not the window's initial state.
  OpenGames({"Alpha"});
  const std::string path = dir.File("junk.dat");
  WriteBytes(path, std::vector<unsigned char>(100, 0x5A));  // shorter than a header
  dialogs.openPaths.push_back(QString::fromStdString(path));
  Trigger("NOpen");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Error);
  // The message goes on with the file and the reason the reader gave, in
  // the window's language.
  EXPECT_EQ(dialogs.boxes[0].text, form->messages().Text(ui::MsgInvalidFile) + u'\n' +
                                       QString::fromStdString(path) +
                                       QStringLiteral(": Файл короче заголовка (256 байт)"));
  EXPECT_EQ(dialogs.boxes[0].caption, form->messages().Text(ui::CapInvalidFile));
  EXPECT_TRUE(ListLines().empty());
  EXPECT_EQ(library().Count(), 0u);
  EXPECT_TRUE(library().FilePath.empty());
  EXPECT_TRUE(form->nameEdit()->text().isEmpty());
  EXPECT_EQ(PanelColor(), MakeColor(255, 255, 255));

  // With no file name, Save asks for one.
  dialogs.savePaths.emplace_back(QString(), 1);
  // The empty name stands for a cancelled dialog. The save stops there, and the single request
  // shows that the old path was not reused.
  Trigger("NSave");
  EXPECT_EQ(dialogs.saveRequests.size(), 1u);
}

TEST_F(FileCommandsTest, OpeningAMissingFileReportsAReadErrorAndClearsTheEditor) {
  OpenGames({"Alpha"});
  const QString missing = QString::fromStdString(dir.File("missing.dat"));
  dialogs.openPaths.push_back(missing);
  Trigger("NOpen");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  // Just the start of the text is compared, because the reason after the colon comes from the
  // system and varies.
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith(form->messages().Text(ui::MsgFileLoadError) + u'\n' +
                                               missing + QStringLiteral(": ")))
      << "the file and the system's reason: " << dialogs.boxes[0].text.toStdString();
  EXPECT_EQ(dialogs.boxes[0].caption, form->messages().Text(ui::CapFileLoadError));
  EXPECT_TRUE(ListLines().empty());
  EXPECT_TRUE(form->nameEdit()->text().isEmpty());
  EXPECT_EQ(PanelColor(), MakeColor(255, 255, 255));
  EXPECT_TRUE(library().FilePath.empty());
  EXPECT_EQ(document.Current(), -1);
}

TEST_F(FileCommandsTest, CancellingTheOpenDialogChangesNothing) {
  OpenGames({"Alpha"});
  const std::string path = library().FilePath;
  // An empty name is what a cancelled dialog returns. It must not be taken for a file that cannot
  // be read, which would clear the list.
  dialogs.openPaths.push_back(QString());
  Trigger("NOpen");
  EXPECT_EQ(ListLines(), Names{"Alpha"});
  EXPECT_EQ(library().FilePath, path);
}

TEST_F(FileCommandsTest, NewClearsTheEditorAndKeepsModified) {
  OpenGames({"Alpha"});
  Trigger("NNew");
  EXPECT_TRUE(dialogs.boxes.empty()) << "nothing to ask while unmodified";
  EXPECT_TRUE(ListLines().empty());
  EXPECT_TRUE(library().FilePath.empty());
  EXPECT_FALSE(library().Modified);

  Trigger("NAddGame");
  // No lets New empty the list without a save. Unlike the first New, which began unmodified, this
  // one leaves Modified set although the list is now empty.
  dialogs.answers = {BoxAnswer::No};
  Trigger("NNew");
  EXPECT_TRUE(ListLines().empty());
  EXPECT_TRUE(library().Modified) << "a later close still asks";
}

TEST_F(FileCommandsTest, SaveAsAddsTheDefaultExtensionAndClearsModified) {
  Trigger("NAddGame");
  // The typed name has no extension, so "games" must be written as games.DAT, and the library must
  // remember that full name.
  dialogs.savePaths.emplace_back(QString::fromStdString(dir.File("games")), 1);
  Trigger("NSaveAs");
  const std::string written = dir.File("games.DAT");
  EXPECT_EQ(NamesInFile(written), Names{"NewGame"});
  EXPECT_EQ(library().FilePath, written);
  EXPECT_FALSE(library().Modified);
  EXPECT_EQ(dialogs.saveRequests.back().defaultSuffix, QStringLiteral("DAT"));
}

// Save As and Save picture write to a name the user typed; a file already
// there is replaced only after a Yes, checked for the name with its extension.
TEST_F(FileCommandsTest, SavesAskBeforeReplacingAnExistingFile) {
  OpenGames({"Alpha", "Beta"});
  struct Case {
    const char* command;
    std::string existing;  // the file already there
    std::string typed;     // the name typed into the dialog
    // The file type chosen in the dialog, which decides the extension added to a bare name: with
    // entry 4, "shot" becomes shot.png.
    int entry;
    BoxAnswer answer;
  };
  // Each command gets a full name answered No and a bare name answered Yes. The bare names prove
  // that the extension is added before the check: no file is called "TARGET", so looking for that
  // name would raise no question.
  const Case cases[] = {
      {"NSaveAs", "TARGET.DAT", "TARGET.DAT", 1, BoxAnswer::No},
      {"NSaveAs", "TARGET.DAT", "TARGET", 1, BoxAnswer::Yes},
      {"NSaveImage", "shot.bmp", "shot.bmp", 1, BoxAnswer::No},
      {"NSaveImage", "shot.png", "shot", 4, BoxAnswer::Yes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.typed);
    const std::string existing = dir.File(c.existing);
    // 64 equal bytes are shorter than the 256-byte header of a list, so a list written over them
    // cannot compare equal.
    const std::vector<unsigned char> before(64, 0x42);
    WriteBytes(existing, before);
    dialogs.boxes.clear();
    dialogs.answers = {c.answer};
    dialogs.savePaths.emplace_back(QString::fromStdString(dir.File(c.typed)), c.entry);
    Trigger(c.command);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Question);
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QString::fromStdString(existing)))
        << dialogs.boxes[0].text.toStdString();
    // Asked in the interface language, Russian by default.
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("Заменить")));
    // One comparison covers both answers: after No the old bytes must still be there, after Yes
    // they must have changed.
    EXPECT_EQ(ReadBytes(existing) == before, c.answer == BoxAnswer::No);
  }
  // Only the replaced list became the window's file.
  EXPECT_EQ(library().FilePath, dir.File("TARGET.DAT"));
  EXPECT_EQ(NamesInFile(dir.File("TARGET.DAT")), (Names{"Alpha", "Beta"}));

  // A new name asks nothing.
  dialogs.boxes.clear();
  // The question is tied to the name being taken already, so the same command with an unused name
  // goes straight through.
  dialogs.savePaths.emplace_back(QString::fromStdString(dir.File("fresh.DAT")), 1);
  Trigger("NSaveAs");
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(library().FilePath, dir.File("fresh.DAT"));
}

TEST_F(FileCommandsTest, TheTitleNamesTheFileAndMarksUnsavedChanges) {
  const QString caption = form->messages().Text(ui::MsgWindowTitle);
  EXPECT_EQ(form->windowTitle(), caption) << "a new, unchanged list";
  Trigger("NAddGame");
  // A list without a path shows the placeholder name, and the star follows the name directly.
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Без имени* - ") + caption);
  const std::string path = WriteLibraryFile({"Alpha"});
  dialogs.answers = {BoxAnswer::No};
  dialogs.openPaths.push_back(QString::fromStdString(path));
  Trigger("NOpen");
  EXPECT_EQ(form->windowTitle(), QStringLiteral("MDB.DAT - ") + caption);
  Trigger("NAddGame");
  EXPECT_EQ(form->windowTitle(), QStringLiteral("MDB.DAT* - ") + caption);
  // Undoing the one change brings the list back to what the file holds, so the star goes without a
  // save.
  Trigger("NUndo");
  EXPECT_EQ(form->windowTitle(), QStringLiteral("MDB.DAT - ") + caption);
  // Redo makes the list differ from the file again. Without it the title would have no star for
  // Save to remove.
  Trigger("NRedo");
  Trigger("NSave");
  EXPECT_EQ(form->windowTitle(), QStringLiteral("MDB.DAT - ") + caption);
  dialogs.savePaths.emplace_back(QString::fromStdString(dir.File("other.DAT")), 1);
  Trigger("NSaveAs");
  EXPECT_EQ(form->windowTitle(), QStringLiteral("other.DAT - ") + caption);
}

// A list cut short keeps its first games: the user may open those, and the
// damaged file is never written.
TEST_F(FileCommandsTest, ADamagedListNamesTheReasonAndOffersItsWholeGames) {
  const std::string path = WriteLibraryFile({"A0", "A1", "A2", "A3", "A4", "A5"});
  std::vector<unsigned char> bytes = ReadBytes(path);
  // The pictures start after the header and a table of seven entries, one more than the six games.
  const std::size_t pictures = kHeaderSize + kEntrySize * 7;
  // Four whole picture blocks and 10 bytes of the fifth remain. Games A0 to A3 are therefore
  // complete, which gives the "4 из 6" expected below, while A4 and A5 are lost.
  bytes.resize(pictures + kPictureBlockSize * 4 + 10);
  WriteBytes(path, bytes);

  // Both answers are given for the same damaged file. The second round works because the first
  // wrote nothing and left the window unmodified, so no save question comes before this one.
  for (const BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
    SCOPED_TRACE(answer == BoxAnswer::Yes ? "Yes" : "No");
    dialogs.boxes.clear();
    dialogs.answers = {answer};
    dialogs.openPaths.push_back(QString::fromStdString(path));
    Trigger("NOpen");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    const QString& text = dialogs.boxes[0].text;
    EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Question);
    EXPECT_TRUE(text.startsWith(form->messages().Text(ui::MsgInvalidFile)));
    EXPECT_TRUE(text.contains(QString::fromStdString(path))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Файл слишком короток для 6 игр")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("4 из 6"))) << text.toStdString();
    EXPECT_EQ(ReadBytes(path), bytes) << "nothing written";
    // The path stays empty even when the whole games are taken over. That is what keeps a later
    // Save from writing the short list over the damaged file.
    EXPECT_TRUE(library().FilePath.empty());
    EXPECT_FALSE(library().Modified);
    if (answer == BoxAnswer::No) {
      EXPECT_TRUE(ListLines().empty());
    } else {
      EXPECT_EQ(ListLines(), (Names{"A0", "A1", "A2", "A3"}));
      EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("A0"));
      EXPECT_EQ(PanelColor(), GameColor(0));
    }
  }
  // Saving asks for a new name.
  dialogs.savePaths.emplace_back(QString::fromStdString(dir.File("rescued.DAT")), 1);
  // The last round answered Yes, so the window holds the four games. Having no path, Save goes
  // through the Save As dialog.
  Trigger("NSave");
  EXPECT_EQ(NamesInFile(dir.File("rescued.DAT")), (Names{"A0", "A1", "A2", "A3"}));
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(FileCommandsTest, SaveWritesToTheOpenedFile) {
  const std::string path = WriteLibraryFile({"Alpha", "Beta"});
  ModifiedFrom(path);
  Trigger("NSave");
  EXPECT_EQ(NamesInFile(path), (Names{"Alpha", "Beta", "NewGame"}));
  EXPECT_FALSE(library().Modified);
  EXPECT_EQ(library().FilePath, path);
  // A list with a path is saved without the file dialog.
  EXPECT_TRUE(dialogs.saveRequests.empty());
}

TEST_F(FileCommandsTest, SaveAsksBeforeReplacingAFileAnotherProgramChanged) {
  const std::string path = WriteLibraryFile({"Alpha"});
  ModifiedFrom(path);
  // The default name is the same MDB.DAT, so this replaces the opened file while the window still
  // holds Alpha and NewGame.
  WriteLibraryFile({"Theirs"});
  const auto theirs = ReadBytes(path);

  dialogs.answers = {BoxAnswer::No};
  Trigger("NSave");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Question);
  EXPECT_TRUE(dialogs.boxes[0].text.contains(QString::fromStdString(path)));
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("Другая программа изменила файл")))
      << "asked in the interface language: " << dialogs.boxes[0].text.toStdString();
  EXPECT_EQ(ReadBytes(path), theirs) << "No keeps the other program's file";
  EXPECT_TRUE(library().Modified);

  // A No must not make the window accept the other program's file as its own: the next Save has to
  // ask again, which brings the boxes to two.
  dialogs.answers = {BoxAnswer::Yes};
  Trigger("NSave");
  EXPECT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(NamesInFile(path), (Names{"Alpha", "NewGame"}));
  EXPECT_FALSE(library().Modified);
  EXPECT_EQ(dialogs.unscripted, 0);
}

// Another program cuts the open list short or zeroes a block in place. Save
// (after its question), Save As to a new name and Exit -> Save all store the
// list the window shows, and the title loses its mark only then.
TEST_F(FileCommandsTest, EverySaveAfterAnotherProgramDamagedTheFileStoresTheListShown) {
  // Each entry pairs a name for the failure messages with a function that damages the file in
  // place. One changes its length, the other leaves the length alone, so a check of the size would
  // miss the second.
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> damages = {
      {"cut short", [](const std::string& path) { std::filesystem::resize_file(path, 5000); }},
      {"a block zeroed", [](const std::string& path) {
         // Opening for both reading and writing keeps the existing contents; writing alone would
         // empty the file first.
         std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
         // In a file of two games the last picture block starts one block before the end, so this
         // wipes Beta's picture.
         file.seekp(static_cast<std::streamoff>(MdbFileSize(2) - kPictureBlockSize));
         file.write(std::string(kPictureBlockSize, '\0').data(), kPictureBlockSize);
       }}};
  enum Way { Save, SaveAsNewName, ExitAndSave };
  for (const auto& [name, damage] : damages) {
    for (const Way way : {Save, SaveAsNewName, ExitAndSave}) {
      const std::string what = std::string(name) + ", way " + std::to_string(way);
      // The same window serves all six rounds, and the Exit round hides it, so it is shown again
      // here.
      form->show();
      dialogs.boxes.clear();
      // Writes an undamaged list over what the previous round left. The previous round also ended
      // with a save, so opening this list asks nothing.
      const std::string path = WriteLibraryFile({"Alpha", "Beta"});
      ModifiedFrom(path);
      ASSERT_TRUE(form->windowTitle().contains(u'*'));
      damage(path);
      const auto damaged = ReadBytes(path);

      std::string saved = path;
      switch (way) {
        case Save:
          // No must leave both the damaged file and the star as they are. The second Save then
          // asks again and stores the list.
          dialogs.answers = {BoxAnswer::No};
          Trigger("NSave");
          EXPECT_EQ(ReadBytes(path), damaged) << what;
          EXPECT_TRUE(form->windowTitle().contains(u'*')) << what;
          dialogs.answers = {BoxAnswer::Yes};
          Trigger("NSave");
          break;
        case SaveAsNewName:
          saved = dir.File("elsewhere.dat");
          // The second kind of damage meets the file saved under the first. Removing it keeps Save
          // As from asking whether to replace it.
          std::filesystem::remove(saved);
          dialogs.savePaths.push_back({QString::fromStdString(saved), 1});
          Trigger("NSaveAs");
          EXPECT_EQ(ReadBytes(path), damaged) << what;
          break;
        case ExitAndSave:
          // The first Yes answers the question about unsaved changes, the second the question
          // about replacing a file that was changed outside.
          dialogs.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
          Trigger("NExit");
          EXPECT_FALSE(form->isVisible()) << what;
          break;
      }
      EXPECT_EQ(NamesInFile(saved), (Names{"Alpha", "Beta", "NewGame"})) << what;
      EXPECT_FALSE(form->windowTitle().contains(u'*')) << what;
      // Questions are expected on the way, but an error box would mean that the damage got in the
      // way of storing the list.
      for (const auto& box : dialogs.boxes) {
        EXPECT_TRUE(box.kind == BoxKind::Question || box.kind == BoxKind::SaveQuestion)
            << what << ": " << box.text.toStdString();
      }
      EXPECT_EQ(dialogs.unscripted, 0) << what;
    }
  }
}

// A list too large to hold its pictures reads them from the file; the
// question before replacing the file names the games another program changed
// there and what is stored for each, and Save As asks the same.
TEST_F(FileCommandsTest, ReplacingAFileWithChangedPicturesNamesThemAndWhatIsStored) {
  // With 0 here even three games count as too many to hold their pictures, so the pictures stay in
  // the file and are exposed to later changes.
  document.SetReadOptions(MdbReadOptions{0});
  const std::string path = WriteLibraryFile({"Red", "Green", "Blue"});
  dialogs.openPaths.push_back(QString::fromStdString(path));
  Trigger("NOpen");
  // Renames the current game, Red, which Open selected. The question must use this new name and
  // not the one in the file.
  document.Rename("Rouge");
  // Copies game 2's block over game 0's in a file of three games. Rouge then has another readable
  // picture in the file.
  CopyBlockInPlace(path, 3, 2, 0);
  // Cuts the last 100 bytes off Blue's block, so no whole picture is left for it and a black one
  // would be stored. Green's block is untouched, which is why the question must not name it.
  std::filesystem::resize_file(path, MdbFileSize(3) - 100);

  dialogs.answers = {BoxAnswer::No};
  Trigger("NSave");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  const QString question = dialogs.boxes[0].text;
  EXPECT_TRUE(question.contains(QStringLiteral("Rouge: изображение, которое теперь в файле")))
      << question.toStdString();
  EXPECT_TRUE(question.contains(QStringLiteral("Blue: чёрное изображение")))
      << question.toStdString();
  EXPECT_FALSE(question.contains(QStringLiteral("Green"))) << question.toStdString();

  const std::string elsewhere = dir.File("elsewhere.dat");
  dialogs.savePaths.push_back({QString::fromStdString(elsewhere), 1});
  dialogs.answers = {BoxAnswer::No};
  // Nothing exists under the new name, so this question is about the changed pictures and not
  // about replacing a file. A No must not leave even an empty file there.
  Trigger("NSaveAs");
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_TRUE(dialogs.boxes[1].text.contains(QStringLiteral("Blue: чёрное изображение")));
  EXPECT_FALSE(std::filesystem::exists(elsewhere));

  // After the No, Save As starts over from its dialog, so the name is queued again.
  dialogs.savePaths.push_back({QString::fromStdString(elsewhere), 1});
  dialogs.answers = {BoxAnswer::Yes};
  Trigger("NSaveAs");
  EXPECT_EQ(NamesInFile(elsewhere), (Names{"Rouge", "Green", "Blue"}));
  EXPECT_FALSE(library().Modified);
  EXPECT_EQ(dialogs.unscripted, 0);
}

TEST_F(FileCommandsTest, AnEarlierSaveOpensAsItsListWithChangesThatSavePutsBack) {
  const std::string path = WriteLibraryFile({"Alpha"});
  ModifiedFrom(path);
  Trigger("NSave");
  ASSERT_EQ(NamesInFile(path), (Names{"Alpha", "NewGame"}));
  const std::string history = document.SaveOptions().historyFolder;
  // Without a history folder no earlier list would be kept and there would be nothing to open
  // below.
  ASSERT_FALSE(history.empty());
  const std::vector<HistoryEntry> kept = ListHistory(history, path);
  // The one copy is the list that the save replaced, holding just Alpha.
  ASSERT_EQ(kept.size(), 1u);

  dialogs.openPaths.push_back(QString::fromStdString(kept[0].path));
  Trigger("NOpenEarlier");
  ASSERT_FALSE(dialogs.openRequests.empty());
  EXPECT_EQ(dialogs.openRequests.back().startFolder.toStdString(),
            std::filesystem::path(kept[0].path).parent_path().string())
      << "the dialog starts among the open list's copies";
  EXPECT_EQ(ListLines(), Names{"Alpha"});
  // The path is still that of the open list and not of the copy, so the next Save puts the earlier
  // list back in its place and leaves the history alone.
  EXPECT_EQ(library().FilePath, path);
  // The window shows Alpha while the file holds Alpha and NewGame, so the earlier list counts as
  // an unsaved change.
  EXPECT_TRUE(library().Modified);
  EXPECT_TRUE(form->windowTitle().contains(u'*'));

  Trigger("NSave");
  EXPECT_EQ(NamesInFile(path), Names{"Alpha"});
  EXPECT_FALSE(library().Modified);
  EXPECT_EQ(ListHistory(history, path).size(), 2u) << "the list it replaced is kept too";
  // The message is built just when the check fails, so front() is called on a list that then has a
  // box in it.
  EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front().text.toStdString();
}

TEST_F(FileCommandsTest, ASaveWhoseHistoryCannotBeKeptSavesAndSaysSo) {
  const std::string path = WriteLibraryFile({"Alpha"});
  ModifiedFrom(path);
  // A file where the history's folder would be.
  const std::string history = dir.File("history");
  // A folder cannot be created under a name a file already has, so keeping the history fails while
  // the list's own file stays writable.
  testing::WriteBytes(history, {1});
  // The options are copied and one field is changed, so the rest of the save behaves as usual.
  MdbSaveOptions save = document.SaveOptions();
  save.historyFolder = history;
  document.SetSaveOptions(save);
  Trigger("NSave");
  EXPECT_EQ(NamesInFile(path), (Names{"Alpha", "NewGame"}));
  EXPECT_FALSE(library().Modified);
  // The list itself was stored, so the trouble with the history is told in the banner and not in a
  // box that has to be answered.
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(NoticeText(*form).startsWith(QStringLiteral("Список сохранён")))
      << NoticeText(*form).toStdString();
  EXPECT_TRUE(NoticeText(*form).contains(QString::fromStdString(history)));
}

TEST_F(FileCommandsTest, APictureChangedInTheFileByAnotherProgramIsSaidOncePerOpen) {
  document.SetReadOptions(MdbReadOptions{0});
  const std::string path = WriteLibraryFile({"Alpha", "Beta", "Gamma"});
  dialogs.openPaths.push_back(QString::fromStdString(path));
  Trigger("NOpen");
  // Puts game 0's picture over game 1's after the file was opened. Game 1 has not been shown yet,
  // so the change is met when its line is clicked.
  CopyBlockInPlace(path, 3, 0, 1);

  ClickLine(1);
  // Lets pending events run before the banner is looked at.
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialogs.boxes.empty()) << "a notice, in the banner";
  EXPECT_EQ(form->noticeBanner()->Kind(), ui::NoticeKind::Warning);
  EXPECT_TRUE(NoticeText(*form).startsWith(QStringLiteral("Изображение игры не удаётся")))
      << NoticeText(*form).toStdString();
  EXPECT_TRUE(NoticeText(*form).contains(QString::fromStdString(path)));
  // Black is shown in place of the changed picture, not the other game's colour that is now in the
  // file.
  EXPECT_EQ(PanelColor(), MakeColor(0, 0, 0));

  // Going through the list again, the changed game included, says nothing more.
  form->noticeBanner()->closeButton()->click();
  ClickLine(2);
  ClickLine(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(NoticeText(*form), QString());

  // Opened anew, the file is read as it is now; a later change is said again,
  // in the language file's words.
  form->SetFileTexts(ui::FileTexts::FromLanguage(
      LanguageList::FromFile(QStringLiteral(TESSELLON_SOURCE_DIR "/assets/lang/en.dat"))));
  dialogs.openPaths.push_back(QString::fromStdString(path));
  Trigger("NOpen");
  ClickLine(1);
  // The new opening accepts the block as it stands, so game 1 now properly shows the colour of
  // game 0.
  EXPECT_EQ(PanelColor(), GameColor(0)) << "game 0's picture, as the other program left it";
  // Changes the same block again, this time from game 2. The notice given before the reopening
  // must not silence this one.
  CopyBlockInPlace(path, 3, 2, 1);
  ClickLine(0);
  ClickLine(1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(NoticeText(*form).startsWith(QStringLiteral("The game's picture cannot be read")))
      << NoticeText(*form).toStdString();
  EXPECT_TRUE(NoticeText(*form).contains(QString::fromStdString(path)));
}

TEST_F(FileCommandsTest, AWriteThatFailsPartWayReportsItAndKeepsTheFileAndTheChanges) {
  const std::string path = WriteLibraryFile({"Alpha", "Beta"});
  const auto before = ReadBytes(path);
  ModifiedFrom(path);
  {
    // Room for the copy of the original (2 games), not for the new list (3).
    const FileSizeLimit limit(40000);
    // The limit must really be in force, or the save would succeed and the checks below would fail
    // for a misleading reason.
    ASSERT_TRUE(limit.Active());
    // The limit ends with this block, so it covers the save alone and not the checks that follow.
    Trigger("NSave");
  }

  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Error);
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith(form->messages().Text(ui::MsgFileSaveError) + u'\n' +
                                               QString::fromStdString(path)))
      << dialogs.boxes[0].text.toStdString();
  EXPECT_EQ(dialogs.boxes[0].caption, form->messages().Text(ui::CapFileSaveError));
  EXPECT_TRUE(library().Modified);
  // The list in memory still holds Alpha, Beta and NewGame, so the user can save again.
  EXPECT_EQ(library().Count(), 3u);
  // The failed write must not show in the original file, which keeps its two games byte for byte.
  EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(FileCommandsTest, AFileThatCannotBeCreatedShowsTheSystemMessageAndChangesNothing) {
  const std::string path = WriteLibraryFile({"Alpha"});
  ModifiedFrom(path);
  dialogs.savePaths.emplace_back(QString::fromStdString(Uncreatable()), 1);
  Trigger("NSaveAs");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Tessellon"));
  // A save into a missing folder names the file, then the system's reason.
  const QString prefix = QString::fromStdString(Uncreatable()) + QStringLiteral(": ");
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith(prefix)) << dialogs.boxes[0].text.toStdString();
  // The prefix alone would satisfy the check above, so the length proves that a reason follows it.
  EXPECT_GT(dialogs.boxes[0].text.size(), prefix.size()) << "the system's own description";
  // The name chosen in Save As is adopted after a successful write, so the window stays with the
  // file it came from.
  EXPECT_EQ(library().FilePath, path);
  EXPECT_TRUE(library().Modified);
  EXPECT_FALSE(std::filesystem::exists(Uncreatable()));
}

TEST_F(FileCommandsTest, AListTooLongForTheFileIsRefusedWithItsReason) {
  // One game more than the file's 16-bit count can hold (about 1 GB of records).
  GameLibrary big;
  // The limit is 65535, so this makes 65536 games. Default games are enough, as the count alone
  // causes the refusal.
  big.Games.resize(kMaxGamesInFile + 1);
  const std::string path = dir.File("BIG.DAT");
  // With a path set, Save goes directly to writing and does not stop at the file dialog.
  big.FilePath = path;
  big.Modified = true;
  editor::EditorDocument bigDocument(std::move(big));
  // A second window on its own document, sharing the fixture's dialogs, so its boxes are recorded
  // in the same place.
  ui::MainForm window(dialogs, bigDocument);
  ASSERT_EQ(window.gameList()->model()->rowCount(), static_cast<int>(kMaxGamesInFile + 1));

  window.action(ui::Command::Save)->trigger();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Error);
  EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("65535")));
  EXPECT_EQ(dialogs.boxes[0].caption, form->messages().Text(ui::CapFileSaveError));
  EXPECT_TRUE(bigDocument.Modified());
  // The count is refused before anything is created under the target name.
  EXPECT_FALSE(std::filesystem::exists(path));

  // Closing with Yes does not lose the list either.
  window.show();
  // Yes starts a save, which is refused for the same reason, and the window has to stay open
  // because the list exists nowhere else.
  dialogs.answers = {BoxAnswer::Yes};
  window.close();
  EXPECT_TRUE(window.isVisible());
}

// What the save-changes question does to the asking command, by answer.
struct QuestionCase {
  const char* name;
  BoxAnswer answer;
  bool hasPath;        // the library was opened from a file
  bool saveAsCancels;  // (without a path) the Save As dialog is cancelled
  // Whether the command carries on after the question: New empties the list, Open shows the other
  // file, Exit closes the window.
  bool goesOn;
  // Whether the opened file ends up with the added game.
  bool savedToFile;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const QuestionCase& c, std::ostream* out) { *out << c.name; }

// In the last row there is no path, so Yes leads to Save As. Cancelling that dialog must stop the
// command just as Cancel does, or the changes would be lost.
const QuestionCase kQuestionCases[] = {
    {"Cancel", BoxAnswer::Cancel, true, false, false, false},
    {"No", BoxAnswer::No, true, false, true, false},
    {"YesSaves", BoxAnswer::Yes, true, false, true, true},
    {"YesButSaveAsCancelled", BoxAnswer::Yes, false, true, false, false},
};

// Runs every row of the table against New, Open and Exit. Each test calls Prepare, then its
// command, then ExpectSaved, and checks for itself whether the command went on.
class SaveQuestionTest : public FileCommandsTest,
                         public ::testing::WithParamInterface<QuestionCase> {
 protected:
  // Brings the window into the modified state the case needs.
  void Prepare(const std::string& path) {
    if (GetParam().hasPath) {
      ModifiedFrom(path);
    } else {
      Trigger("NAddGame");
    }
    // Set after the window is modified, so the answer is there for the question of the command
    // under test.
    dialogs.answers = {GetParam().answer};
    if (GetParam().saveAsCancels) dialogs.savePaths.emplace_back(QString(), 1);
  }

  void ExpectSaved(const std::string& path) {
    if (GetParam().savedToFile) {
      EXPECT_EQ(NamesInFile(path), (Names{"Alpha", "NewGame"}));
    } else if (GetParam().hasPath) {
      // Cancel and No both leave the file with its one game. A window without a path has no file
      // of its own, so nothing is compared for it.
      EXPECT_EQ(NamesInFile(path), Names{"Alpha"});
    }
    // Stops here if nothing was asked, since the lines below read the first box.
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::SaveQuestion);
    EXPECT_EQ(dialogs.boxes[0].text, form->messages().Text(ui::MsgSaveChanges));
    EXPECT_EQ(dialogs.boxes[0].caption, form->messages().Text(ui::CapSaveChanges));
  }
};

TEST_P(SaveQuestionTest, New) {
  const std::string path = WriteLibraryFile({"Alpha"});
  Prepare(path);
  Trigger("NNew");
  ExpectSaved(path);
  EXPECT_EQ(ListLines().empty(), GetParam().goesOn);
  // The path is empty either because New went on or because there never was one. In the row that
  // cancels Save As, New does not go on, yet the path is still empty.
  EXPECT_EQ(library().FilePath.empty(), GetParam().goesOn || !GetParam().hasPath);
}

TEST_P(SaveQuestionTest, Open) {
  const std::string path = WriteLibraryFile({"Alpha"});
  const std::string other = WriteLibraryFile({"Other"}, "OTHER.DAT");
  Prepare(path);
  // The name is queued just for the rows that get as far as the file dialog.
  if (GetParam().goesOn) dialogs.openPaths.push_back(QString::fromStdString(other));
  Trigger("NOpen");
  ExpectSaved(path);
  EXPECT_EQ(ListLines() == Names{"Other"}, GetParam().goesOn);
  // ModifiedFrom has already used the dialog once for rows with a path. So No gives two requests,
  // Cancel one, and the cancelled Save As none: a stopped Open must not show its dialog.
  EXPECT_EQ(dialogs.openRequests.size(),
            (GetParam().hasPath ? 1u : 0u) + (GetParam().goesOn ? 1u : 0u));
}

TEST_P(SaveQuestionTest, Closing) {
  const std::string path = WriteLibraryFile({"Alpha"});
  Prepare(path);
  Trigger("NExit");
  ExpectSaved(path);
  EXPECT_EQ(form->isVisible(), !GetParam().goesOn);
}

// Names each run after its row, as in Answers/SaveQuestionTest.New/YesSaves. Such names may hold
// letters, digits and underscores but no spaces.
INSTANTIATE_TEST_SUITE_P(Answers, SaveQuestionTest, ::testing::ValuesIn(kQuestionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileCommandsTest, ClosingAfterAFailedSaveKeepsTheWindowOpen) {
  Trigger("NAddGame");
  dialogs.answers = {BoxAnswer::Yes};
  dialogs.savePaths.emplace_back(QString::fromStdString(Uncreatable()), 1);
  form->close();
  EXPECT_TRUE(form->isVisible());
  // The first box is the question about the changes, the second the error from the save it
  // started.
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].caption, QStringLiteral("Tessellon"));
  EXPECT_TRUE(library().Modified);
  EXPECT_EQ(library().Count(), 1u);
}

TEST_F(FileCommandsTest, SaveWaitsForAnotherProgramsLockAndNoticesWhatItSaved) {
  const std::string path = WriteLibraryFile({"Alpha"});
  ModifiedFrom(path);
  // Held in an optional so that the lock can be released in the middle of a save, from the
  // callback below.
  std::optional<FileLock> theirs(std::in_place, path);
  ASSERT_TRUE(theirs->Held());

  // Not waiting: nothing is written.
  const auto before = ReadBytes(path);
  // No declines to wait for the lock, so the save is given up with the changes still pending.
  dialogs.answers = {BoxAnswer::No};
  Trigger("NSave");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Question);
  EXPECT_TRUE(dialogs.boxes[0].text.contains(QString::fromStdString(path)));
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_TRUE(library().Modified);

  // Waiting: the other program saves and lets go while the window waits;
  // the window then sees that save instead of writing over it.
  dialogs.answers = {BoxAnswer::Yes, BoxAnswer::No};
  // Called while a question is being asked. The first call saves and releases; later calls find
  // the lock gone and return, so the file is not written twice.
  dialogs.onAsk = [&] {
    if (!theirs) return;
    // Written before the lock is released, so the waiting save cannot get in between and miss the
    // change.
    WriteLibraryFile({"Theirs"});
    theirs.reset();
  };
  Trigger("NSave");
  // One box from the refused wait, then two from this save: the wait and the changed file.
  ASSERT_EQ(dialogs.boxes.size(), 3u);
  EXPECT_TRUE(dialogs.boxes[2].text.startsWith(QStringLiteral("Другая программа изменила файл")))
      << dialogs.boxes[2].text.toStdString();
  EXPECT_EQ(NamesInFile(path), Names{"Theirs"});
  EXPECT_TRUE(library().Modified);
  EXPECT_EQ(dialogs.unscripted, 0);
}

// Adds a folder of ROM files beside the list. The list names just Alpha, so the second file has no
// game yet, and its accented name is one that the card fix changes.
class CardFileCommandsTest : public FileCommandsTest {
 protected:
  void SetUp() override {
    FileCommandsTest::SetUp();
    MakeCard();
  }
  // Also run again for each case of a table: the card as it was at first.
  void MakeCard() {
    // Clears the whole folder, because a file renamed in an earlier round would otherwise stay
    // beside the fresh ones.
    std::filesystem::remove_all(Roms());
    std::filesystem::create_directory(Roms());
    // The name is spelled as UTF-8 bytes. The space after \xA9 also ends the escape, which would
    // swallow a following hexadecimal digit.
    for (const char* rom : {"Alpha.bin", "Caf\xC3\xA9 Racer.bin"})
      WriteBytes(Roms() + "/" + rom, {1});
    list = WriteLibraryFile({"Alpha"});
  }
  std::string Roms() const { return dir.File("roms"); }
  // Returned as a set because a folder is listed in no particular order.
  std::set<std::string> RomFiles() const {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Roms())) {
      files.insert(entry.path().filename().string());
    }
    return files;
  }
  // Checks the ROM files, plans the fix from the result and applies it. The files are renamed at
  // once, while the list's own changes wait for a save. The document is a parameter so that one
  // outside the window can be fixed too.
  void Fix(editor::EditorDocument& on) {
    ASSERT_TRUE(
        on.ApplyCardFix(PlanCardFix(on.Library(), on.CheckRoms(Roms()), Roms())).outcome.Ok());
  }
  const std::set<std::string> before{"Alpha.bin", "Caf\xC3\xA9 Racer.bin"};
  const std::set<std::string> fixed{"Alpha.bin", "Cafe Racer.bin"};
  std::string list;
};

TEST_F(CardFileCommandsTest, LettingTheChangesGoPutsTheRenamedRomFilesBack) {
  dialogs.openPaths.push_back(QString::fromStdString(list));
  Trigger("NOpen");
  Fix(document);
  // Without a rename there would be nothing to put back, and the check after New would pass for no
  // reason.
  ASSERT_EQ(RomFiles(), fixed);
  dialogs.answers = {BoxAnswer::No};
  Trigger("NNew");
  EXPECT_EQ(RomFiles(), before);
  // The journal goes once the files have their old names, so the next opening of this list has no
  // stopped command to ask about.
  EXPECT_FALSE(std::filesystem::exists(CardJournalPath(list)));
  EXPECT_EQ(dialogs.boxes.size(), 1u) << "all went back: nothing more to say";
}

TEST_F(CardFileCommandsTest, OpenAsksWhetherToFinishOrRollBackAStoppedCardCommand) {
  for (const bool finish : {true, false}) {
    SCOPED_TRACE(finish ? "finished" : "rolled back");
    // The first round leaves a renamed file and a longer list, so each round starts from a new
    // card.
    MakeCard();
    {
      // Another run that renamed the files and died before its save.
      editor::EditorDocument stopped;
      // This document is destroyed at the end of the block without a save. The files stay renamed
      // and the list stays old, which is the state Open has to ask about.
      ASSERT_TRUE(stopped.Open(list).Ok());
      Fix(stopped);
    }
    dialogs.boxes.clear();
    // Yes finishes the stopped command, No rolls it back.
    dialogs.answers = {finish ? BoxAnswer::Yes : BoxAnswer::No};
    dialogs.openPaths.push_back(QString::fromStdString(list));
    Trigger("NOpen");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QString::fromStdString(list)));
    EXPECT_EQ(RomFiles(), finish ? fixed : before);
    // Finishing also brings in the game for the renamed file, so the list grows to two. Rolling
    // back leaves the list as the file has it.
    EXPECT_EQ(ListLines(), finish ? (Names{"Alpha", "Cafe Racer"}) : Names{"Alpha"});
    EXPECT_EQ(library().Modified, finish) << "a finished command's changes wait for Save";
    if (finish) {
      // After finishing, the list on disk is still the old one, so it has to be saved before the
      // journal is checked. A rollback needs no save.
      Trigger("NSave");
      EXPECT_EQ(NamesInFile(list), (Names{"Alpha", "Cafe Racer"}));
    }
    EXPECT_FALSE(std::filesystem::exists(CardJournalPath(list)));
    EXPECT_EQ(dialogs.unscripted, 0);
  }
}

TEST_F(FileCommandsTest, UnmodifiedWindowClosesWithoutAQuestion) {
  OpenGames({"Alpha"});
  Trigger("NExit");
  EXPECT_FALSE(form->isVisible());
  // Opening a list is not a change in itself, so Exit has nothing to ask about.
  EXPECT_TRUE(dialogs.boxes.empty());
}

}  // namespace
}  // namespace tessellon::testing
