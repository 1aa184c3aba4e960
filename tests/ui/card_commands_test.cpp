// SPDX-License-Identifier: GPL-3.0-or-later
// The ROM card commands in the window (games from ROMs with their pictures,
// the check against a ROM folder) and commands on several selected games.
#include "ui/card_commands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <optional>

#include "batch/card_journal.h"
#include "batch/list_search.h"
#include "container/file_identity.h"
#include "language/language_list.h"
#include "picture_io/picture_file.h"
#include "ui/editor_windows.h"
#include "ui/region_order.h"
#include "ui/rom_check_dialog.h"
#include "ui/window_settings.h"
#include "window_fixture.h"

namespace tessellon::testing {
namespace {

namespace fs = std::filesystem;
using ui::BoxAnswer;
using ui::BoxKind;
using Names = std::vector<std::string>;

// Each test drives a real main window by triggering commands by name. The answers to folder
// choosers, save dialogs and message boxes are queued in `dialogs` before the command that asks
// for them, and are used in the order they were queued. The tests then look at the stored library,
// the files in the temporary folder and what the window shows, so a command is checked from the
// user's action down to the disk.
class CardCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt widgets cannot be built before the application object exists, so this call has to come
    // ahead of the windows.
    TestApplication();
    windows = std::make_unique<ui::EditorWindows>(dialogs, LanguageList());
    windows->main.show();
  }

  // Runs after each test, so a test need not check these two itself: a question nobody scripted is
  // a failure, and a command that disabled the main window must have enabled it again. The windows
  // go here, while the dialogs and the temporary folder they were given still exist.
  void TearDown() override {
    EXPECT_EQ(dialogs.unscripted, 0) << "a dialog was shown that the test did not expect";
    EXPECT_TRUE(windows->main.isEnabled());
    windows.reset();
  }

  ui::MainForm& form() { return windows->main; }
  // Looked up through `windows` on each call, because some tests replace the windows halfway. A
  // reference kept from before such a change would dangle.
  editor::EditorDocument& doc() { return windows->document; }

  void Trigger(const char* name) { TriggerCommand(form(), name); }

  // Reads the names from the stored library in its order, not from the list widget or the name
  // box. A name that is typed but not applied therefore does not appear here.
  Names LibraryNames() {
    Names names;
    for (const Game& game : doc().Library().Games) names.push_back(EntryNameBytes(game.Entry()));
    return names;
  }

  // Writes a list file and opens it, so the document has a path on disk, which the lock, the
  // journal and the remembered ROM folder depend on. A second call in the same test overwrites
  // START.DAT and opens it again. The ASSERT inside leaves this helper only, not the test that
  // called it.
  void OpenGames(const Names& names) {
    GameLibrary source;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // The colour follows the index, so the games of one list can be told apart by picture as
      // well as by name.
      Bitmap picture = Solid(kPictureWidth, kPictureHeight, GameColor(i));
      // The game has to be added first: the encoded picture is written into the entry that is then
      // last in the library.
      AddGame(source, names[i]);
      EncodePicture(picture, *ReducePalette(picture), source.Games.back().Picture());
    }
    const std::string path = (dir.Path() / "START.DAT").string();
    ASSERT_TRUE(WriteMdbFile(source, path).Ok());
    doc().Open(path);
  }

  // Makes a folder whose files are real enough for the commands. The extension decides the
  // content: "alpha.png" becomes a picture that can be loaded, while "Alpha.bin" and "readme.txt"
  // just hold the text "rom". Returns the full path, for Choose() or for checks on disk.
  fs::path Folder(const std::string& name, const Names& files) {
    const fs::path folder = dir.Path() / name;
    fs::create_directories(folder);
    for (const std::string& file : files) {
      const fs::path path = folder / file;
      if (const auto format = PictureFormatFromPath(file)) {
        EXPECT_TRUE(SavePictureFile(Gradient(120, 112), path.string(), *format).Ok()) << file;
      } else {
        std::ofstream(path, std::ios::binary) << "rom";
      }
    }
    return folder;
  }

  // Queues the answer to a later folder chooser, so it must come before the command. An import
  // asks for the ROM folder first and the picture folder second. Pushing an empty string to
  // `dialogs.folders` instead plays a user who cancels the chooser.
  void Choose(const fs::path& folder) {
    dialogs.folders.push_back(QString::fromStdString(folder.string()));
  }

  // Takes the selection from the list view itself, so it shows whether the view follows the
  // document.
  std::vector<int> HighlightedRows() {
    std::vector<int> rows;
    for (const QModelIndex& line : form().gameList()->selectionModel()->selectedRows()) {
      rows.push_back(line.row());
    }
    // The selection model gives rows in the order of its ranges, not by position. Sorted, they can
    // be compared with a fixed list whatever order the lines were clicked in.
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // The user clicks line `row`, holding `modifiers`.
  void ClickLine(int row, Qt::KeyboardModifiers modifiers = {}) {
    QListView* list = form().gameList();
    // The rectangle is in viewport coordinates, which is why the click below goes to the viewport
    // and not to the list. Nothing is scrolled here, so the line has to be in view already.
    const QRect line = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, line.center());
  }

  // The report's findings, line by line under their headings.
  static QStringList FindingLines(const ui::RomCheckDialog* report) {
    QStringList lines;
    const QTreeWidget* findings = report->findings();
    // The headings themselves are left out, so the lines of the groups follow one another: first
    // the games without a ROM file, then the ROM files without a game.
    for (int group = 0; group < findings->topLevelItemCount(); ++group) {
      for (int i = 0; i < findings->topLevelItem(group)->childCount(); ++i) {
        const QTreeWidgetItem* line = findings->topLevelItem(group)->child(i);
        lines << line->text(0);
        EXPECT_EQ(line->toolTip(0), line->text(0)) << "a long line is read in full";
      }
    }
    return lines;
  }

  // The planned actions as the plan table words them.
  static QStringList PlanLines(const ui::RomCheckDialog* report) {
    QStringList lines;
    const QTableWidget* plan = report->planTable();
    // Column 2 holds the action. Column 0 is the game with its check box, and column 1 the ROM
    // file.
    for (int row = 0; row < plan->rowCount(); ++row) lines << plan->item(row, 2)->text();
    return lines;
  }

  // Declared ahead of `windows`, since members are destroyed in reverse order and the windows
  // refer to these dialogs.
  ScriptedDialogs dialogs;
  TempDir dir;
  std::unique_ptr<ui::EditorWindows> windows;
};

TEST_F(CardCommandsTest, GamesFromRomsTakeTheirPicturesInOneStepAndSaySo) {
  OpenGames({"Old"});
  // Pictures are matched without regard to case and to a region in brackets: alpha.png goes to
  // Alpha.bin and "Beta (USA).jpg" to Beta.GEN. Gamma.bin finds none and Unused.png is left over,
  // which gives the counts 2, 1 and 1 below. readme.txt is no ROM: it makes no game and the
  // summary does not mention it.
  Choose(Folder("roms", {"Alpha.bin", "Beta.GEN", "Gamma.bin", "readme.txt"}));
  Choose(Folder("art", {"alpha.png", "Beta (USA).jpg", "Unused.png"}));
  Trigger("NImportGames");
  EXPECT_EQ(LibraryNames(), (Names{"Old", "Alpha", "Beta", "Gamma"}));
  // Two games without a picture would look the same, so the difference shows that Alpha got one.
  EXPECT_NE(doc().TakePicture(1), doc().TakePicture(3)) << "Alpha has its picture, Gamma none";
  EXPECT_TRUE(dialogs.boxes.empty()) << "the summary is a notice";
  EXPECT_EQ(form().noticeBanner()->Kind(), ui::NoticeKind::Information);
  EXPECT_EQ(NoticeText(form()),
            QStringLiteral("Добавлено игр с изображением: 2\nДобавлено игр без изображения: 1\n"
                           "Не использовано изображений: 1\nUnused.png"));
  // A single undo has to take back three games and their pictures together.
  Trigger("NUndo");
  EXPECT_EQ(LibraryNames(), (Names{"Old"}));
}

// Of two pictures of a game, the first region of the order wins: the
// language's by default, the user's own where the settings keep one.
TEST_F(CardCommandsTest, GamesFromRomsTakeThePictureOfTheFirstRegion) {
  const fs::path art = dir.Path() / "regions";
  fs::create_directories(art);
  // Europe's picture is plain red and the USA's plain blue, so one pixel of the result tells which
  // of the two was taken.
  ASSERT_TRUE(SavePictureFile(Solid(120, 112, MakeColor(250, 0, 0)),
                              (art / "Tails (Europe).png").string(), PictureFormat::Png)
                  .Ok());
  ASSERT_TRUE(SavePictureFile(Solid(120, 112, MakeColor(0, 0, 250)),
                              (art / "Tails (USA).png").string(), PictureFormat::Png)
                  .Ok());
  const fs::path roms = Folder("roms", {"Tails.bin"});
  // The first round keeps no order of the user's and expects the USA's blue, which the Russian
  // window's order puts ahead of Europe. The second names Europe first and expects red.
  for (const QString& order : {QString(), QStringLiteral("Europe, USA")}) {
    QSettings().setValue(QStringLiteral("import/regionOrder"), order);
    // New windows bring a new document without games, so the count is 1 in both rounds and the
    // picture to look at is that of game 0.
    windows = std::make_unique<ui::EditorWindows>(dialogs, LanguageList());
    Choose(roms);
    Choose(art);
    // Assigned rather than appended, so an answer that one round did not use cannot slip into the
    // next.
    dialogs.answers = {BoxAnswer::Ok};
    Trigger("NImportGames");
    ASSERT_EQ(doc().Count(), 1u);
    const TColor colour = doc().TakePicture(0).Pixel(60, 56);
    // The picture is saved with the channel at 250 but asked only to exceed 200, which leaves room
    // for a change of colour on conversion.
    EXPECT_GT(order.isEmpty() ? BlueOf(colour) : RedOf(colour), 200) << order.toStdString();
  }
  // The settings outlive the windows, so the order is removed here lest later imports follow it.
  QSettings().remove(QStringLiteral("import/regionOrder"));
}

// The region order is arranged in its window and kept; the next import
// follows it, and "Default order" gives the language's order back.
TEST_F(CardCommandsTest, TheRegionOrderWindowArrangesTheOrderTheNextImportFollows) {
  // Starts from no kept order, or the positions checked in the dialog would depend on what was
  // stored before.
  QSettings().remove(QStringLiteral("import/regionOrder"));
  // The handler has to be in place before the command that opens the dialog: it does the user's
  // part and accepts the dialog, after which the command can finish and the setting be read.
  WhenShown<ui::RegionOrderDialog>("RegionOrderDialog", [](ui::RegionOrderDialog& dialog) {
    QListWidget* regions = dialog.regions();
    ASSERT_GE(regions->count(), 6);
    EXPECT_EQ(regions->item(0)->text(), QStringLiteral("Russia"))
        << "the Russian window's own first";
    EXPECT_EQ(regions->item(3)->text(), QStringLiteral("Europe"));
    auto* up = dialog.findChild<QPushButton*>(QStringLiteral("RegionUp"));
    EXPECT_FALSE(up->isEnabled()) << "the first cannot go higher";
    // Europe climbs from row 3 to row 0 in three clicks, which works because the selection moves
    // along with the region. One click down then puts it at row 1, behind Russia.
    regions->setCurrentRow(3);
    for (int i = 0; i < 3; ++i) up->click();
    EXPECT_FALSE(up->isEnabled());
    dialog.findChild<QPushButton*>(QStringLiteral("RegionDown"))->click();
    regions->setCurrentRow(0);
    EXPECT_EQ(dialog.Order()[0], "Russia");
    EXPECT_EQ(dialog.Order()[1], "Europe");
    // With row 0 current the button is disabled, and a click on a disabled button does nothing.
    // Europe is brought to the top only by the next click, made with row 1 current.
    up->click();
    regions->setCurrentRow(1);
    up->click();
    EXPECT_EQ(dialog.Order()[0], "Europe");
    dialog.accept();
  });
  Trigger("NRegionOrder");
  EXPECT_TRUE(QSettings()
                  .value(QStringLiteral("import/regionOrder"))
                  .toString()
                  .startsWith(QStringLiteral("Europe,")));

  const fs::path art = dir.Path() / "regions";
  fs::create_directories(art);
  ASSERT_TRUE(SavePictureFile(Solid(120, 112, MakeColor(250, 0, 0)),
                              (art / "Tails (Europe).png").string(), PictureFormat::Png)
                  .Ok());
  ASSERT_TRUE(SavePictureFile(Solid(120, 112, MakeColor(0, 0, 250)),
                              (art / "Tails (USA).png").string(), PictureFormat::Png)
                  .Ok());
  Choose(Folder("roms", {"Tails.bin"}));
  Choose(art);
  dialogs.answers = {BoxAnswer::Ok};
  // The windows are the same ones as before the dialog, so the import has to read the new order
  // without a restart.
  Trigger("NImportGames");
  ASSERT_EQ(doc().Count(), 1u);
  EXPECT_GT(RedOf(doc().TakePicture(0).Pixel(60, 56)), 200) << "Europe's, as set a moment ago";

  WhenShown<ui::RegionOrderDialog>("RegionOrderDialog", [](ui::RegionOrderDialog& dialog) {
    EXPECT_EQ(dialog.Order()[0], "Europe") << "the kept order is shown";
    // Accepting after this button removes the setting rather than storing the default order as
    // text, which also leaves nothing behind for later tests.
    dialog.findChild<QPushButton*>(QStringLiteral("RegionDefault"))->click();
    EXPECT_EQ(dialog.Order()[0], "Russia");
    dialog.accept();
  });
  Trigger("NRegionOrder");
  EXPECT_FALSE(QSettings().contains(QStringLiteral("import/regionOrder")))
      << "the default is kept as none, to follow the language";
}

// A game whose picture is not found by its name is offered the closest
// pictures, shown as it would get them; the one taken is one step.
TEST_F(CardCommandsTest, AGameWithoutItsPictureTakesOneOfTheClosestAsChosen) {
  const fs::path art = dir.Path() / "art";
  fs::create_directories(art);
  // One colour per picture: red for the first Sonic, green for the second and blue for Zany Golf,
  // so the pixels read below show which picture went to which game.
  ASSERT_TRUE(SavePictureFile(Solid(120, 112, MakeColor(250, 0, 0)),
                              (art / "Sonic the Hedgehog (USA).png").string(), PictureFormat::Png)
                  .Ok());
  ASSERT_TRUE(SavePictureFile(Solid(120, 112, MakeColor(0, 250, 0)),
                              (art / "Sonic the Hedgehog 2 (World).png").string(),
                              PictureFormat::Png)
                  .Ok());
  ASSERT_TRUE(SavePictureFile(Solid(120, 112, MakeColor(0, 0, 250)),
                              (art / "Zany Golf.png").string(), PictureFormat::Png)
                  .Ok());
  // "Sonik the Hedgehog 2" is one letter off, so no picture has its name. The second Sonic is the
  // closest and has to be offered ahead of the first. Zany Golf matches exactly and must not be in
  // the dialog at all.
  const fs::path roms = Folder("roms", {"Sonik the Hedgehog 2.bin", "Zany Golf.bin"});
  // The first round accepts the dialog untouched, the second picks an offer. Opening the list
  // again at the start of the round gives both the same single game to begin with.
  for (const bool take : {false, true}) {
    SCOPED_TRACE(take);
    OpenGames({"Old"});
    Choose(roms);
    Choose(art);
    dialogs.answers = {BoxAnswer::Ok};
    WhenShown<ui::ClosestPicturesDialog>(
        "ClosestPicturesDialog", [take](ui::ClosestPicturesDialog& dialog) {
          QTreeWidget* offers = dialog.offers();
          ASSERT_EQ(offers->topLevelItemCount(), 1) << "Zany Golf found its own";
          QTreeWidgetItem* game = offers->topLevelItem(0);
          EXPECT_EQ(game->text(0), QStringLiteral("Sonik the Hedgehog 2"));
          // The line for no picture and at least two offers.
          ASSERT_GE(game->childCount(), 3);
          EXPECT_EQ(game->child(0)->text(0), QStringLiteral("Без картинки"));
          EXPECT_EQ(game->child(0)->checkState(0), Qt::Checked) << "none unless chosen";
          EXPECT_EQ(game->child(1)->text(0), QStringLiteral("Sonic the Hedgehog 2 (World).png"));
          EXPECT_FALSE(game->child(1)->icon(0).isNull()) << "each picture is shown";
          EXPECT_TRUE(dialog.Chosen().empty());
          if (take) {
            // Only the offer is checked here. The line for no picture has to lose its mark by
            // itself, as with radio buttons.
            game->child(1)->setCheckState(0, Qt::Checked);
            EXPECT_EQ(game->child(0)->checkState(0), Qt::Unchecked) << "one choice per game";
          }
          dialog.accept();
        });
    Trigger("NImportGames");
    ASSERT_EQ(LibraryNames(), (Names{"Old", "Sonik the Hedgehog 2", "Zany Golf"}));
    // Zany Golf has its own picture in both rounds, whatever was chosen for the other game.
    EXPECT_GT(BlueOf(doc().TakePicture(2).Pixel(60, 56)), 200);
    const TColor sonic = doc().TakePicture(1).Pixel(60, 56);
    if (!take) {
      EXPECT_TRUE(IsBlankPicture(doc().Library().Games[1].Picture()));
      continue;
    }
    EXPECT_GT(GreenOf(sonic), 200) << "the picture chosen";
    // The import and the choice are separate steps. The first undo blanks the chosen picture and
    // leaves three games, the second takes the two imported games away.
    Trigger("NUndo");
    EXPECT_TRUE(IsBlankPicture(doc().Library().Games[1].Picture())) << "the choice is one step";
    EXPECT_EQ(doc().Count(), 3u) << "and the import another";
    Trigger("NUndo");
    EXPECT_EQ(LibraryNames(), (Names{"Old"}));
  }
}

TEST_F(CardCommandsTest, CancellingThePictureFolderMakesGamesWithoutPictures) {
  Choose(Folder("roms", {"Alpha.bin"}));
  // An empty answer is a cancelled chooser. At the question for pictures this does not call off
  // the import, it only means that there are none.
  dialogs.folders.push_back({});
  Trigger("NImportGames");
  EXPECT_EQ(LibraryNames(), (Names{"Alpha"}));
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(NoticeText(form()).startsWith(
      QStringLiteral("Добавлено игр с изображением: 0\nДобавлено игр без изображения: 1")));
}

// What a user needs to mend the card: ROMs that gave no game, and ROMs whose
// game got another name, so the console will not find them.
TEST_F(CardCommandsTest, GamesFromRomsListThePassedOverAndTheRenamedRoms) {
  // One character over the limit of 55, so this ROM is passed over and gives no game. The notice
  // has to name it with that reason.
  const std::string longName(56, 'L');
  Choose(Folder("roms", {"Alpha.bin", "Café Racer.bin", longName + ".bin"}));
  dialogs.folders.push_back({});
  Trigger("NImportGames");
  EXPECT_EQ(LibraryNames(), (Names{"Alpha", "Cafe Racer"}));
  EXPECT_TRUE(dialogs.boxes.empty());
  const QString text = NoticeText(form());
  EXPECT_TRUE(text.contains(QStringLiteral("Пропущено файлов ROM (1):\n") +
                            QString::fromStdString(longName) +
                            QStringLiteral(".bin: название длиннее 55\u00a0символов")))
      << text.toStdString();
  // The accent is lost in the game's name, so the game is made but no longer matches its file. The
  // notice pairs the file with the new name, so the user can rename the ROM to suit.
  EXPECT_TRUE(
      text.contains(QStringLiteral("меняют (и имя, которое получит игра)\n"
                                   "Café Racer.bin → Cafe Racer")))
      << text.toStdString();
}

TEST_F(CardCommandsTest, CheckReportShowsNearMatchesAndOffersRecheckWhenTheListChanges) {
  OpenGames({"Alpha", "Beta", "Super Mario"});
  // Alpha matches and is not listed. "Super Mario" and "super_mario.BIN" differ by more than case,
  // so neither counts as found, and each is listed in its own group with a pointer to the other.
  // Beta and Zeta.bin have nothing close to them.
  Choose(Folder("card", {"Alpha.bin", "super_mario.BIN", "Zeta.bin"}));
  Trigger("NCheckRoms");
  // The report is a child of the main window and does not block it: the command has returned with
  // the report still open, so the list can be changed beneath it.
  auto* report = form().findChild<ui::RomCheckDialog*>();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->windowTitle(), QStringLiteral("Проверить по папке ROM"));
  EXPECT_EQ(FindingLines(report),
            (QStringList{QStringLiteral("Beta"),
                         QStringLiteral("Super Mario   почти совпадает с: super_mario.BIN"),
                         QStringLiteral("super_mario.BIN   почти совпадает с: Super Mario"),
                         QStringLiteral("Zeta.bin")}));
  EXPECT_FALSE(report->outdatedNote()->isVisibleTo(report));

  // Deleting a game moves the rest: the report no longer says where they
  // are, so it leads nowhere and offers a new check instead.
  form().ShowGame(0);
  // Answers the question about deleting. That is the one box counted below, so the outdated report
  // must not add another.
  dialogs.answers = {BoxAnswer::Yes};
  Trigger("NDeleteGame");
  // Lets pending events run, so the report has heard of the change before it is looked at.
  QCoreApplication::processEvents();
  ASSERT_TRUE(report->isVisible());
  EXPECT_EQ(dialogs.boxes.size(), 1u) << "no box to click away: the window says it";
  EXPECT_TRUE(report->outdatedNote()->isVisibleTo(report));
  EXPECT_EQ(report->outdatedNote()->text(), ui::CardTexts().checkOutdated);
  EXPECT_TRUE(report->recheckButton()->isVisibleTo(report));
  EXPECT_FALSE(report->fixButton()->isEnabled());
  // This finding is a game, which normally can be shown. The button stays off because the row it
  // was found at may now belong to another game.
  report->findings()->setCurrentItem(report->findings()->topLevelItem(0)->child(0));
  EXPECT_FALSE(report->showButton()->isEnabled());

  // Recheck: the findings and the plan of the list as it is now.
  report->recheckButton()->click();
  EXPECT_FALSE(report->outdatedNote()->isVisibleTo(report));
  EXPECT_FALSE(report->recheckButton()->isVisibleTo(report));
  EXPECT_TRUE(FindingLines(report).contains(QStringLiteral("Alpha.bin")));
  EXPECT_TRUE(PlanLines(report).contains(QStringLiteral("+ \"Alpha\" (ROM Alpha.bin)")))
      << PlanLines(report).join(u'|').toStdString();
  EXPECT_TRUE(report->fixButton()->isEnabled());
  report->close();
}

TEST_F(CardCommandsTest, LongNameListsStopAtTwentyAndCountTheRest) {
  QStringList names;
  for (int i = 0; i < 25; ++i) names << QString::number(i);
  const QString more = QStringLiteral("and %1 more");
  // The first 20 names, 0 to 19, and one line for the other 5 make 21 lines.
  const QStringList lines = ui::FirstLinesAndMore(names, 25, more).split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 21);
  EXPECT_EQ(lines[19], QStringLiteral("19"));
  EXPECT_EQ(lines[20], QStringLiteral("and 5 more"));
  // At exactly twenty there is no remainder, so no "and 0 more" line may follow.
  EXPECT_EQ(ui::FirstLinesAndMore(names.mid(0, 20), 20, more).split(QLatin1Char('\n')).size(), 20);
}

TEST_F(CardCommandsTest, CheckReportLeadsToTheChosenGame) {
  OpenGames({"Alpha", "Beta", "Gamma"});
  Choose(Folder("card", {"Alpha.bin", "Zeta.bin"}));
  Trigger("NCheckRoms");
  auto* report = form().findChild<ui::RomCheckDialog*>();
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->isVisible());
  QTreeWidget* findings = report->findings();
  ASSERT_EQ(findings->topLevelItemCount(), 2);
  EXPECT_EQ(findings->topLevelItem(0)->text(0), QStringLiteral("Игры без файла ROM"));
  EXPECT_EQ(findings->topLevelItem(1)->child(0)->text(0), QStringLiteral("Zeta.bin"));
  // A ROM without a game has no game to go to.
  findings->setCurrentItem(findings->topLevelItem(1)->child(0));
  EXPECT_FALSE(report->showButton()->isEnabled());

  // Beta and Gamma have no ROM in the folder and are listed in library order, so Gamma is the
  // second finding and row 2 of the list.
  QTreeWidgetItem* gamma = findings->topLevelItem(0)->child(1);
  ASSERT_EQ(gamma->text(0), QStringLiteral("Gamma"));
  findings->setCurrentItem(gamma);
  report->showButton()->click();
  EXPECT_EQ(doc().Current(), 2);
  EXPECT_EQ(form().nameEdit()->text(), QStringLiteral("Gamma"));
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{2}));

  findings->setCurrentItem(findings->topLevelItem(0)->child(0));
  // A double click must lead to the game just as the button does. The signal is emitted directly,
  // so no mouse position is involved.
  emit findings->itemDoubleClicked(findings->currentItem(), 0);
  EXPECT_EQ(form().nameEdit()->text(), QStringLiteral("Beta"));
  report->close();
}

TEST_F(CardCommandsTest, ReportFixShowsThePlanAppliesItAsOneStepAndReportsEachAction) {
  // "sonic" and Sonic.bin differ in case alone, which is enough for a rename in the plan. Tetris
  // needs nothing, and Kontra.bin lacks a game. The checks on disk tell Sonic.bin from sonic.bin,
  // so the temporary folder has to be on a file system that distinguishes case.
  OpenGames({"sonic", "Tetris"});
  const fs::path card = Folder("card", {"Sonic.bin", "Tetris.bin", "Kontra.bin"});
  Choose(card);
  Trigger("NCheckRoms");
  auto* report = form().findChild<ui::RomCheckDialog*>();
  ASSERT_NE(report, nullptr);
  // Changing the choice makes the plan again at once. With the game's name winning, the file is
  // renamed and the game is left as it is.
  report->preferName()->setCurrentIndex(1);  // the game's name wins
  // The plan stands in the window, a line per action, each to be run.
  EXPECT_EQ(PlanLines(report), (QStringList{QStringLiteral("ROM Sonic.bin → sonic.bin"),
                                            QStringLiteral("+ \"Kontra\" (ROM Kontra.bin)")}));
  EXPECT_EQ(report->CheckedActions(), (std::vector<std::size_t>{0, 1}));

  // No leaves everything as it is. The game added for Kontra.bin asks for a
  // picture folder first: cancelled, it has none.
  dialogs.folders.push_back({});
  dialogs.answers.push_back(BoxAnswer::No);
  report->fixButton()->click();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Question);
  EXPECT_EQ(dialogs.boxes[0].text, ui::CardTexts().fixAsk);
  EXPECT_TRUE(fs::exists(card / "Sonic.bin"));
  EXPECT_EQ(LibraryNames(), (Names{"sonic", "Tetris"}));

  dialogs.folders.push_back({});
  dialogs.answers.push_back(BoxAnswer::Yes);
  report->fixButton()->click();
  // The boxes add up over the whole test: one question for the refused attempt and one for this. A
  // third would be a report in a box.
  EXPECT_EQ(dialogs.boxes.size(), 2u) << "the window reports the fix, no box";
  // Two actions done: the rename and the added game.
  EXPECT_TRUE(report->planNote()->text().startsWith(ui::CardTexts().fixDone.arg(2)))
      << report->planNote()->text().toStdString();
  EXPECT_TRUE(fs::exists(card / "sonic.bin"));
  EXPECT_FALSE(fs::exists(card / "Sonic.bin"));
  EXPECT_EQ(LibraryNames(), (Names{"sonic", "Tetris", "Kontra"}));
  EXPECT_EQ(form().gameList()->model()->rowCount(), 3);
  EXPECT_TRUE(doc().Modified());
  // The findings are those of before the fix: a new check is offered.
  EXPECT_TRUE(report->recheckButton()->isVisibleTo(report));
  EXPECT_FALSE(report->fixButton()->isEnabled());

  // One undo has to reverse both halves of the fix, the added game in the list and the rename on
  // disk.
  Trigger("NUndo");
  EXPECT_EQ(LibraryNames(), (Names{"sonic", "Tetris"}));
  EXPECT_TRUE(fs::exists(card / "Sonic.bin"));
  EXPECT_EQ(form().gameList()->model()->rowCount(), 2);

  // The folder is remembered for this list: the next check starts there.
  Choose(card);
  // The chooser is shown again and needs its answer. What is checked is the folder it opened at,
  // recorded in `folderStarts`.
  Trigger("NCheckRoms");
  EXPECT_EQ(dialogs.folderStarts.back(), QString::fromStdString(card.string()));
  QCoreApplication::processEvents();
  EXPECT_EQ(form().findChildren<ui::RomCheckDialog*>().size(), 1) << "one check window at a time";
  if (auto* again = form().findChild<ui::RomCheckDialog*>()) again->close();
}

// However long the plan, every action has its line in the window, which
// stays on the screen; only the checked actions run, as one step.
TEST_F(CardCommandsTest, FixRunsOnlyTheCheckedActionsOfALongPlan) {
  Names roms;
  for (int i = 0; i < 200; ++i)
    roms.push_back(QStringLiteral("Game %1.bin").arg(i, 3, 10, QLatin1Char('0')).toStdString());
  // With an empty list each ROM lacks a game, so the plan has 200 actions, all of them additions.
  OpenGames({});
  const fs::path card = Folder("card", roms);
  Choose(card);
  Trigger("NCheckRoms");
  auto* report = form().findChild<ui::RomCheckDialog*>();
  ASSERT_NE(report, nullptr);
  QTableWidget* plan = report->planTable();
  ASSERT_EQ(plan->rowCount(), 200);
  EXPECT_EQ(report->CheckedActions().size(), 200u);
  // The last line is reached by scrolling, not summed up as "and 180 more".
  QTableWidgetItem* last = plan->item(199, 2);
  EXPECT_EQ(last->text(), QStringLiteral("+ \"Game 199\" (ROM Game 199.bin)"));
  plan->scrollToItem(last);
  EXPECT_TRUE(plan->viewport()->rect().intersects(plan->visualItemRect(last)));
  const QRect screen = report->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(report->frameGeometry())) << "the window fits on the screen";

  // The first heading checks none, then all again; nothing checked, nothing runs.
  QHeaderView* headings = plan->horizontalHeader();
  QTest::mouseClick(headings->viewport(), Qt::LeftButton, {},
                    QPoint(headings->sectionViewportPosition(0) + 5, headings->height() / 2));
  EXPECT_TRUE(report->CheckedActions().empty());
  EXPECT_FALSE(report->fixButton()->isEnabled());
  QTest::mouseClick(headings->viewport(), Qt::LeftButton, {},
                    QPoint(headings->sectionViewportPosition(0) + 5, headings->height() / 2));
  EXPECT_EQ(report->CheckedActions().size(), 200u);
  EXPECT_TRUE(report->fixButton()->isEnabled());

  // Unchecks Game 000 to Game 009. That leaves 190 actions, with Game 010 as the first game to be
  // added.
  for (int row = 0; row < 10; ++row) plan->item(row, 0)->setCheckState(Qt::Unchecked);
  // A plan made again keeps what the user unchecked.
  report->preferName()->setCurrentIndex(1);
  ASSERT_EQ(plan->rowCount(), 200);
  EXPECT_EQ(report->CheckedActions().size(), 190u);
  // The item is fetched again by its row, since the plan has been remade in the meantime.
  EXPECT_EQ(plan->item(5, 0)->checkState(), Qt::Unchecked);

  dialogs.folders.push_back({});
  dialogs.answers.push_back(BoxAnswer::Yes);
  report->fixButton()->click();
  ASSERT_EQ(doc().Count(), 190u);
  EXPECT_EQ(LibraryNames().front(), "Game 010");
  EXPECT_TRUE(report->planNote()->text().startsWith(ui::CardTexts().fixDone.arg(190)))
      << report->planNote()->text().toStdString();
  // An icon in the action column marks an action that was run. Row 5 was unchecked and has none,
  // while row 10 is the first that ran.
  EXPECT_TRUE(plan->item(5, 2)->icon().isNull()) << "an unchecked action did not run";
  EXPECT_FALSE(plan->item(10, 2)->icon().isNull());
  // The 190 additions are one step, so a single undo empties the list.
  Trigger("NUndo");
  EXPECT_EQ(doc().Count(), 0u);
  report->close();
}

// The fix shows the stored games again, so an unapplied edit is asked about
// first: Cancel changes nothing, Discard lets the fix go on.
TEST_F(CardCommandsTest, FixAsksAboutAnUnappliedEditFirst) {
  OpenGames({"Tetris"});
  const fs::path card = Folder("card", {"Tetris.bin", "Kontra.bin"});
  Choose(card);
  Trigger("NCheckRoms");
  auto* report = form().findChild<ui::RomCheckDialog*>();
  ASSERT_NE(report, nullptr);
  // Typed but not applied: the box says "Typed" while the library still holds "Tetris".
  form().nameEdit()->setText(QStringLiteral("Typed"));
  // No picture folder is queued for this attempt, so the question about the edit has to come
  // before the chooser. Cancel then stops the fix and leaves the typed text in the box.
  dialogs.answers = {BoxAnswer::Cancel};
  report->fixButton()->click();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::ApplyQuestion);
  EXPECT_EQ(LibraryNames(), Names{"Tetris"});
  EXPECT_EQ(form().nameEdit()->text(), QStringLiteral("Typed"));

  dialogs.folders.push_back({});
  // Discard answers the question about the edit, Yes the question whether to run the fix.
  dialogs.answers = {BoxAnswer::Discard, BoxAnswer::Yes};
  report->fixButton()->click();
  // Index 1, because the box of the cancelled attempt is still at index 0.
  EXPECT_EQ(dialogs.boxes[1].kind, BoxKind::ApplyQuestion);
  EXPECT_EQ(LibraryNames(), (Names{"Tetris", "Kontra"}));
  report->close();
}

// The fix renames ROM files under the list's lock, as a save writes under
// it: while another program holds it, the user waits for it or nothing moves.
TEST_F(CardCommandsTest, FixWaitsForTheListsLockOrMovesNothing) {
  OpenGames({"sonic"});
  const fs::path card = Folder("card", {"Sonic.bin"});
  Choose(card);
  Trigger("NCheckRoms");
  auto* report = form().findChild<ui::RomCheckDialog*>();
  ASSERT_NE(report, nullptr);
  report->preferName()->setCurrentIndex(1);  // the game's name wins: the ROM is renamed
  // Plays the other program that holds the list's lock. It is an optional so that it can be
  // released in the middle of a command, from `onAsk` below.
  std::optional<FileLock> theirs(std::in_place, doc().FilePath());
  ASSERT_TRUE(theirs->Held());

  dialogs.answers = {BoxAnswer::Yes, BoxAnswer::No};  // fix, but do not wait
  report->fixButton()->click();
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_TRUE(dialogs.boxes[1].text.contains(QString::fromStdString(doc().FilePath())))
      << dialogs.boxes[1].text.toStdString();
  EXPECT_TRUE(fs::exists(card / "Sonic.bin"));
  // Declining to wait leaves no trace: the ROM keeps its name, no journal is written for the list
  // and the document stays unmodified.
  EXPECT_FALSE(fs::exists(CardJournalPath(doc().FilePath())));
  EXPECT_FALSE(doc().Modified());

  // Waiting: the other program lets go while the user is asked.
  int asked = 0;
  dialogs.onAsk = [&] {
    // Called at each box. The first is the question whether to fix, the second whether to wait.
    // Releasing the lock at the second means that the following Yes finds it free.
    if (++asked == 2) theirs.reset();
  };
  dialogs.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
  report->fixButton()->click();
  // Two boxes from the refused attempt and two from this one.
  ASSERT_EQ(dialogs.boxes.size(), 4u) << "the window, not a box, says what the fix did";
  EXPECT_TRUE(report->planNote()->text().startsWith(ui::CardTexts().fixDone.arg(1)))
      << report->planNote()->text().toStdString();
  EXPECT_TRUE(fs::exists(card / "sonic.bin"));
  EXPECT_FALSE(fs::exists(card / "Sonic.bin"));
}

TEST_F(CardCommandsTest, FixAddsGamesWithThePicturesOfTheChosenFolder) {
  OpenGames({"Tetris"});
  const fs::path card = Folder("card", {"Tetris.bin", "Kontra.bin", "Zeta.bin"});
  // Only Kontra has a picture, found despite the different case. Zeta is added in the same fix
  // without one.
  const fs::path art = Folder("art", {"kontra.png"});
  Choose(card);
  Trigger("NCheckRoms");
  auto* report = form().findChild<ui::RomCheckDialog*>();
  ASSERT_NE(report, nullptr);
  Choose(art);
  dialogs.answers.push_back(BoxAnswer::Yes);
  report->fixButton()->click();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  // The plan shows the pictures taken before the question.
  EXPECT_TRUE(
      PlanLines(report).contains(QStringLiteral("+ \"Kontra\" (ROM Kontra.bin, kontra.png)")))
      << PlanLines(report).join(u'|').toStdString();
  EXPECT_EQ(LibraryNames(), (Names{"Tetris", "Kontra", "Zeta"}));
  EXPECT_NE(doc().TakePicture(1), doc().TakePicture(2)) << "Kontra has its picture, Zeta none";
  report->close();
}

// The texts of the fix come from the language file, the reasons included.
TEST_F(CardCommandsTest, FixSpeaksTheLanguageOfTheFile) {
  // The old windows go before the new ones are made, so two sets never share the scripted dialogs.
  // This also has to come before OpenGames(), since the document belongs to the windows.
  windows.reset();
  windows = std::make_unique<ui::EditorWindows>(
      dialogs, LanguageList::FromFile(TESSELLON_SOURCE_DIR "/assets/lang/en.dat"));
  windows->main.show();
  OpenGames({"Tetris", "Sonic"});
  // "Sonic (USA).bin" is matched to the game Sonic in spite of the region, so the plan is to
  // rename it to Sonic.bin.
  const fs::path card = Folder("card", {"Tetris.bin", "Sonic (USA).bin"});
  Choose(card);
  Trigger("NCheckRoms");
  auto* report = form().findChild<ui::RomCheckDialog*>();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->fixButton()->text(), QStringLiteral("Fix..."));
  QTableWidget* plan = report->planTable();
  EXPECT_EQ(plan->horizontalHeaderItem(0)->text(), QStringLiteral("Game"));
  EXPECT_EQ(plan->horizontalHeaderItem(1)->text(), QStringLiteral("ROM file"));
  EXPECT_EQ(plan->horizontalHeaderItem(2)->text(), QStringLiteral("Planned action"));
  EXPECT_EQ(report->findChild<QLabel*>("PlanHeading")->text(),
            QStringLiteral("To be done (no file is deleted):"));
  report->preferName()->setCurrentIndex(1);  // the ROM takes the game's name
  // Another program takes the name between the plan and the fix.
  dialogs.answers.push_back(BoxAnswer::Yes);
  // The plan was made while Sonic.bin was still free. The file appears only when the question is
  // shown, so the fix has to look again at the moment of renaming and must not overwrite it.
  dialogs.onAsk = [&card] { std::ofstream(card / "Sonic.bin") << "other"; };
  report->fixButton()->click();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Go ahead? Undo takes it all back."));
  EXPECT_EQ(report->planNote()->text(), QStringLiteral("Done: 0    Not done: 1"));
  // The line of a failed action keeps its wording and gets the reason after a colon.
  EXPECT_EQ(
      PlanLines(report),
      QStringList{QStringLiteral("ROM Sonic (USA).bin → Sonic.bin: Sonic.bin already exists")});
  EXPECT_TRUE(fs::exists(card / "Sonic (USA).bin"));
  EXPECT_EQ(report->recheckButton()->text(), QStringLiteral("Recheck"));
  report->close();
}

TEST_F(CardCommandsTest, ListExportsWriteTheListWithTheRomColumnOfTheRememberedFolder) {
  OpenGames({"Sonic", "Tom, Jerry"});
  Choose(Folder("card", {"Sonic.bin"}));
  Trigger("NCheckRoms");  // remembers the folder for this list
  if (auto* report = form().findChild<ui::RomCheckDialog*>()) report->close();
  const auto read = [](const fs::path& path) {
    // Read in binary, so the line ends are compared as written: CR LF in the CSV file, LF in the
    // text file.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  // The path has no extension, and the export adds ".csv" to it.
  dialogs.savePaths.push_back({QString::fromStdString((dir.Path() / "list").string()), 0});
  Trigger("NExportCSV");
  // The index counts from 0, and a name with a comma is quoted so that it stays one field. The
  // last column says whether the remembered folder has a ROM for the game.
  EXPECT_EQ(read(dir.Path() / "list.csv"),
            "index,name,rom\r\n0,Sonic,yes\r\n1,\"Tom, Jerry\",no\r\n");
  dialogs.savePaths.push_back({QString::fromStdString((dir.Path() / "list.txt").string()), 0});
  Trigger("NExportText");
  EXPECT_EQ(read(dir.Path() / "list.txt"), "Sonic\nTom, Jerry\n");
  EXPECT_FALSE(doc().Modified()) << "an export changes nothing";
}

TEST_F(CardCommandsTest, CheckWithoutFindingsSaysSo) {
  OpenGames({"Alpha"});
  Choose(Folder("card", {"Alpha.bin"}));
  Trigger("NCheckRoms");
  // With nothing to report no window is made. The notice in the main window is the only answer.
  EXPECT_EQ(form().findChild<ui::RomCheckDialog*>(), nullptr);
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_EQ(NoticeText(form()), ui::CardTexts().noFindings);
}

TEST_F(CardCommandsTest, ApplyRenamesTheRomOfTheRememberedFolderInOneStep) {
  OpenGames({"Sonic", "Tetris"});
  const fs::path card = Folder("card", {"Sonic.bin", "Tetris.BIN"});
  Choose(card);
  EXPECT_TRUE(form().romWithName()->isHidden()) << "no folder remembered yet";
  Trigger("NCheckRoms");  // remembers the folder for this list
  EXPECT_EQ(NoticeText(form()), ui::CardTexts().noFindings);

  // The choice shows, off: Apply renames the game alone until it is ticked.
  ASSERT_FALSE(form().romWithName()->isHidden());
  EXPECT_FALSE(form().romWithName()->isChecked());
  EXPECT_TRUE(form().romWithName()->toolTip().contains(QStringLiteral("card")));
  ClickLine(0);
  form().nameEdit()->setText(QStringLiteral("Sonic 2"));
  Trigger("NApply");
  EXPECT_EQ(LibraryNames(), (Names{"Sonic 2", "Tetris"}));
  EXPECT_TRUE(fs::exists(card / "Sonic.bin"));
  // Brings "Sonic" back, so the same rename can be tried again with the ROM included.
  Trigger("NUndo");

  form().romWithName()->setChecked(true);
  ClickLine(0);
  form().nameEdit()->setText(QStringLiteral("Sonic 2"));
  Trigger("NApply");
  EXPECT_EQ(LibraryNames(), (Names{"Sonic 2", "Tetris"}));
  // The file keeps its extension and takes the new name in front of it.
  EXPECT_TRUE(fs::exists(card / "Sonic 2.bin"));
  EXPECT_EQ(form().statusLine()->text(), QStringLiteral("Файл ROM переименован"));
  EXPECT_FALSE(fs::exists(card / "Sonic.bin"));
  // The game and its file were renamed in one step, so one undo restores both.
  Trigger("NUndo");
  EXPECT_EQ(LibraryNames(), (Names{"Sonic", "Tetris"}));
  EXPECT_TRUE(fs::exists(card / "Sonic.bin"));
  EXPECT_FALSE(fs::exists(card / "Sonic 2.bin"));

  // A name another ROM has (FAT ignores case) is refused with its reason.
  ClickLine(0);
  // The new file would be tetris.bin, which FAT cannot tell from Tetris.BIN. The whole step is
  // refused: neither the game nor a file changes its name, and no undo step is left.
  form().nameEdit()->setText(QStringLiteral("tetris"));
  Trigger("NApply");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Warning);
  EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("already exists")))
      << dialogs.boxes[0].text.toStdString();
  EXPECT_EQ(form().statusLine()->text(), QString()) << "a refused rename tells of no success";
  EXPECT_EQ(LibraryNames(), (Names{"Sonic", "Tetris"}));
  EXPECT_TRUE(fs::exists(card / "Sonic.bin"));
  EXPECT_TRUE(fs::exists(card / "Tetris.BIN"));
  EXPECT_FALSE(doc().CanUndo());

  // Without its ROM file the game alone is renamed.
  fs::remove(card / "Sonic.bin");
  ClickLine(0);
  form().nameEdit()->setText(QStringLiteral("Knuckles"));
  // The choice is still ticked, but a ROM that is not there is no error and raises no warning.
  Trigger("NApply");
  EXPECT_EQ(LibraryNames(), (Names{"Knuckles", "Tetris"}));
  EXPECT_EQ(dialogs.boxes.size(), 1u) << "no box more than the refusal before";
}

TEST_F(CardCommandsTest, SortOrderChoicesAreKeptAndUsedBySort) {
  OpenGames({"The Zoo", "Game 10", "Game 9", "Apple"});
  Trigger("NSortNatural");
  Trigger("NSortIgnoreArticles");
  EXPECT_TRUE(ui::ReadWindowSettings(QSettings()).sort.natural);
  EXPECT_TRUE(ui::ReadWindowSettings(QSettings()).sort.ignoreArticles);
  Trigger("NSort");
  // In natural order the numbers count as numbers, so 9 comes before 10.
  EXPECT_EQ(LibraryNames(), (Names{"Apple", "Game 9", "Game 10", "The Zoo"}));

  // Off again: the plain order.
  Trigger("NSortNatural");
  Trigger("NSortIgnoreArticles");
  EXPECT_FALSE(ui::ReadWindowSettings(QSettings()).sort.natural);
  Trigger("NSort");
  // Compared character by character, "1" comes before "9", so Game 10 goes first.
  EXPECT_EQ(LibraryNames(), (Names{"Apple", "Game 10", "Game 9", "The Zoo"}));
}

TEST_F(CardCommandsTest, TypedNamesAreTransliteratedOnlyWhenChosen) {
  OpenGames({"One"});
  ClickLine(0);
  form().nameEdit()->setText(QStringLiteral("Pokémon – Blue"));
  Trigger("NApply");
  // Without the choice, characters the list cannot hold are dropped. The accented letter and the
  // dash vanish, and the two spaces around the dash remain side by side.
  EXPECT_EQ(LibraryNames(), (Names{"Pokmon  Blue"}));

  Trigger("NTransliterateTyped");
  EXPECT_TRUE(ui::ReadWindowSettings(QSettings()).transliterateTyped);
  ClickLine(0);
  form().nameEdit()->setText(QStringLiteral("Pokémon – Blue"));
  Trigger("NApply");
  EXPECT_EQ(LibraryNames(), (Names{"Pokemon - Blue"}));
  // The choice is kept in the settings, so it is switched off again and does not carry over to
  // other tests.
  Trigger("NTransliterateTyped");
  EXPECT_FALSE(doc().TransliterateTyped());
}

TEST_F(CardCommandsTest, TransliteratedTypingKeepsTheSpaceBeforeTheNextWord) {
  OpenGames({"One"});
  ClickLine(0);
  Trigger("NTransliterateTyped");
  form().nameEdit()->clear();
  // Typed key by key, as a user types: each key's text, Cyrillic too.
  for (const QChar c : QStringLiteral("Соник 2")) {
    // The key code is left unknown because the line edit inserts the event's text. That way a
    // Cyrillic letter needs no keyboard layout.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(form().nameEdit(), &press);
  }
  // The text is converted while it is typed, so the box has it before Apply. If the end of the
  // text were trimmed at each key, the space would be lost before the "2" arrived and this would
  // read "Sonik2".
  EXPECT_EQ(form().nameEdit()->text(), QStringLiteral("Sonik 2"));
  Trigger("NApply");
  EXPECT_EQ(LibraryNames(), (Names{"Sonik 2"}));
  Trigger("NTransliterateTyped");
}

// --- Several games at once --------------------------------------------------

TEST_F(CardCommandsTest, ControlAndShiftClicksSelectSeveralGamesTheMovesKeep) {
  OpenGames({"A", "B", "C", "D", "E"});
  ClickLine(1);
  ClickLine(3, Qt::ControlModifier);
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{1, 3}));
  EXPECT_EQ(form().nameEdit()->text(), QStringLiteral("D")) << "the panel shows the current game";

  // B goes from row 1 to 0 and D from row 3 to 2, each passing the game above it. The selection
  // goes with the games, not with the rows.
  Trigger("NMoveUp");
  EXPECT_EQ(LibraryNames(), (Names{"B", "A", "D", "C", "E"}));
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{0, 2}));
  Trigger("NMoveUp");  // B stays at the top, D stops below it
  EXPECT_EQ(LibraryNames(), (Names{"B", "D", "A", "C", "E"}));
  // The moved games keep their order among themselves: B and D end up last, with B still ahead of
  // D.
  Trigger("NMoveBottom");
  EXPECT_EQ(LibraryNames(), (Names{"A", "C", "E", "B", "D"}));
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{3, 4}));

  Trigger("NUndo");
  EXPECT_EQ(LibraryNames(), (Names{"B", "D", "A", "C", "E"}));
  // Undo brings back the selection that belonged to the earlier order as well as the order itself.
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{0, 1}));
  Trigger("NUndo");
  Trigger("NUndo");
  EXPECT_EQ(LibraryNames(), (Names{"A", "B", "C", "D", "E"}));
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{1, 3}));

  ClickLine(2);
  ClickLine(4, Qt::ShiftModifier);
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{2, 3, 4}));
  Trigger("NMoveTop");
  EXPECT_EQ(LibraryNames(), (Names{"C", "D", "E", "A", "B"}));
}

// In the list, Shift with an arrow moves the game, as the Games menu says;
// Shift with End or Home extends the selection, as in any list.
TEST_F(CardCommandsTest, ShiftArrowsMoveGamesAndShiftEndExtendsTheSelection) {
  OpenGames({"A", "B", "C", "D"});
  // Keys are delivered as to a real user's window, so it has to be active first, and activation
  // may take a moment.
  QApplication::setActiveWindow(&form());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  ClickLine(1);
  QListView* list = form().gameList();
  // B moves from row 1 to row 2 and stays the only selected game, so the list's usual extending of
  // the selection must not happen as well.
  QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(LibraryNames(), (Names{"A", "C", "B", "D"}));
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{2}));
  QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
  // Two steps up, from row 2 by way of row 1 to row 0.
  QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(LibraryNames(), (Names{"B", "A", "C", "D"}));
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{0}));
  QTest::keyClick(list, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{0, 1, 2, 3}));
  // The document keeps a selection of its own, which has to follow the one in the view, since
  // commands on several games work from it.
  EXPECT_EQ(doc().Selected().rows.size(), 4u);
}

TEST_F(CardCommandsTest, DeleteOfSeveralAsksOnceAndUndoBringsThemBack) {
  OpenGames({"A", "B", "C", "D"});
  ClickLine(0);
  ClickLine(2, Qt::ControlModifier);
  ClickLine(3, Qt::ControlModifier);
  Trigger("NCopyName");
  // One name per line, in list order.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("A\nC\nD"));

  dialogs.answers.push_back(BoxAnswer::Yes);
  Trigger("NDeleteGame");
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(LibraryNames(), (Names{"B"}));
  EXPECT_EQ(form().nameEdit()->text(), QStringLiteral("B"));
  Trigger("NUndo");
  EXPECT_EQ(LibraryNames(), (Names{"A", "B", "C", "D"}));
  // The games return to their old rows and are selected again, so the next command acts on the
  // same three.
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{0, 2, 3}));
}

}  // namespace
}  // namespace tessellon::testing
