// SPDX-License-Identifier: GPL-3.0-or-later
// The ROM card commands in the window (games from ROMs with their pictures,
// the check against a ROM folder) and commands on several selected games.
#include "ui/card_commands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <optional>

#include "batch/card_journal.h"
#include "container/file_identity.h"
#include "language/language_list.h"
#include "picture_io/picture_file.h"
#include "ui/editor_windows.h"
#include "ui/rom_check_dialog.h"
#include "ui/window_settings.h"
#include "window_fixture.h"

namespace tessellon::testing {
namespace {

namespace fs = std::filesystem;
using ui::BoxAnswer;
using ui::BoxKind;
using Names = std::vector<std::string>;

class CardCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    windows = std::make_unique<ui::EditorWindows>(dialogs, LanguageList());
    windows->main.show();
  }

  void TearDown() override {
    EXPECT_EQ(dialogs.unscripted, 0) << "a dialog was shown that the test did not expect";
    EXPECT_TRUE(windows->main.isEnabled());
    windows.reset();
  }

  ui::MainForm& form() { return windows->main; }
  editor::EditorDocument& doc() { return windows->document; }

  void Trigger(const char* name) { TriggerCommand(form(), name); }

  Names LibraryNames() {
    Names names;
    for (const Game& game : doc().Library().Games) names.push_back(EntryNameBytes(game.Entry()));
    return names;
  }

  void OpenGames(const Names& names) {
    GameLibrary source;
    for (std::size_t i = 0; i < names.size(); ++i) {
      Bitmap picture = Solid(kPictureWidth, kPictureHeight, GameColor(i));
      AddGame(source, names[i]);
      EncodePicture(picture, *ReducePalette(picture), source.Games.back().Picture());
    }
    const std::string path = (dir.Path() / "START.DAT").string();
    ASSERT_TRUE(WriteMdbFile(source, path).Ok());
    doc().Open(path);
  }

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

  void Choose(const fs::path& folder) {
    dialogs.folders.push_back(QString::fromStdString(folder.string()));
  }

  std::vector<int> HighlightedRows() {
    std::vector<int> rows;
    for (const QModelIndex& line : form().gameList()->selectionModel()->selectedRows()) {
      rows.push_back(line.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // The user clicks line `row`, holding `modifiers`.
  void ClickLine(int row, Qt::KeyboardModifiers modifiers = {}) {
    QListView* list = form().gameList();
    const QRect line = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, line.center());
  }

  ScriptedDialogs dialogs;
  TempDir dir;
  std::unique_ptr<ui::EditorWindows> windows;
};

TEST_F(CardCommandsTest, GamesFromRomsTakeTheirPicturesInOneStepAndSaySo) {
  OpenGames({"Old"});
  Choose(Folder("roms", {"Alpha.bin", "Beta.GEN", "Gamma.bin", "readme.txt"}));
  Choose(Folder("art", {"alpha.png", "Beta (USA).jpg", "Unused.png"}));
  Trigger("NImportGames");
  EXPECT_EQ(LibraryNames(), (Names{"Old", "Alpha", "Beta", "Gamma"}));
  EXPECT_NE(doc().TakePicture(1), doc().TakePicture(3)) << "Alpha has its picture, Gamma none";
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Information);
  EXPECT_EQ(dialogs.boxes[0].text,
            QStringLiteral("Добавлено игр с изображением: 2\nДобавлено игр без изображения: 1\n"
                           "Не использовано изображений: 1\nUnused.png"));
  Trigger("NUndo");
  EXPECT_EQ(LibraryNames(), (Names{"Old"}));
}

// Of two pictures of a game, the first region of the order wins: the
// language's by default, the user's own where the settings keep one.
TEST_F(CardCommandsTest, GamesFromRomsTakeThePictureOfTheFirstRegion) {
  const fs::path art = dir.Path() / "regions";
  fs::create_directories(art);
  ASSERT_TRUE(SavePictureFile(Solid(120, 112, MakeColor(250, 0, 0)),
                              (art / "Tails (Europe).png").string(), PictureFormat::Png)
                  .Ok());
  ASSERT_TRUE(SavePictureFile(Solid(120, 112, MakeColor(0, 0, 250)),
                              (art / "Tails (USA).png").string(), PictureFormat::Png)
                  .Ok());
  const fs::path roms = Folder("roms", {"Tails.bin"});
  for (const QString& order : {QString(), QStringLiteral("Europe, USA")}) {
    QSettings().setValue(QStringLiteral("import/regionOrder"), order);
    windows = std::make_unique<ui::EditorWindows>(dialogs, LanguageList());
    Choose(roms);
    Choose(art);
    dialogs.answers = {BoxAnswer::Ok};
    Trigger("NImportGames");
    ASSERT_EQ(doc().Count(), 1u);
    const TColor colour = doc().TakePicture(0).Pixel(60, 56);
    EXPECT_GT(order.isEmpty() ? BlueOf(colour) : RedOf(colour), 200) << order.toStdString();
  }
  QSettings().remove(QStringLiteral("import/regionOrder"));
}

TEST_F(CardCommandsTest, CancellingThePictureFolderMakesGamesWithoutPictures) {
  Choose(Folder("roms", {"Alpha.bin"}));
  dialogs.folders.push_back({});
  Trigger("NImportGames");
  EXPECT_EQ(LibraryNames(), (Names{"Alpha"}));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith(
      QStringLiteral("Добавлено игр с изображением: 0\nДобавлено игр без изображения: 1")));
}

// What a user needs to mend the card: ROMs that gave no game, and ROMs whose
// game got another name, so the console will not find them.
TEST_F(CardCommandsTest, GamesFromRomsListThePassedOverAndTheRenamedRoms) {
  const std::string longName(56, 'L');
  Choose(Folder("roms", {"Alpha.bin", "Café Racer.bin", longName + ".bin"}));
  dialogs.folders.push_back({});
  Trigger("NImportGames");
  EXPECT_EQ(LibraryNames(), (Names{"Alpha", "Cafe Racer"}));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  const QString& text = dialogs.boxes[0].text;
  EXPECT_TRUE(text.contains(QStringLiteral("Пропущено файлов ROM (1):\n") +
                            QString::fromStdString(longName) +
                            QStringLiteral(".bin: название длиннее 55\u00a0символов")))
      << text.toStdString();
  EXPECT_TRUE(
      text.contains(QStringLiteral("меняют (и имя, которое получит игра)\n"
                                   "Café Racer.bin → Cafe Racer")))
      << text.toStdString();
  EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Игры из ROM с изображениями"))
      << "the item's caption without its dots";
}

TEST_F(CardCommandsTest, CheckReportShowsNearMatchesAndClosesWhenTheListChanges) {
  OpenGames({"Alpha", "Beta", "Super Mario"});
  Choose(Folder("card", {"Alpha.bin", "super_mario.BIN", "Zeta.bin"}));
  Trigger("NCheckRoms");
  auto* report = form().findChild<ui::RomCheckDialog*>();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->windowTitle(), QStringLiteral("Проверить по папке ROM"));
  QTreeWidget* findings = report->findings();
  QStringList lines;
  for (int group = 0; group < findings->topLevelItemCount(); ++group) {
    for (int i = 0; i < findings->topLevelItem(group)->childCount(); ++i) {
      const QTreeWidgetItem* line = findings->topLevelItem(group)->child(i);
      lines << line->text(0);
      EXPECT_EQ(line->toolTip(0), line->text(0)) << "a long line is read in full";
    }
  }
  EXPECT_EQ(lines, (QStringList{QStringLiteral("Beta"),
                                QStringLiteral("Super Mario   почти совпадает с: super_mario.BIN"),
                                QStringLiteral("super_mario.BIN   почти совпадает с: Super Mario"),
                                QStringLiteral("Zeta.bin")}));

  // Deleting a game moves the rest: the report no longer says where they are.
  form().ShowGame(0);
  dialogs.answers = {BoxAnswer::Yes};
  Trigger("NDeleteGame");
  EXPECT_FALSE(report->isVisible());
  QCoreApplication::processEvents();
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].kind, BoxKind::Information);
  EXPECT_TRUE(dialogs.boxes[1].text.startsWith(QStringLiteral("Список игр изменился")));
  // Said once, however many changes follow.
  Trigger("NAddGame");
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.boxes.size(), 2u);
}

TEST_F(CardCommandsTest, LongNameListsStopAtTwentyAndCountTheRest) {
  QStringList names;
  for (int i = 0; i < 25; ++i) names << QString::number(i);
  const QString more = QStringLiteral("and %1 more");
  const QStringList lines = ui::FirstLinesAndMore(names, 25, more).split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 21);
  EXPECT_EQ(lines[19], QStringLiteral("19"));
  EXPECT_EQ(lines[20], QStringLiteral("and 5 more"));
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

  QTreeWidgetItem* gamma = findings->topLevelItem(0)->child(1);
  ASSERT_EQ(gamma->text(0), QStringLiteral("Gamma"));
  findings->setCurrentItem(gamma);
  report->showButton()->click();
  EXPECT_EQ(doc().Current(), 2);
  EXPECT_EQ(form().nameEdit()->text(), QStringLiteral("Gamma"));
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{2}));

  findings->setCurrentItem(findings->topLevelItem(0)->child(0));
  emit findings->itemDoubleClicked(findings->currentItem(), 0);
  EXPECT_EQ(form().nameEdit()->text(), QStringLiteral("Beta"));
  report->close();
}

TEST_F(CardCommandsTest, ReportFixShowsThePlanAppliesItAsOneStepAndReportsEachAction) {
  OpenGames({"sonic", "Tetris"});
  const fs::path card = Folder("card", {"Sonic.bin", "Tetris.bin", "Kontra.bin"});
  Choose(card);
  Trigger("NCheckRoms");
  auto* report = form().findChild<ui::RomCheckDialog*>();
  ASSERT_NE(report, nullptr);
  report->preferName()->setCurrentIndex(1);  // the game's name wins

  // The plan comes first; No leaves everything as it is. The game added for
  // Kontra.bin asks for a picture folder first: cancelled, it has none.
  dialogs.folders.push_back({});
  dialogs.answers.push_back(BoxAnswer::No);
  report->fixButton()->click();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::Question);
  EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("ROM Sonic.bin → sonic.bin")))
      << dialogs.boxes[0].text.toStdString();
  EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("+ \"Kontra\" (ROM Kontra.bin)")));
  EXPECT_TRUE(fs::exists(card / "Sonic.bin"));
  EXPECT_EQ(LibraryNames(), (Names{"sonic", "Tetris"}));

  dialogs.folders.push_back({});
  dialogs.answers.push_back(BoxAnswer::Yes);
  report->fixButton()->click();
  ASSERT_EQ(dialogs.boxes.size(), 3u);
  EXPECT_EQ(dialogs.boxes[2].kind, BoxKind::Information);
  EXPECT_TRUE(dialogs.boxes[2].text.startsWith(ui::CardTexts().fixDone.arg(2)))
      << dialogs.boxes[2].text.toStdString();
  EXPECT_TRUE(fs::exists(card / "sonic.bin"));
  EXPECT_FALSE(fs::exists(card / "Sonic.bin"));
  EXPECT_EQ(LibraryNames(), (Names{"sonic", "Tetris", "Kontra"}));
  EXPECT_EQ(form().gameList()->model()->rowCount(), 3);
  EXPECT_TRUE(doc().Modified());

  Trigger("NUndo");
  EXPECT_EQ(LibraryNames(), (Names{"sonic", "Tetris"}));
  EXPECT_TRUE(fs::exists(card / "Sonic.bin"));
  EXPECT_EQ(form().gameList()->model()->rowCount(), 2);

  // The folder is remembered for this list: the next check starts there.
  Choose(card);
  Trigger("NCheckRoms");
  EXPECT_EQ(dialogs.folderStarts.back(), QString::fromStdString(card.string()));
  if (auto* again = form().findChild<ui::RomCheckDialog*>()) again->close();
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
  form().nameEdit()->setText(QStringLiteral("Typed"));
  dialogs.answers = {BoxAnswer::Cancel};
  report->fixButton()->click();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::ApplyQuestion);
  EXPECT_EQ(LibraryNames(), Names{"Tetris"});
  EXPECT_EQ(form().nameEdit()->text(), QStringLiteral("Typed"));

  dialogs.folders.push_back({});
  dialogs.answers = {BoxAnswer::Discard, BoxAnswer::Yes};
  report->fixButton()->click();
  EXPECT_EQ(dialogs.boxes[1].kind, BoxKind::ApplyQuestion);
  EXPECT_EQ(LibraryNames(), (Names{"Tetris", "Kontra"}));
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
  std::optional<FileLock> theirs(std::in_place, doc().FilePath());
  ASSERT_TRUE(theirs->Held());

  dialogs.answers = {BoxAnswer::Yes, BoxAnswer::No};  // fix, but do not wait
  report->fixButton()->click();
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_TRUE(dialogs.boxes[1].text.contains(QString::fromStdString(doc().FilePath())))
      << dialogs.boxes[1].text.toStdString();
  EXPECT_TRUE(fs::exists(card / "Sonic.bin"));
  EXPECT_FALSE(fs::exists(CardJournalPath(doc().FilePath())));
  EXPECT_FALSE(doc().Modified());

  // Waiting: the other program lets go while the user is asked.
  int asked = 0;
  dialogs.onAsk = [&] {
    if (++asked == 2) theirs.reset();
  };
  dialogs.answers = {BoxAnswer::Yes, BoxAnswer::Yes};
  report->fixButton()->click();
  ASSERT_EQ(dialogs.boxes.size(), 5u);
  EXPECT_EQ(dialogs.boxes[4].kind, BoxKind::Information) << dialogs.boxes[4].text.toStdString();
  EXPECT_TRUE(fs::exists(card / "sonic.bin"));
  EXPECT_FALSE(fs::exists(card / "Sonic.bin"));
}

TEST_F(CardCommandsTest, FixAddsGamesWithThePicturesOfTheChosenFolder) {
  OpenGames({"Tetris"});
  const fs::path card = Folder("card", {"Tetris.bin", "Kontra.bin", "Zeta.bin"});
  const fs::path art = Folder("art", {"kontra.png"});
  Choose(card);
  Trigger("NCheckRoms");
  auto* report = form().findChild<ui::RomCheckDialog*>();
  ASSERT_NE(report, nullptr);
  Choose(art);
  dialogs.answers.push_back(BoxAnswer::Yes);
  report->fixButton()->click();
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("(ROM Kontra.bin, kontra.png)")))
      << dialogs.boxes[0].text.toStdString();
  EXPECT_EQ(LibraryNames(), (Names{"Tetris", "Kontra", "Zeta"}));
  EXPECT_NE(doc().TakePicture(1), doc().TakePicture(2)) << "Kontra has its picture, Zeta none";
}

// The texts of the fix come from the language file, the reasons included.
TEST_F(CardCommandsTest, FixSpeaksTheLanguageOfTheFile) {
  windows.reset();
  windows = std::make_unique<ui::EditorWindows>(
      dialogs, LanguageList::FromFile(TESSELLON_SOURCE_DIR "/assets/lang/en.dat"));
  windows->main.show();
  OpenGames({"Tetris", "Sonic"});
  const fs::path card = Folder("card", {"Tetris.bin", "Sonic (USA).bin"});
  Choose(card);
  Trigger("NCheckRoms");
  auto* report = form().findChild<ui::RomCheckDialog*>();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->fixButton()->text(), QStringLiteral("Fix..."));
  report->preferName()->setCurrentIndex(1);  // the ROM takes the game's name
  // Another program takes the name between the plan and the fix.
  dialogs.answers.push_back(BoxAnswer::Yes);
  dialogs.onAsk = [&card] { std::ofstream(card / "Sonic.bin") << "other"; };
  report->fixButton()->click();
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("To be done (no file is deleted):")))
      << dialogs.boxes[0].text.toStdString();
  EXPECT_TRUE(dialogs.boxes[0].text.endsWith(QStringLiteral("Go ahead? Undo takes it all back.")));
  EXPECT_EQ(dialogs.boxes[1].kind, BoxKind::Warning);
  EXPECT_EQ(dialogs.boxes[1].text,
            QStringLiteral("Done: 0\n\nNot done: 1\nROM Sonic (USA).bin → Sonic.bin: Sonic.bin "
                           "already exists"));
  EXPECT_TRUE(fs::exists(card / "Sonic (USA).bin"));
}

TEST_F(CardCommandsTest, ListExportsWriteTheListWithTheRomColumnOfTheRememberedFolder) {
  OpenGames({"Sonic", "Tom, Jerry"});
  Choose(Folder("card", {"Sonic.bin"}));
  Trigger("NCheckRoms");  // remembers the folder for this list
  if (auto* report = form().findChild<ui::RomCheckDialog*>()) report->close();
  const auto read = [](const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  dialogs.savePaths.push_back({QString::fromStdString((dir.Path() / "list").string()), 0});
  Trigger("NExportCSV");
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
  EXPECT_EQ(form().findChild<ui::RomCheckDialog*>(), nullptr);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, ui::CardTexts().noFindings);
}

TEST_F(CardCommandsTest, ApplyRenamesTheRomOfTheRememberedFolderInOneStep) {
  OpenGames({"Sonic", "Tetris"});
  const fs::path card = Folder("card", {"Sonic.bin", "Tetris.BIN"});
  Choose(card);
  EXPECT_TRUE(form().romWithName()->isHidden()) << "no folder remembered yet";
  Trigger("NCheckRoms");  // remembers the folder for this list
  ASSERT_EQ(dialogs.boxes.size(), 1u);

  // The choice shows, off: Apply renames the game alone until it is ticked.
  ASSERT_FALSE(form().romWithName()->isHidden());
  EXPECT_FALSE(form().romWithName()->isChecked());
  EXPECT_TRUE(form().romWithName()->toolTip().contains(QStringLiteral("card")));
  ClickLine(0);
  form().nameEdit()->setText(QStringLiteral("Sonic 2"));
  Trigger("NApply");
  EXPECT_EQ(LibraryNames(), (Names{"Sonic 2", "Tetris"}));
  EXPECT_TRUE(fs::exists(card / "Sonic.bin"));
  Trigger("NUndo");

  form().romWithName()->setChecked(true);
  ClickLine(0);
  form().nameEdit()->setText(QStringLiteral("Sonic 2"));
  Trigger("NApply");
  EXPECT_EQ(LibraryNames(), (Names{"Sonic 2", "Tetris"}));
  EXPECT_TRUE(fs::exists(card / "Sonic 2.bin"));
  EXPECT_EQ(form().statusLine()->text(), QStringLiteral("Файл ROM переименован"));
  EXPECT_FALSE(fs::exists(card / "Sonic.bin"));
  Trigger("NUndo");
  EXPECT_EQ(LibraryNames(), (Names{"Sonic", "Tetris"}));
  EXPECT_TRUE(fs::exists(card / "Sonic.bin"));
  EXPECT_FALSE(fs::exists(card / "Sonic 2.bin"));

  // A name another ROM has (FAT ignores case) is refused with its reason.
  ClickLine(0);
  form().nameEdit()->setText(QStringLiteral("tetris"));
  Trigger("NApply");
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[1].kind, BoxKind::Warning);
  EXPECT_TRUE(dialogs.boxes[1].text.contains(QStringLiteral("already exists")))
      << dialogs.boxes[1].text.toStdString();
  EXPECT_EQ(form().statusLine()->text(), QString()) << "a refused rename tells of no success";
  EXPECT_EQ(LibraryNames(), (Names{"Sonic", "Tetris"}));
  EXPECT_TRUE(fs::exists(card / "Sonic.bin"));
  EXPECT_TRUE(fs::exists(card / "Tetris.BIN"));
  EXPECT_FALSE(doc().CanUndo());

  // Without its ROM file the game alone is renamed.
  fs::remove(card / "Sonic.bin");
  ClickLine(0);
  form().nameEdit()->setText(QStringLiteral("Knuckles"));
  Trigger("NApply");
  EXPECT_EQ(LibraryNames(), (Names{"Knuckles", "Tetris"}));
  EXPECT_EQ(dialogs.boxes.size(), 2u);
}

TEST_F(CardCommandsTest, SortOrderChoicesAreKeptAndUsedBySort) {
  OpenGames({"The Zoo", "Game 10", "Game 9", "Apple"});
  Trigger("NSortNatural");
  Trigger("NSortIgnoreArticles");
  EXPECT_TRUE(ui::ReadWindowSettings(QSettings()).sort.natural);
  EXPECT_TRUE(ui::ReadWindowSettings(QSettings()).sort.ignoreArticles);
  Trigger("NSort");
  EXPECT_EQ(LibraryNames(), (Names{"Apple", "Game 9", "Game 10", "The Zoo"}));

  // Off again: the plain order.
  Trigger("NSortNatural");
  Trigger("NSortIgnoreArticles");
  EXPECT_FALSE(ui::ReadWindowSettings(QSettings()).sort.natural);
  Trigger("NSort");
  EXPECT_EQ(LibraryNames(), (Names{"Apple", "Game 10", "Game 9", "The Zoo"}));
}

TEST_F(CardCommandsTest, TypedNamesAreTransliteratedOnlyWhenChosen) {
  OpenGames({"One"});
  ClickLine(0);
  form().nameEdit()->setText(QStringLiteral("Pokémon – Blue"));
  Trigger("NApply");
  EXPECT_EQ(LibraryNames(), (Names{"Pokmon  Blue"}));

  Trigger("NTransliterateTyped");
  EXPECT_TRUE(ui::ReadWindowSettings(QSettings()).transliterateTyped);
  ClickLine(0);
  form().nameEdit()->setText(QStringLiteral("Pokémon – Blue"));
  Trigger("NApply");
  EXPECT_EQ(LibraryNames(), (Names{"Pokemon - Blue"}));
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
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(form().nameEdit(), &press);
  }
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

  Trigger("NMoveUp");
  EXPECT_EQ(LibraryNames(), (Names{"B", "A", "D", "C", "E"}));
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{0, 2}));
  Trigger("NMoveUp");  // B stays at the top, D stops below it
  EXPECT_EQ(LibraryNames(), (Names{"B", "D", "A", "C", "E"}));
  Trigger("NMoveBottom");
  EXPECT_EQ(LibraryNames(), (Names{"A", "C", "E", "B", "D"}));
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{3, 4}));

  Trigger("NUndo");
  EXPECT_EQ(LibraryNames(), (Names{"B", "D", "A", "C", "E"}));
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
  QApplication::setActiveWindow(&form());
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
  ClickLine(1);
  QListView* list = form().gameList();
  QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(LibraryNames(), (Names{"A", "C", "B", "D"}));
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{2}));
  QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(LibraryNames(), (Names{"B", "A", "C", "D"}));
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{0}));
  QTest::keyClick(list, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(doc().Selected().rows.size(), 4u);
}

TEST_F(CardCommandsTest, DeleteOfSeveralAsksOnceAndUndoBringsThemBack) {
  OpenGames({"A", "B", "C", "D"});
  ClickLine(0);
  ClickLine(2, Qt::ControlModifier);
  ClickLine(3, Qt::ControlModifier);
  Trigger("NCopyName");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("A\nC\nD"));

  dialogs.answers.push_back(BoxAnswer::Yes);
  Trigger("NDeleteGame");
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(LibraryNames(), (Names{"B"}));
  EXPECT_EQ(form().nameEdit()->text(), QStringLiteral("B"));
  Trigger("NUndo");
  EXPECT_EQ(LibraryNames(), (Names{"A", "B", "C", "D"}));
  EXPECT_EQ(HighlightedRows(), (std::vector<int>{0, 2, 3}));
}

}  // namespace
}  // namespace tessellon::testing
