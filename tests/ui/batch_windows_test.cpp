// SPDX-License-Identifier: GPL-3.0-or-later
// The progress window, the batch commands as the window runs them, the
// language lines of every window, the About window and the Help command.
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "language/built_in_texts.h"
#include "language/language_slots.h"
#include "picture_io/picture_file.h"
#include "ui/card_commands.h"
#include "ui/editor_windows.h"
#include "ui/help_document.h"
#include "ui/message_table.h"
#include "ui/mnemonics.h"
#include "ui/passed_over_report.h"
#include "ui/status_texts.h"
#include "window_fixture.h"

namespace tessellon::testing {
namespace {

namespace fs = std::filesystem;
using ui::BoxKind;
using Names = std::vector<std::string>;

// Also keeps the title each folder chooser was shown with.
class FolderDialogs : public ScriptedDialogs {
 public:
  std::vector<QString> folderTitles;
  // The title is kept before the scripted answer is taken, so a chooser that the script cancels
  // leaves its title too.
  QString ChooseFolder(QWidget* parent, const QString& title, const QString& start) override {
    folderTitles.push_back(title);
    return ScriptedDialogs::ChooseFolder(parent, title, start);
  }
};

// Replaces any earlier content. The default "x" serves the tests in which only a file's name
// matters.
void WriteText(const fs::path& path, const std::string& text = "x") {
  std::ofstream(path, std::ios::binary) << text;
}

// --- The progress window on its own ----------------------------------------

class ProgressWindowTest : public ::testing::Test {
 protected:
  // A plain widget plays the main window here, since a ProgressSession needs only something to
  // disable and to centre on. It is shown first so that its geometry is settled before the
  // progress window is placed.
  void SetUp() override {
    mainWindow.resize(300, 200);
    mainWindow.show();
  }

  // Must stay the first member. Members are built in the order they are declared, and Qt aborts
  // when a QWidget is made before the QApplication exists.
  QApplication& app = TestApplication();
  QWidget mainWindow;
  ui::ProgressForm progress{LanguageList()};
};

// Follows one batch from hidden to shown to closed, then begins a second one on the same
// ProgressForm. The form outlives its sessions, so whatever a session leaves behind, such as the
// bar's value, would show up in the next.
TEST_F(ProgressWindowTest, RefusesTheUserButNotTheBatchAndStartsAgainAtZero) {
  EXPECT_EQ(progress.size(), QSize(441, 33));
  EXPECT_FALSE(progress.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(progress.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_EQ(progress.progressBar()->geometry(), QRect(8, 8, 425, 16));
  EXPECT_EQ(progress.windowTitle(), QStringLiteral("Идёт процесс импорта/экспорта..."));
  EXPECT_FALSE(progress.isVisible()) << "hidden until a batch shows it";

  {
    // The inner braces end the session before the checks below them: its destructor is what closes
    // the form and enables the main window again.
    ui::ProgressSession session(mainWindow, progress);
    EXPECT_TRUE(progress.isVisible());
    EXPECT_FALSE(mainWindow.isEnabled());
    // QRect::center() rounds to whole pixels, and the form's 441 x 33 has odd sides while the main
    // window's 300 x 200 has even ones, so a distance of one pixel still counts as centred.
    EXPECT_LE((progress.geometry().center() - mainWindow.geometry().center()).manhattanLength(), 1)
        << "centred on the main window";
    session.Step(60);
    EXPECT_EQ(progress.progressBar()->value(), 60);

    // close() goes through the same close query as a user's request. The tag is 0 during a batch,
    // so the query refuses, close() returns false and the tag is still 0.
    EXPECT_FALSE(progress.close()) << "the user cannot close it";
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.Tag(), 0);
  }
  EXPECT_FALSE(progress.isVisible()) << "the batch closes it";
  EXPECT_EQ(progress.Tag(), 0) << "the permission is used up";
  EXPECT_TRUE(mainWindow.isEnabled());

  // This session lasts to the end of the test. The bar stood at 60 when the first one ended, so a
  // 0 here must have been set by the new session's constructor.
  ui::ProgressSession again(mainWindow, progress);
  EXPECT_EQ(progress.progressBar()->value(), 0) << "a new batch does not start at 60";
}

TEST_F(ProgressWindowTest, AnErrorInTheBatchStillClosesItAndEnablesTheMainWindow) {
  // The session is built inside the statement, so the exception unwinds through its destructor
  // before EXPECT_THROW catches it. The checks after it therefore see what the destructor alone
  // did, with no code of the batch running to its end.
  EXPECT_THROW(
      {
        ui::ProgressSession session(mainWindow, progress);
        session.Step(10);
        throw std::runtime_error("disk gone");
      },
      std::runtime_error);
  EXPECT_FALSE(progress.isVisible());
  EXPECT_TRUE(mainWindow.isEnabled());
  EXPECT_EQ(progress.Tag(), 0);
}

// The tag is a permission to close: 0 refuses, 1 allows one close and falls back to 0, and another
// value, 7 here, allows it and stays. The session tests above rely on the middle case, where the
// tag is 0 again once the batch has closed the form.
TEST_F(ProgressWindowTest, CloseQueryFollowsTheTag) {
  const struct {
    int tag;
    bool canClose;
    int tagAfter;
  } cases[] = {{0, false, 0}, {1, true, 0}, {7, true, 7}};
  for (const auto& c : cases) {
    progress.SetTag(c.tag);
    // Starts as true, so that a false in the first case must come from the query itself.
    bool canClose = true;
    progress.FormCloseQuery(canClose);
    EXPECT_EQ(canClose, c.canClose) << c.tag;
    EXPECT_EQ(progress.Tag(), c.tagAfter) << c.tag;
  }
}

// --- The editor's windows together ------------------------------------------

class EditorWindowsTest : public ::testing::Test {
 protected:
  // The application has to exist before the windows do, and the observer is connected last, so
  // `positions` holds what the commands of a test cause and nothing from building the windows. A
  // test that replaces `windows` loses this connection, and its `positions` stay as they were.
  void SetUp() override {
    TestApplication();
    windows = std::make_unique<ui::EditorWindows>(dialogs, LanguageList());
    windows->main.show();
    // Every position a batch sets, with what both windows looked like then.
    QObject::connect(&windows->progress, &ui::ProgressForm::PositionSet, [this](int percent) {
      positions.push_back(percent);
      // Counted here and judged in TearDown, so each test that runs a batch on these windows
      // checks it without a line of its own.
      if (windows->main.isEnabled()) ++stepsWithMainEnabled;
      if (!windows->progress.isVisible()) ++stepsWithProgressHidden;
    });
  }

  // Runs after each test, also one that a failed ASSERT cut short, and holds the rules common to
  // all commands. Derived fixtures that override it must call it, or these checks are lost. It
  // reads `windows`, so a test may replace that pointer but must not leave it null.
  void TearDown() override {
    EXPECT_EQ(dialogs.unscripted, 0) << "a dialog was shown that the test did not expect";
    EXPECT_EQ(stepsWithMainEnabled, 0) << "the main window took input during a batch";
    EXPECT_EQ(stepsWithProgressHidden, 0);
    // Whatever a command did, it left the windows usable.
    EXPECT_TRUE(windows->main.isEnabled());
    EXPECT_FALSE(windows->progress.isVisible());
    EXPECT_EQ(windows->progress.Tag(), 0);
    // Destroyed while `dialogs` and `dir` still exist, since the windows were built on a reference
    // to `dialogs`.
    windows.reset();
  }

  ui::MainForm& form() { return windows->main; }
  const GameLibrary& library() { return form().library(); }

  void Trigger(const char* name) { TriggerCommand(form(), name); }

  // Names as the library stores them. ListLines gives the names the list model shows; comparing
  // both tells a game that was never added from one the list was not told about.
  Names LibraryNames() {
    Names names;
    for (const Game& game : library().Games) names.push_back(EntryNameBytes(game.Entry()));
    return names;
  }

  Names ListLines() {
    Names lines;
    for (int row = 0; row < form().gameListModel()->rowCount(); ++row) {
      lines.push_back(form().gameListModel()->Name(row).toStdString());
    }
    return lines;
  }

  // Gives -1 both for no selected row and for several, so a test that expects row 0 also proves
  // that nothing else is selected.
  int HighlightedRow() {
    const QModelIndexList rows = form().gameList()->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.front().row() : -1;
  }

  // An unmodified list of games named `names`, each with its own solid colour.
  void AddGames(const Names& names) {
    // The games go through a file and Open rather than straight into the document, which leaves
    // Modified false: a later check of Modified then speaks of the command alone. A second call
    // overwrites START.DAT and replaces the open list instead of adding to it.
    GameLibrary source;
    // The colour follows from the index, so a test can tell which game the panel shows:
    // GameColor(0) is the first name's picture. AddGame comes before EncodePicture because the
    // encoder writes into the picture of the game just appended, source.Games.back().
    for (std::size_t i = 0; i < names.size(); ++i) {
      Bitmap picture = Solid(kPictureWidth, kPictureHeight, GameColor(i));
      const PaletteTable palette = *ReducePalette(picture);
      AddGame(source, names[i]);
      EncodePicture(picture, palette, source.Games.back().Picture());
    }
    const std::string path = (dir.Path() / "START.DAT").string();
    // A failed ASSERT in a helper returns from the helper alone; the test that called it goes on
    // and is marked as failed.
    ASSERT_TRUE(WriteMdbFile(source, path).Ok());
    form().document().Open(path);
  }

  // Creates the folder when needed and accepts one that is already there, so a test may name the
  // same folder twice.
  fs::path Folder(const std::string& name) {
    const fs::path folder = dir.Path() / name;
    fs::create_directories(folder);
    return folder;
  }

  // The extension picks the format, so the tests get real PNG, BMP and GIF files by naming them.
  // An extension that stands for no format fails the test here, before the optional is
  // dereferenced.
  void WritePicture(const fs::path& path, const Bitmap& picture) {
    const auto format = PictureFormatFromPath(path.string());
    ASSERT_TRUE(format.has_value()) << path;
    ASSERT_TRUE(SavePictureFile(picture, path.string(), *format).Ok()) << path;
  }

  // Queues an answer for a folder chooser that opens later, so it has to come before the Trigger
  // that uses it. Several answers are taken in the order they were queued.
  void ChooseFolder(const fs::path& folder) {
    dialogs.folders.push_back(QString::fromStdString(folder.string()));
  }

  // The order of these members matters: `windows` comes after `dialogs` and `dir`, so it is
  // destroyed before them.
  FolderDialogs dialogs;
  TempDir dir;
  std::unique_ptr<ui::EditorWindows> windows;
  std::vector<int> positions;
  int stepsWithMainEnabled = 0;
  int stepsWithProgressHidden = 0;
};

// --- Picture import ---------------------------------------------------------

TEST_F(EditorWindowsTest, PictureImportIntoAnEmptyLibraryShowsTheFirstGameAndMarksTheChange) {
  // Three files, three outcomes: one.png is large enough and becomes a game, two.bmp at 100 pixels
  // is narrower than the needed 120 and is reported, and notes.txt is no picture and is not
  // mentioned at all.
  const fs::path folder = Folder("shots");
  WritePicture(folder / "one.png", Gradient(200, 200));
  WritePicture(folder / "two.bmp", Gradient(100, 200));  // too narrow
  WriteText(folder / "notes.txt");
  ChooseFolder(folder);

  Trigger("NImportImages");

  EXPECT_EQ(dialogs.folderTitles, std::vector<QString>{QStringLiteral("Выбор папки с картинками")});
  // Two pictures make steps of 50. The notes file does not count towards the total, or the step
  // would be 33, and the picture that was passed over sets no position, so 100 is never reached.
  EXPECT_EQ(positions, (std::vector<int>{0, 50})) << "shown at 0; one of two pictures done";
  EXPECT_EQ(LibraryNames(), Names{"one"});
  EXPECT_EQ(ListLines(), Names{"one"});
  EXPECT_EQ(HighlightedRow(), 0);
  EXPECT_EQ(form().document().Current(), 0);
  EXPECT_EQ(form().nameEdit()->text(), QStringLiteral("one"));
  // The stored picture is decoded again for the comparison, because reducing it to a palette may
  // have changed the colours of the source. (119, 111) is the last pixel of a 120 x 112 picture,
  // and in a gradient it differs from (0, 0).
  Bitmap stored;
  DecodePicture(library().Games[0].Picture(), stored);
  EXPECT_EQ(form().imageBitmap().Pixel(119, 111), stored.Pixel(119, 111));
  EXPECT_NE(form().imageBitmap().Pixel(0, 0), form().imageBitmap().Pixel(119, 111))
      << "the panel shows the imported picture, not a blank one";
  EXPECT_TRUE(library().Modified) << "else closing would drop the import without a question";
  EXPECT_TRUE(dialogs.boxes.empty()) << "what was passed over needs no answer";
  EXPECT_EQ(form().noticeBanner()->Kind(), ui::NoticeKind::Warning);
  EXPECT_EQ(NoticeText(form()), QStringLiteral("Добавлено игр: 1. Пропущено файлов (1):\n"
                                               "two.bmp: изображение меньше 120\u00a0x\u00a0112"));
}

// With games already listed, the import appends its own at the end but moves the selection to row
// 0, which here is an old game and not the new one. Name box and picture have to follow the
// selection.
TEST_F(EditorWindowsTest, PictureImportSelectsTheFirstGameWhateverWasSelected) {
  AddGames({"Old1", "Old2"});
  form().ShowGame(1);
  const fs::path folder = Folder("shots");
  // Exactly 120 x 112: the smallest size that is still taken.
  WritePicture(folder / "new.gif", Solid(120, 112, MakeColor(1, 2, 3)));
  ChooseFolder(folder);

  Trigger("NImportImages");

  EXPECT_EQ(ListLines(), (Names{"Old1", "Old2", "new"}));
  EXPECT_EQ(HighlightedRow(), 0);
  EXPECT_EQ(form().nameEdit()->text(), QStringLiteral("Old1"));
  EXPECT_EQ(form().imageBitmap().Pixel(5, 5), GameColor(0));
  EXPECT_EQ(positions, (std::vector<int>{0, 100}));
}

// An import shows its first game: an unapplied edit is asked about before
// the folder is chosen, and Cancel leaves everything as it was.
TEST_F(EditorWindowsTest, ImportsAskAboutAnUnappliedEditFirst) {
  // Runs three import commands with two answers each. Apply must first store the typed name and
  // then import, which gives "Typed" and "new". Cancel must stop before the folder chooser opens,
  // leaving both the list and the text in the name box.
  const fs::path pictures = Folder("shots");
  WritePicture(pictures / "new.png", Solid(120, 112, MakeColor(1, 2, 3)));
  const fs::path roms = Folder("roms");
  WriteText(roms / "new.bin");
  for (const auto& [command, folder] :
       {std::pair{"NImportImages", pictures}, std::pair{"NImportList", roms},
        std::pair{"NImportGames", roms}}) {
    for (const ui::BoxAnswer answer : {ui::BoxAnswer::Apply, ui::BoxAnswer::Cancel}) {
      SCOPED_TRACE(std::string(command) + " " + std::to_string(static_cast<int>(answer)));
      // Opens a fresh one-game list on each round, so a round does not see the games the one
      // before it imported.
      AddGames({"Old"});
      form().nameEdit()->setText(QStringLiteral("Typed"));
      dialogs.boxes.clear();
      dialogs.answers = {answer};
      // No folder is queued for Cancel. A chooser that opened all the same would be an unscripted
      // dialog, which TearDown reports, and an answer left unused would be taken by the next
      // round.
      if (answer != ui::BoxAnswer::Cancel) {
        ChooseFolder(folder);
        // Games from ROMs: no picture folder.
        if (std::string_view(command) == "NImportGames") dialogs.folders.push_back({});
      }
      Trigger(command);
      ASSERT_FALSE(dialogs.boxes.empty());
      EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::ApplyQuestion);
      if (answer == ui::BoxAnswer::Cancel) {
        EXPECT_EQ(LibraryNames(), Names{"Old"});
        EXPECT_EQ(form().nameEdit()->text(), QStringLiteral("Typed"));
      } else {
        // Had the import run before the edit was applied, the first name would still be "Old".
        EXPECT_EQ(LibraryNames(), (Names{"Typed", "new"}));
      }
      // After Cancel the typed name is still pending. Unless it is dropped, the next round's Open
      // would find an unapplied edit.
      form().document().DiscardPendingEdit();
    }
  }
}

// Three ways to end up with nothing: a folder without pictures, a cancelled chooser, and a folder
// that has vanished. The checks at the end cover all three runs together, so a single position,
// box or changed row from one of them fails the test.
TEST_F(EditorWindowsTest, PictureImportWithNothingToTakeChangesNothing) {
  AddGames({"Kept"});
  form().ShowGame(0);
  const fs::path noPictures = Folder("no-pictures");
  WriteText(noPictures / "a.txt");
  // The extension is matched with its case, so B.PNG is no picture here. Had it counted as one,
  // the progress window would have opened and set a position.
  WriteText(noPictures / "B.PNG");
  const fs::path gone = Folder("gone");
  // A picture that would be imported, so the removal of its folder is the one reason why it is
  // not.
  WritePicture(gone / "late.png", Gradient(120, 112));

  ChooseFolder(noPictures);
  Trigger("NImportImages");
  dialogs.folders.push_back({});  // Cancel
  Trigger("NImportImages");
  // The folder was chosen, then removed before the import could read it.
  ChooseFolder(gone);
  fs::remove_all(gone);
  Trigger("NImportImages");

  EXPECT_TRUE(positions.empty()) << "no progress window without a picture to import";
  EXPECT_EQ(ListLines(), Names{"Kept"});
  EXPECT_EQ(HighlightedRow(), 0);
  EXPECT_FALSE(library().Modified);
  EXPECT_TRUE(dialogs.boxes.empty());
}

// Two good pictures set the bar to 0, 50 and 100. An observer throws at 100, when both games are
// already made, so the error leaves the middle of the batch and must pass the session's destructor
// and reach the general error box, with the games still listed.
TEST_F(EditorWindowsTest, AnErrorEscapingThePictureImportStillEndsItCleanly) {
  const fs::path folder = Folder("shots");
  WritePicture(folder / "a.png", Gradient(120, 112));
  WritePicture(folder / "b.png", Gradient(130, 120));
  ChooseFolder(folder);
  // The window's repaint after the second picture fails.
  QObject::connect(&windows->progress, &ui::ProgressForm::PositionSet, [](int percent) {
    // The exception is thrown inside the signal that the batch itself emits, so it comes up out of
    // the batch's own call to set the position.
    if (percent == 100) throw std::runtime_error("out of window memory");
  });

  Trigger("NImportImages");

  // ASSERT and not EXPECT, because the next lines index into the boxes.
  ASSERT_EQ(dialogs.boxes.size(), 1u) << "reported like any error no command handles";
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("out of window memory"));
  EXPECT_EQ(ListLines(), (Names{"a", "b"})) << "games made before the error stay and are listed";
  EXPECT_EQ(HighlightedRow(), 0);
  EXPECT_EQ(form().nameEdit()->text(), QStringLiteral("a"));
  // TearDown checks that the main window is enabled and the progress window closed.
}

// The batch disables the main window and shows another one, so the active window and the keyboard
// focus can be lost on the way. Shortcuts reach only a window that has them back.
TEST_F(EditorWindowsTest, AfterABatchTheMainWindowIsActiveAndItsShortcutsWork) {
  form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  const fs::path folder = Folder("shots");
  WritePicture(folder / "one.png", Gradient(120, 112));
  ChooseFolder(folder);

  Trigger("NImportImages");
  ASSERT_EQ(ListLines(), Names{"one"});
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form()));
  QWidget* focus = QApplication::focusWidget();
  // Stops the test here when nothing has the focus, since `focus` is used right after.
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->window(), &form());
  // Ctrl+Z, without a click first, takes the import back.
  QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
  // The list was empty before the import, so an undone import leaves no lines.
  EXPECT_TRUE(ListLines().empty());
}

// The box lists the first 20 passed over by name and counts the rest; the
// texts come from the language file where it has them.
TEST_F(EditorWindowsTest, ThePassedOverListStopsAtTwentyAndCountsTheRest) {
  // One good picture and 23 that are too small. The notice then has 22 lines: the summary, 20
  // names and a last line for the remaining 23 - 20 = 3.
  const fs::path folder = Folder("shots");
  WritePicture(folder / "kept.png", Gradient(120, 112));
  for (int i = 0; i < 23; ++i) {
    WritePicture(folder / ("small" + std::to_string(i) + ".png"), Gradient(60, 60));
  }
  ChooseFolder(folder);

  Trigger("NImportImages");

  EXPECT_TRUE(dialogs.boxes.empty());
  const QStringList lines = NoticeText(form()).split(u'\n');
  // The checks below read the first and the last line, which needs a list that is not empty.
  ASSERT_EQ(lines.size(), 22);
  EXPECT_EQ(lines.front(), QStringLiteral("Добавлено игр: 1. Пропущено файлов (23):"));
  EXPECT_EQ(lines.back(), QStringLiteral("…и ещё 3"));
  // Counts the lines that give a reason, so that neither the summary nor the closing line is taken
  // for a named file.
  EXPECT_EQ(lines.filter(QStringLiteral(": изображение меньше")).size(), 20);

  // From here on the report is built directly from result structures, with no window and no files,
  // which lets the test reach cases that would be slow to set up, such as a full list.
  const ui::PassedOverTexts english = ui::PassedOverTexts::FromLanguage(
      LanguageList::FromFile(TESSELLON_SOURCE_DIR "/assets/lang/en.dat"));
  PictureImportResult result;
  result.added = 2;
  // 21 entries are the smallest number that goes over the limit of 20, and so leave exactly one to
  // be counted.
  result.passedOver.assign(21, {"x.png", PassedOverEntry::LoadFailed, {}});
  const QString message = ui::PictureImportReport(result, english);
  EXPECT_TRUE(message.startsWith(QStringLiteral("Games added: 2. Files passed over (21):\n")));
  EXPECT_TRUE(message.endsWith(QStringLiteral("\n...and 1 more"))) << message.toStdString();
  EXPECT_TRUE(ui::PictureImportReport(PictureImportResult{}, english).isEmpty())
      << "nothing passed over, nothing to say";

  // An import that filled the list says so, whether or not files were passed over.
  PictureImportResult full;
  // Nothing was passed over, so the report consists of the full-list sentence alone: the 5 added
  // games are not mentioned, and the 7 that found no room are.
  full.added = 5;
  full.overLimit = 7;
  EXPECT_EQ(ui::PictureImportReport(full, english),
            QStringLiteral("The list is full: it can hold at most 65535 games. Not added: 7."));
  // With a passed-over name as well, the full-list sentence must come last, after the named files.
  RomImportResult fullRoms;
  fullRoms.overLimit = 3;
  fullRoms.nameTooLong = {"x.bin"};
  EXPECT_TRUE(ui::RomImportReport(fullRoms, english).endsWith(QStringLiteral("Not added: 3.")));
}

// --- ROM list import --------------------------------------------------------

TEST_F(EditorWindowsTest, RomImportAddsGamesWithoutAProgressWindow) {
  // alpha.bin and zeta.gen become games. Beta.BIN does not, since the extension is matched with
  // its case, and notes.txt has an extension that is no ROM's. Had Beta.BIN been taken, it would
  // stand between the other two.
  const fs::path folder = Folder("roms");
  WriteText(folder / "alpha.bin");
  WriteText(folder / "Beta.BIN");
  WriteText(folder / "notes.txt");
  WriteText(folder / "zeta.gen");
  ChooseFolder(folder);

  Trigger("NImportList");

  // The ROM import uses the same chooser title as the picture import, "pictures" included.
  EXPECT_EQ(dialogs.folderTitles, std::vector<QString>{QStringLiteral("Выбор папки с картинками")});
  EXPECT_TRUE(positions.empty());
  EXPECT_EQ(ListLines(), (Names{"alpha", "zeta"}));
  EXPECT_EQ(HighlightedRow(), 0);
  EXPECT_EQ(form().nameEdit()->text(), QStringLiteral("alpha"));
  // ROM files bring no picture, so the new game's picture is black throughout, of which the pixel
  // near the middle is a sample.
  EXPECT_EQ(form().imageBitmap().Pixel(60, 60), MakeColor(0, 0, 0)) << "a blank picture";
  EXPECT_TRUE(library().Modified);
  EXPECT_TRUE(dialogs.boxes.empty()) << "other extensions are not passed over, just not ROMs";
}

TEST_F(EditorWindowsTest, RomImportReportsNamesTooLongForTheList) {
  const fs::path folder = Folder("roms");
  // 56 characters, one more than the 55 a name may have. The file's extension is not part of the
  // name, so it does not count towards the length.
  const std::string longName(56, 'L');
  WriteText(folder / "short.bin");
  WriteText(folder / (longName + ".gen"));
  ChooseFolder(folder);

  Trigger("NImportList");

  EXPECT_EQ(ListLines(), Names{"short"});
  EXPECT_TRUE(dialogs.boxes.empty());
  // The entry gives the whole file name with its extension, so the user can find the file,
  // although the limit applies to the name without it.
  EXPECT_EQ(NoticeText(form()), QStringLiteral("Добавлено игр: 1. Пропущено файлов (1):\n") +
                                    QString::fromStdString(longName) +
                                    QStringLiteral(".gen: название длиннее 55\u00a0символов"));
}

// A folder that can be read but holds no ROMs still moves the selection to the first game, while
// one that cannot be listed leaves the selection where it was. Both leave the list and its
// Modified flag as they are.
TEST_F(EditorWindowsTest, RomImportWithoutRomFilesStillSelectsTheFirstGame) {
  AddGames({"First", "Second"});
  form().ShowGame(1);
  const fs::path folder = Folder("empty");
  WriteText(folder / "readme.txt");
  ChooseFolder(folder);
  // The second answer is for the second Trigger below. The folder is never created.
  ChooseFolder(dir.Path() / "missing");

  Trigger("NImportList");
  EXPECT_EQ(HighlightedRow(), 0);
  EXPECT_EQ(form().nameEdit()->text(), QStringLiteral("First"));
  EXPECT_FALSE(library().Modified) << "nothing was added";

  // Moves the selection off row 0 again. Otherwise the next check could not tell whether the
  // command had left it alone or had reset it.
  form().ShowGame(1);
  Trigger("NImportList");  // a folder that cannot be listed: nothing happens
  EXPECT_EQ(HighlightedRow(), 1);
  EXPECT_EQ(ListLines(), (Names{"First", "Second"}));
}

// --- HTML export ------------------------------------------------------------

TEST_F(EditorWindowsTest, ExportOfFourGamesSetsTheBarInQuarters) {
  // The export sets the bar from the number of games already done: game i of 4 gives i * 100 / 4,
  // so 0, 25, 50 and 75. The 0 comes twice, once from showing the window and once from the first
  // game, and 100 is never set. The picture import sets the bar after each picture instead, and so
  // can end at 100.
  AddGames({"A", "B", "C", "D"});
  const fs::path page = dir.Path() / "catalogue";  // typed without an extension
  dialogs.savePaths.push_back({QString::fromStdString(page.string()), 1});

  Trigger("NExportHTML");

  ASSERT_EQ(dialogs.saveRequests.size(), 1u);
  EXPECT_EQ(dialogs.saveRequests[0].filter,
            QStringLiteral("HyperText Markup Language - HTML (*.html *.htm)"));
  EXPECT_EQ(dialogs.saveRequests[0].defaultSuffix, QStringLiteral("html"));
  EXPECT_EQ(positions, (std::vector<int>{0, 0, 25, 50, 75})) << "shown at 0, then one per game";
  // The missing extension is filled in with the dialog's default suffix, so the page is
  // catalogue.html. The pictures go to a folder named images beside it, each under its game's
  // name.
  EXPECT_TRUE(fs::is_regular_file(dir.Path() / "catalogue.html"));
  EXPECT_TRUE(fs::is_regular_file(dir.Path() / "images" / "D.png"));
  EXPECT_FALSE(library().Modified) << "the export changes nothing";
  EXPECT_TRUE(dialogs.boxes.empty());
}

// Every export asks before it replaces a file, and none replaces the open
// list (or any list or picture): that is refused with the reason, and no
// question is there to answer Yes to by mistake.
TEST_F(EditorWindowsTest, ExportsAskBeforeReplacingAndNeverReplaceTheOpenList) {
  // First points three exports at the open list itself, where each must fail with an error box and
  // leave the bytes as they were. Then exports twice over an ordinary file, where a question
  // decides.
  AddGames({"A", "B"});
  const std::string list = (dir.Path() / "MDB.DAT").string();
  ASSERT_TRUE(WriteMdbFile(library(), list).Ok());
  form().document().Open(list);
  // ReadBytes takes a string, and the paths here are partly fs::path, so the lambda converts them
  // in one place.
  const auto bytes = [](const fs::path& path) { return testing::ReadBytes(path.string()); };
  const std::vector<unsigned char> listBefore = bytes(list);
  const fs::path notes = dir.Path() / "notes.csv";
  // Begins with 'o', while an exported CSV file begins with 'i' from its header line, so the first
  // byte is enough to tell the old content from the new.
  testing::WriteBytes(notes.string(), {'o', 'l', 'd', '\n'});
  const struct {
    const char* command;
    std::string path;
  } refusals[] = {{"NExportCSV", list}, {"NExportText", list}, {"NExportHTML", list}};
  for (const auto& refusal : refusals) {
    // Emptied on each round, so that the one box expected below is the one this command showed.
    dialogs.boxes.clear();
    dialogs.savePaths.push_back({QString::fromStdString(refusal.path), 1});
    Trigger(refusal.command);
    // Exactly one box, and of the kind Error, also proves that no question came before it.
    ASSERT_EQ(dialogs.boxes.size(), 1u) << refusal.command;
    EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Error) << refusal.command;
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("Файл ")) &&
                dialogs.boxes[0].text.contains(QStringLiteral("не заменён")))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(bytes(list), listBefore) << refusal.command;
  }

  // notes.csv: No keeps it, Yes replaces it.
  for (const ui::BoxAnswer answer : {ui::BoxAnswer::No, ui::BoxAnswer::Yes}) {
    dialogs.boxes.clear();
    dialogs.answers.push_back(answer);
    dialogs.savePaths.push_back({QString::fromStdString(notes.string()), 1});
    Trigger("NExportCSV");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    // The question is asked both times. No has to come first, because after Yes the old notes are
    // gone.
    EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Question);
  }
  EXPECT_EQ(bytes(notes).front(), 'i') << "index,name,rom";
  EXPECT_EQ(dialogs.unscripted, 0);
  // Compared once more at the end, after the two exports that were aimed at another file.
  EXPECT_EQ(bytes(list), listBefore);
}

TEST_F(EditorWindowsTest, ExportReportsTheGamesItPassedOver) {
  // A name from a file may hold what the name box would never let through.
  GameLibrary source;
  for (const char* name : {"Good", "Half", "Fine"}) {
    Bitmap picture = Solid(kPictureWidth, kPictureHeight, GameColor(0));
    AddGame(source, name);
    EncodePicture(picture, *ReducePalette(picture), source.Games.back().Picture());
  }
  // Overwrites the name directly in the game's entry, past AddGame. A slash cannot stand in a file
  // name, so no picture file can be named after this game.
  NameToEntry("Half/Life", source.Games[1].Entry());
  const std::string path = (dir.Path() / "ODD.DAT").string();
  ASSERT_TRUE(WriteMdbFile(source, path).Ok());
  form().document().Open(path);
  dialogs.savePaths.push_back({QString::fromStdString((dir.Path() / "page.html").string()), 1});

  Trigger("NExportHTML");

  // "Fine" comes after the bad name in the list, so its picture proves that the export went on
  // past the game it left out.
  EXPECT_TRUE(fs::is_regular_file(dir.Path() / "images" / "Fine.png"));
  EXPECT_TRUE(dialogs.boxes.empty());
  // Two of three games were written. The entry is named by the game, as there is no file to name.
  EXPECT_EQ(NoticeText(form()), QStringLiteral("Записано игр: 2. Пропущено игр (1):\n"
                                               "Half/Life: название содержит / : или \\"));
}

TEST_F(EditorWindowsTest, ExportOfAnEmptyLibraryAsksNothing) {
  // A new document holds no games, so the command must return before it opens the save dialog. No
  // answer is scripted, and a dialog shown all the same would also be reported in TearDown.
  Trigger("NExportHTML");
  EXPECT_TRUE(dialogs.saveRequests.empty());
  EXPECT_TRUE(positions.empty());
}

TEST_F(EditorWindowsTest, APageThatCannotBeWrittenIsReportedAndTheWindowsComeBack) {
  AddGames({"A", "B"});
  // A folder that is a regular file: no one, root included, can write below it.
  WriteText(dir.Path() / "plain-file");
  const fs::path page = dir.Path() / "plain-file" / "page.html";
  dialogs.savePaths.push_back({QString::fromStdString(page.string()), 1});

  Trigger("NExportHTML");

  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Tessellon"));
  EXPECT_FALSE(dialogs.boxes[0].text.isEmpty()) << "the system's reason";
  // Only the 0 from showing the window: the export failed before it set a position for its first
  // game. TearDown then checks that both windows recovered from the error.
  EXPECT_EQ(positions, std::vector<int>{0}) << "no picture could be written";
  // TearDown checks that the main window is enabled and the progress window closed.
}

// --- Language lines of every window ------------------------------------------

QString CaptionOf(const ui::EditorWindows& windows, const CaptionSlot& caption) {
  // Finds the control a caption slot belongs to and reads what it shows now. Progress has one text
  // and About three, so those are picked by hand; the main window's controls are found by object
  // name among its children.
  const QString name = caption.ControlName();
  switch (caption.window) {
    case CaptionWindow::Progress:
      return windows.progress.windowTitle();
    case CaptionWindow::About:
      if (name == QLatin1String("AboutForm")) return windows.about.windowTitle();
      if (name == QLatin1String("TextLabel")) return windows.about.textLabel()->text();
      // Whatever is neither the form nor the text label is taken for the button, so a new About
      // caption needs a branch of its own above this line.
      return windows.about.closeButton()->text();
    case CaptionWindow::Main:
      break;
  }
  const ui::MainForm& form = windows.main;
  // Menus show their texts with the Alt letters the window chose.
  if (auto* action = form.findChild<QAction*>(name)) return ui::WithoutMnemonic(action->text());
  if (auto* menu = form.findChild<QMenu*>(name)) return ui::WithoutMnemonic(menu->title());
  if (auto* group = form.findChild<QGroupBox*>(name)) return group->title();
  if (auto* label = form.findChild<QLabel*>(name)) return label->text();
  // QAbstractButton is the base of push buttons, tool buttons, check boxes and radio buttons, so
  // one lookup covers them all.
  if (auto* button = form.findChild<QAbstractButton*>(name)) return button->text();
  // Marks the test as failed but returns, so one missing control does not hide the result for the
  // captions after it.
  ADD_FAILURE() << "no control " << name.toStdString();
  return {};
}

// A language file whose line n reads "Line n".
LanguageList NumberedLines(int count) {
  // Counting starts at 0, like the slots, so the text shown by a slot tells which line it was
  // given. With `count` lines the last one is "Line " and count - 1; a count of 0 gives an empty
  // file.
  QByteArray bytes;
  for (int n = 0; n < count; ++n) bytes += "Line " + QByteArray::number(n) + "\r\n";
  return LanguageList::FromBytes(bytes);
}

TEST(EditorLanguageTest, EachWindowTakesItsLinesAndStopsWhereTheFileEnds) {
  TestApplication();
  // 20 lines stop inside the messages, so no caption changes; 67 change the
  // main window only; 69 also the About caption and text but not its button.
  for (const int lines : {0, 20, 67, 69, 71}) {
    SCOPED_TRACE(lines);
    ScriptedDialogs dialogs;
    ui::EditorWindows windows(dialogs, NumberedLines(lines));
    for (int slot = 0; slot < kMessageSlotCount; ++slot) {
      // This slot is left out because it has no text to compare.
      if (slot == ui::MsgUnusedSlot) continue;
      const QString text = windows.main.messages().Text(static_cast<ui::MessageId>(slot));
      EXPECT_EQ(text == QStringLiteral("Line %1").arg(slot), slot < lines) << slot;
    }
    // Captions change only when the file holds all the messages. A shorter file leaves each
    // caption at its default, even one whose slot it would reach.
    const bool captions = lines >= kMessageSlotCount;
    for (const CaptionSlot& caption : kCaptionSlots) {
      // Beyond that, each caption is judged by its own slot. With 69 lines, slots 0 to 68 have a
      // line and slot 69 keeps its default.
      const QString expected = captions && caption.slot < lines
                                   ? QStringLiteral("Line %1").arg(caption.slot)
                                   : caption.DefaultText();
      EXPECT_EQ(CaptionOf(windows, caption), ui::WithoutMnemonic(expected)) << caption.slot;
    }
    // The title belongs to the messages and not to the captions, so the 20-line file leaves the
    // default because 20 is not above 23, while the 67-line file already replaces it.
    EXPECT_EQ(windows.main.windowTitle(), lines > ui::MsgWindowTitle
                                              ? QStringLiteral("Line 23")
                                              : QStringLiteral("Tessellon - Редактор MDB.DAT"));
  }
}

// Each save dialog says what it saves, in the words of the menu item that
// opened it: the list, a picture, the catalogue, CSV, text.
TEST(EditorLanguageTest, EachSaveDialogIsTitledForWhatItSavesInEitherLanguage) {
  TestApplication();
  const struct {
    const char* name;
    LanguageList language;
    QStringList titles;
  } cases[] = {
      {"built in",
       LanguageList{},
       {"Сохранить как", "Сохранить изображение", "Экспорт в HTML", "Экспорт в CSV",
        "Экспорт в текст"}},
      {"en.dat",
       LanguageList::FromFile(TESSELLON_SOURCE_DIR "/assets/lang/en.dat"),
       {"Save as", "Save picture", "Export to HTML", "Export to CSV", "Export as text"}},
  };
  // Each round builds new windows and new dialogs, so `saveRequests` holds the requests of one
  // language only.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs;
    ui::EditorWindows windows(dialogs, c.language);
    // The list must hold a game: with an empty one the HTML export, for one, returns without
    // opening its dialog.
    windows.document.Add("Alpha");
    for (const ui::Command command :
         {ui::Command::SaveAs, ui::Command::SaveImage, ui::Command::ExportHtml,
          ui::Command::ExportCsv, ui::Command::ExportText}) {
      // An empty path stands for a cancelled dialog. The request with its title is recorded before
      // that, so nothing has to be written to check it.
      dialogs.savePaths.push_back({QString(), 1});  // cancelled
      windows.main.action(command)->trigger();
    }
    QStringList titles;
    for (const ui::FileDialogRequest& request : dialogs.saveRequests) titles << request.title;
    // The titles are compared in the order the commands were triggered, so the two lists above
    // must keep the order of the command list.
    EXPECT_EQ(titles, c.titles);
  }
}

// Reads an option's text without its Alt letter, as CaptionOf does for menus, so that it can be
// compared with the plain line of the language file.
QString ListOption(ui::EditorWindows& windows, ui::MainForm::ListOption option) {
  return ui::WithoutMnemonic(windows.main.listOption(option)->text());
}

// Without a language file each window shows ru.dat's line for each of its
// texts: no line of the built-in file is lost, and none lands on another
// slot's text.
TEST(EditorLanguageTest, EveryLineOfTheBuiltInFileReachesTheWindows) {
  TestApplication();
  ScriptedDialogs dialogs;
  ui::EditorWindows windows(dialogs, LanguageList{});
  // Collects, slot by slot, the text that some part of the program really shows or would show. The
  // loop at the end goes through all slots and looks each one up here, so a new slot must be
  // entered in one of the steps between, or be listed in kPageOnlySlots.
  std::map<int, QString> shown;
  for (int slot = 0; slot < kMessageSlotCount; ++slot)
    shown[slot] = windows.main.messages().Text(static_cast<ui::MessageId>(slot));
  for (const CaptionSlot& caption : kCaptionSlots)
    shown[caption.slot] = CaptionOf(windows, caption);
  const ui::PassedOverTexts& passed = windows.main.passedOverTexts();
  const ui::CardTexts card = ui::CardTexts::FromLanguage(LanguageList{});
  const ui::HelpTexts help = ui::HelpTexts::FromLanguage(LanguageList{});
  const ui::FileTexts file = ui::FileTexts::FromLanguage(LanguageList{});
  const ui::ListViewTexts list = ui::ListViewTexts::FromLanguage(LanguageList{});
  const ui::NameToolTexts tools = ui::NameToolTexts::FromLanguage(LanguageList{});
  const ui::StatusTexts status = ui::StatusTexts::FromLanguage(LanguageList{});
  const ui::ClosestPicturesTexts closest = ui::ClosestPicturesTexts::FromLanguage(LanguageList{});
  const ui::RegionOrderTexts regions = ui::RegionOrderTexts::FromLanguage(LanguageList{});
  // Pairs each slot with the member that should have been filled from it. kMoreEntriesSlot stands
  // here twice because two groups of texts use it, and both must match.
  const std::pair<int, QString> texts[] = {
      {ui::kHelpNotFoundSlot, help.notFound},
      {ui::kHelpNoViewerSlot, help.noViewer},
      {ui::kHelpCaptionSlot, help.caption},
      {ui::kAddedWithPictureSlot, card.addedWithPicture},
      {ui::kAddedWithoutPictureSlot, card.addedWithoutPicture},
      {ui::kPicturesNotUsedSlot, card.picturesNotUsed},
      {ui::kAmbiguousPicturesSlot, card.ambiguousPictures},
      {ui::kShowGameSlot, card.showGame},
      {ui::kGamesWithoutRomSlot, card.gamesWithoutRom},
      {ui::kRomsWithoutGameSlot, card.romsWithoutGame},
      {ui::kRomNamesChangedSlot, card.romNamesChanged},
      {ui::kDuplicateNamesSlot, card.duplicateNames},
      {ui::kNoFindingsSlot, card.noFindings},
      {ui::kImportSummarySlot, passed.importSummary},
      {ui::kExportSummarySlot, passed.exportSummary},
      {ui::kMoreEntriesSlot, passed.moreEntries},
      {ui::kMoreEntriesSlot, card.moreEntries},
      {ui::kUnreadablePictureSlot, passed.unreadablePicture},
      {ui::kSmallPictureSlot, passed.smallPicture},
      {ui::kLongNameSlot, passed.longName},
      {ui::kNameNotFileNameSlot, passed.nameNotFileName},
      {ui::kListFullSlot, passed.listFull},
      {ui::kChangedOnDiskSlot, file.changedOnDisk},
      {ui::kFixSlot, card.fix},
      {ui::kPreferRomNameSlot, card.preferRomName},
      {ui::kPreferGameNameSlot, card.preferGameName},
      {ui::kFixPlanSlot, card.fixPlan},
      {ui::kFixLeftSlot, card.fixLeft},
      {ui::kFixAskSlot, card.fixAsk},
      {ui::kFixNothingSlot, card.fixNothing},
      {ui::kFixDoneSlot, card.fixDone},
      {ui::kReplaceFileSlot, file.replaceFile},
      {ui::kUntitledSlot, file.untitled},
      {ui::kOpenWholeGamesSlot, file.openWholeGames},
      {ui::kRomsPassedOverSlot, card.romsPassedOver},
      {ui::kReportOutdatedSlot, card.reportOutdated},
      {ui::kNearMatchSlot, card.nearMatch},
      {ui::kUnappliedEditSlot, file.unappliedEdit},
      {ui::kDeleteSeveralSlot, file.deleteSeveral},
      {ui::kFixRefusedSlot, card.fixRefused},
      {ui::kFileExistsSlot, card.fileExists},
      {ui::kFileGoneSlot, card.fileGone},
      {ui::kPlanGameSlot, card.planGame},
      {ui::kPlanRomSlot, card.planRom},
      {ui::kPlanActionSlot, card.planAction},
      {ui::kRecheckSlot, card.recheck},
      {ui::kCheckOutdatedSlot, card.checkOutdated},
      {ui::kPlaceholderNamesSlot, passed.placeholderNames},
      {ui::kPictureChangedOnDiskSlot, file.pictureChangedOnDisk},
      {ui::kChangedPicturesSlot, file.changedPictures},
      {ui::kChangedPictureTakenSlot, file.changedPictureTaken},
      {ui::kChangedPictureBlackSlot, file.changedPictureBlack},
      {ui::kChangedPicturesMoreSlot, file.changedPicturesMore},
      {ui::kSaveChangedPicturesSlot, file.saveChangedPictures},
      {ui::kHistoryNotKeptSlot, file.historyNotKept},
      {ui::kNotReplacedSlot, file.notReplaced},
      {ui::kNoNameSlot, passed.noName},
      {ui::kHiddenFileSlot, passed.hiddenFile},
      {ui::kRomNotRegularFileSlot, passed.romNotRegularFile},
      {ui::kListSearchSlot, windows.main.searchEdit()->placeholderText()},
      {ui::kListFiltersSlot, windows.main.findChild<QWidget*>("FilterButton")->toolTip()},
      {ui::kNoPictureFilterSlot, ListOption(windows, ui::MainForm::ListOption::NoPicture)},
      {ui::kNoRomFilterSlot, ListOption(windows, ui::MainForm::ListOption::NoRom)},
      {ui::kSameNameFilterSlot, ListOption(windows, ui::MainForm::ListOption::SameName)},
      {ui::kListPicturesSlot, ListOption(windows, ui::MainForm::ListOption::Pictures)},
      {ui::kGamesShownSlot, list.gamesShown},
      {ui::kGamesCountSlot, list.gamesCount},
      {ui::kNameToolsFirstSlot + 0, tools.tidyTitle},
      {ui::kNameToolsFirstSlot + 1, tools.rules[0]},
      {ui::kNameToolsFirstSlot + 2, tools.rules[1]},
      {ui::kNameToolsFirstSlot + 3, tools.rules[2]},
      {ui::kNameToolsFirstSlot + 4, tools.rules[3]},
      {ui::kNameToolsFirstSlot + 5, tools.rules[4]},
      {ui::kNameToolsFirstSlot + 6, tools.rules[5]},
      {ui::kNameToolsFirstSlot + 7, tools.rules[6]},
      {ui::kNameToolsFirstSlot + 8, tools.renameRoms},
      {ui::kNameToolsFirstSlot + 9, tools.clashes},
      {ui::kNameToolsFirstSlot + 10, tools.noChange},
      {ui::kNameToolsFirstSlot + 11, tools.duplicatesTitle},
      {ui::kNameToolsFirstSlot + 12, tools.sameName},
      {ui::kNameToolsFirstSlot + 13, tools.samePicture},
      {ui::kNameToolsFirstSlot + 14, tools.noDuplicates},
      {ui::kNameToolsFirstSlot + 15, tools.deleteChecked},
      {ui::kSelectedCountSlot, status.selected},
      {ui::kOpenedSummarySlot, status.opened},
      {ui::kSavedSummarySlot, status.saved},
      {ui::kNewListSummarySlot, status.newList},
      {ui::kAddedSummarySlot, status.added},
      {ui::kDeletedSummarySlot, status.deleted},
      {ui::kMovedSummarySlot, status.moved},
      {ui::kSortedSummarySlot, status.sorted},
      {ui::kAppliedSummarySlot, status.applied},
      {ui::kRomRenamedSummarySlot, status.romRenamed},
      {ui::kUndoneSummarySlot, status.undone},
      {ui::kRedoneSummarySlot, status.redone},
      {ui::kListBusySlot, file.listBusy},
      {ui::kStoppedCommandSlot, file.stoppedCommand},
      {ui::kRenamesLeftSlot, file.renamesLeft},
      {ui::kClosestPicturesFirstSlot + 0, closest.title},
      {ui::kClosestPicturesFirstSlot + 1, closest.explanation},
      {ui::kClosestPicturesFirstSlot + 2, closest.none},
      {ui::kRegionOrderFirstSlot + 0, regions.explanation},
      {ui::kRegionOrderFirstSlot + 1, regions.up},
      {ui::kRegionOrderFirstSlot + 2, regions.down},
      {ui::kRegionOrderFirstSlot + 3, regions.defaultOrder},
  };
  for (const auto& [slot, text] : texts) {
    // Checked here and not only in the final loop, because a slot that occurs twice keeps just its
    // first text in the map.
    EXPECT_EQ(text, RussianDefault(slot)) << slot;
    // emplace leaves an existing entry alone, so a slot that already has a message or a caption
    // keeps the text read from the window.
    shown.emplace(slot, text);
  }
  const LanguageTexts reasons = ui::ReasonTextsFromLanguage(LanguageList{});
  for (int slot = kFirstReasonSlot; slot <= kLastReasonSlot; ++slot)
    shown.emplace(slot, QString::fromStdString(reasons.Text(slot)));
  for (int slot = 0; slot < kLanguageSlotCount; ++slot) {
    if (std::ranges::find(kPageOnlySlots, slot) != kPageOnlySlots.end()) continue;
    const auto it = shown.find(slot);
    // A slot without a Russian text must show nothing, so a text that turns up there has come from
    // the wrong place.
    if (RussianText(slot).empty()) {
      EXPECT_TRUE(it == shown.end() || it->second.isEmpty()) << slot;
    } else {
      // ASSERT stops at a missing slot, since the next check reads through the iterator.
      ASSERT_NE(it, shown.end()) << "nothing shows line " << slot;
      // Captions were collected without their Alt letters, so the expected text loses its own as
      // well. Other texts are compared just as the language file has them.
      EXPECT_EQ(it->second, FindCaptionSlot(slot) != nullptr
                                ? ui::WithoutMnemonic(RussianDefault(slot))
                                : RussianDefault(slot))
          << slot;
    }
  }
}

// --- About ------------------------------------------------------------------

class AboutWindowTest : public EditorWindowsTest {
 protected:
  ui::AboutForm& about() { return windows->about; }
};

TEST_F(AboutWindowTest, ShowsItsTextsModallyAndOnlyTheButtonOrTheWindowManagerClosesIt) {
  EXPECT_EQ(about().size(), QSize(428, 142));
  EXPECT_FALSE(about().windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(about().windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_EQ(about().windowTitle(), QStringLiteral("  О программе Tessellon"));
  EXPECT_EQ(about().findChild<QLabel*>(QStringLiteral("VantorLabel"))->text(),
            QStringLiteral("Tessellon v " TESSELLON_SHORT_VERSION));
  EXPECT_FALSE(about().findChild<QLabel*>(QStringLiteral("VantorImage"))->pixmap().isNull());
  EXPECT_EQ(about().closeButton()->text(), QStringLiteral("Закрыть"));
  QLabel* text = about().textLabel();
  EXPECT_EQ(text->width(), 317);
  // heightForWidth gives the height the text needs when wrapped at the label's width. The check
  // after it makes sure that this height does not reach down over the button.
  EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "the description is not cut";
  EXPECT_LE(text->geometry().bottom(), about().closeButton()->y());

  // F3 shows it modally; in there, Escape closes it, and so does the button.
  bool wasShownModal = false;
  bool closedByEscape = false;
  // Set up before the Trigger, since showing the window modally blocks there until it is closed.
  // The timer fires inside that inner event loop, where the window can be examined and closed.
  QTimer::singleShot(0, &about(), [&] {
    wasShownModal = about().isVisible() && about().isModal();
    QTest::keyClick(&about(), Qt::Key_Escape);
    closedByEscape = !about().isVisible();
    // Without this click a window that ignores Escape would stay open, and the test would hang
    // instead of failing.
    if (!closedByEscape) about().closeButton()->click();
  });
  Trigger("NAbout");
  EXPECT_TRUE(wasShownModal);
  EXPECT_TRUE(closedByEscape);
  EXPECT_FALSE(about().isVisible());

  // Shown without being modal this time, so show() returns at once and the button can be clicked
  // from here.
  about().show();
  about().closeButton()->click();
  EXPECT_FALSE(about().isVisible());

  // Alt+F4 reaches the window as a close request, which it grants.
  about().show();
  QCloseEvent close;
  // sendEvent delivers the event before it returns, so its accepted state can be read on the next
  // line.
  QCoreApplication::sendEvent(&about(), &close);
  EXPECT_TRUE(close.isAccepted());
  EXPECT_FALSE(about().isVisible());
  EXPECT_EQ(about().windowTitle(), QStringLiteral("  О программе Tessellon")) << "same texts again";
}

// --- Help -------------------------------------------------------------------

TEST(HelpDocumentTest, LooksInTheCurrentFolderThenBesideTheProgramThenInTheDocFolder) {
  // Lays out an installed program: the doc folder is found from the program's own folder as
  // ../share/doc/tessellon, which is why FindHelpDocument is given only two folders. The rows take
  // the guide away from one place after another, so each row shows which place comes next.
  TempDir dir;
  const fs::path current = dir.Path() / "work";
  const fs::path program = dir.Path() / "usr" / "bin";
  const fs::path docs = dir.Path() / "usr" / "share" / "doc" / "tessellon";
  for (const fs::path& folder : {current, program, docs}) fs::create_directories(folder);

  const struct {
    bool inCurrent, besideProgram, inDocs;
    fs::path expected;  // empty: none found
  } cases[] = {
      {true, true, true, current / "Help.pdf"},
      {false, true, true, program / "Help.pdf"},
      {false, false, true, docs / "Help.pdf"},
      {false, false, false, {}},
  };
  for (const auto& c : cases) {
    for (const auto& [folder, present] :
         {std::pair{current, c.inCurrent}, {program, c.besideProgram}, {docs, c.inDocs}}) {
      // Each row starts clean, without the files of the row before. Removing a file that is not
      // there is no error.
      fs::remove(folder / "Help.pdf");
      if (present) WriteText(folder / "Help.pdf", "%PDF-1.4");
    }
    const QString found = ui::FindHelpDocument(QString::fromStdString(current.string()),
                                               QString::fromStdString(program.string()));
    // The last row expects an empty path, which becomes an empty string like the one returned when
    // no guide is found.
    EXPECT_EQ(found.toStdString(), c.expected.string());
  }
}

class HelpCommandTest : public EditorWindowsTest {
 protected:
  // The base class comes first, because it makes the window that UseOpener works on. The current
  // folder is remembered because it belongs to the whole process and not to the test.
  void SetUp() override {
    EditorWindowsTest::SetUp();
    previous = QDir::currentPath();
    UseOpener();
  }
  void TearDown() override {
    // Leaves the scratch folder before it is deleted with the fixture, and gives later tests the
    // folder they expect.
    QDir::setCurrent(previous);
    EditorWindowsTest::TearDown();
  }

  // Replaces the step that hands the guide to a viewer by one that records the address and answers
  // with viewerInstalled. The opener belongs to the window, so a test that makes new windows has
  // to call this again. The flag is read at the moment of opening and may be changed after this
  // call.
  void UseOpener() {
    form().SetDocumentOpener([this](const QUrl& url) {
      opened.push_back(url);
      return viewerInstalled;
    });
  }

  void EnterFolder(const fs::path& folder) {
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(folder.string())));
  }

  QString previous;
  std::vector<QUrl> opened;
  bool viewerInstalled = true;
};

TEST_F(HelpCommandTest, F1OpensTheGuideFromTheCurrentFolder) {
  const fs::path withGuide = Folder("guide");
  // The content is never shown, as the opener only records the address.
  WriteText(withGuide / "Help.pdf", "%PDF-1.4");
  EnterFolder(withGuide);
  Trigger("NHelpIndex");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0],
            QUrl::fromLocalFile(QString::fromStdString((withGuide / "Help.pdf").string())));
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(HelpCommandTest, F1SaysWhenNoGuideIsFoundAndWhereItLooked) {
  // The test program's folder holds no guide, so only the current folder counts.
  const fs::path empty = Folder("empty");
  EnterFolder(empty);
  Trigger("NHelpIndex");
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Справка"));
  // The expected lines are built from the running test program's folder, so they hold wherever the
  // build puts it. They come in the order of the search: current folder, program's folder, doc
  // folder.
  const QDir program(QCoreApplication::applicationDirPath());
  const QStringList expected{
      QStringLiteral("Руководство пользователя Help.pdf не найдено. Места поиска:"),
      QString::fromStdString(empty.string()), program.absolutePath(),
      QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/doc/tessellon")))};
  EXPECT_EQ(dialogs.boxes[0].text.split(u'\n'), expected);
}

TEST_F(HelpCommandTest, F1SaysWhenNoProgramCanShowTheGuide) {
  const fs::path withGuide = Folder("guide");
  WriteText(withGuide / "Help.pdf", "%PDF-1.4");
  EnterFolder(withGuide);
  // The opener now answers false, which the command must take as "no viewer". The address is still
  // recorded, so one entry in `opened` shows that the guide was found and an attempt was made.
  viewerInstalled = false;
  Trigger("NHelpIndex");
  EXPECT_EQ(opened.size(), 1u);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("Нет программы для просмотра документов PDF, которая открыла бы "
                           "руководство пользователя:\n") +
                QString::fromStdString((withGuide / "Help.pdf").string()));
}

// xdg-open starts and only then finds that no program opens PDF files (it
// ends with 3): the window hears of it late and says so with the guide's path.
TEST_F(HelpCommandTest, F1SaysSoWhenTheDesktopLauncherFindsNoViewer) {
  // Puts a script named xdg-open into a folder at the front of PATH, so that it is found before
  // one from the system. The first round ends with 0 and must stay silent; the second ends with 3
  // and must bring the error box, but not before the command has returned.
  const fs::path bin = Folder("bin");
  const fs::path withGuide = Folder("guide");
  WriteText(withGuide / "Help.pdf", "%PDF-1.4");
  EnterFolder(withGuide);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(bin.string()) + ':' + path);
  for (const int exitCode : {0, 3}) {
    SCOPED_TRACE(exitCode);
    WriteText(bin / "xdg-open", "#!/bin/sh\nexit " + std::to_string(exitCode) + "\n");
    // The file needs the right to be executed before it can be started as a program.
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    dialogs.boxes.clear();
    // The new window has no recording opener, so it starts the launcher through PATH as in real
    // use. The old window goes first, so the two never share `dialogs`.
    windows.reset();
    windows = std::make_unique<ui::EditorWindows>(dialogs, LanguageList());
    Trigger("NHelpIndex");
    EXPECT_TRUE(dialogs.boxes.empty()) << "the launcher started";
    if (exitCode == 0) {
      // A report of a failure would come through the event loop, so the loop has to run for a
      // while before silence means anything.
      QTest::qWait(300);
      EXPECT_TRUE(dialogs.boxes.empty());
      continue;
    }
    // Runs the event loop until the late box appears, and gives up after Qt's default time.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs.boxes.empty(); }));
    EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Error);
    EXPECT_TRUE(
        dialogs.boxes[0].text.endsWith(QString::fromStdString((withGuide / "Help.pdf").string())));
  }
  qputenv("PATH", path);
}

TEST_F(HelpCommandTest, MessagesComeFromTheLanguageFileAsFarAsItReaches) {
  const ui::HelpTexts defaults;
  // The three messages have slots 80, 81 and 82. A file of 80 lines ends with slot 79 and changes
  // none of them, 81 lines reach the first only, and 83 lines reach all three.
  const struct {
    int lines;
    QString notFound, noViewer, caption;
  } cases[] = {
      {80, defaults.notFound, defaults.noViewer, defaults.caption},
      {81, "Line 80", defaults.noViewer, defaults.caption},
      {83, "Line 80", "Line 81", "Line 82"},
  };
  for (const auto& c : cases) {
    const ui::HelpTexts texts = ui::HelpTexts::FromLanguage(NumberedLines(c.lines));
    EXPECT_EQ(texts.notFound, c.notFound) << c.lines;
    EXPECT_EQ(texts.noViewer, c.noViewer) << c.lines;
    EXPECT_EQ(texts.caption, c.caption) << c.lines;
  }

  // The window takes them from the file it was made with.
  windows = std::make_unique<ui::EditorWindows>(dialogs, NumberedLines(83));
  // The windows are new, so the recording opener has to be set on them again.
  UseOpener();
  EnterFolder(Folder("empty"));
  Trigger("NHelpIndex");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Line 82"));
  // The line break after the text shows that the list of folders still follows a heading taken
  // from the file.
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("Line 80\n")));
}

TEST_F(EditorWindowsTest, PassedOverTextsComeFromTheLanguageFile) {
  // As many lines as there are slots, so each text in the report has to come from the file and
  // none can fall back to a default.
  windows = std::make_unique<ui::EditorWindows>(dialogs, NumberedLines(kLanguageSlotCount));
  const fs::path folder = Folder("shots");
  WritePicture(folder / "small.png", Gradient(60, 60));
  ChooseFolder(folder);

  Trigger("NImportImages");

  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(NoticeText(form()), QStringLiteral("Line 100 0\nsmall.png: Line 104"))
      << "a line without the placeholder still shows the number";
}

}  // namespace
}  // namespace tessellon::testing
