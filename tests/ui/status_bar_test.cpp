// SPDX-License-Identifier: GPL-3.0-or-later
// The status bar: the count of games and of selected ones, the list's file,
// and one line of what the last command did.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <functional>

#include "window_fixture.h"

namespace tessellon::testing {
namespace {

// Checks the status bar's three texts, and which of the list and its hint is visible, by running
// menu commands in a real window and reading the widgets afterwards. Tests open a scratch library
// file, queue the answers and paths the dialogs will need, then trigger commands by object name.
// The queues must be filled before the trigger, since the fixture fails a test that shows an
// unscripted dialog.
class StatusBarTest : public WindowTest {};

TEST_F(StatusBarTest, TheLineSaysWhatEachKindOfCommandDid) {
  const struct {
    const char* what;
    std::function<void()> run;
    QString line;
  } cases[] = {
      {"add", [this] { Trigger("NAddGame"); }, QStringLiteral("Добавлено игр: 1")},
      {"insert", [this] { Trigger("NInsertGame"); }, QStringLiteral("Добавлено игр: 1")},
      {"delete",
       [this] {
         dialogs.answers.push_back(ui::BoxAnswer::Yes);
         Trigger("NDeleteGame");
       },
       QStringLiteral("Удалено игр: 1")},
      {"delete refused",
       [this] {
         dialogs.answers.push_back(ui::BoxAnswer::No);
         Trigger("NDeleteGame");
       },
       QString()},
      {"move", [this] { Trigger("NMoveUp"); }, QStringLiteral("Игры перемещены")},
      {"sort", [this] { Trigger("NSort"); }, QStringLiteral("Список отсортирован")},
      {"apply",
       [this] {
         form->nameEdit()->setText(QStringLiteral("Renamed"));
         Trigger("NApply");
       },
       QStringLiteral("Изменения применены")},
      {"undo",
       [this] {
         // The add gives Undo a step to take back, and the line must then name the undo, not the
         // add before it.
         Trigger("NAddGame");
         Trigger("NUndo");
       },
       QStringLiteral("Отменено")},
      {"redo",
       [this] {
         Trigger("NAddGame");
         Trigger("NUndo");
         Trigger("NRedo");
       },
       QStringLiteral("Повторено")},
      {"save",
       [this] {
         Trigger("NAddGame");
         Trigger("NSave");
       },
       QStringLiteral("Сохранено")},
      {"save as cancelled",
       [this] {
         dialogs.savePaths.push_back({QString(), 1});
         Trigger("NSaveAs");
       },
       QString()},
      {"open",
       [this] {
         // The file holds two games where the starting list has three, so the expected count can
         // only come from the newly opened file.
         dialogs.openPaths.push_back(QString::fromStdString(WriteLibraryFile({"X", "Y"})));
         Trigger("NOpen");
       },
       QStringLiteral("Список открыт, игр: 2")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh, unsorted list, so NSort has something to reorder: Cc, Aa, Bb
    // becomes Aa, Bb, Cc.
    OpenGames({"Cc", "Aa", "Bb"});
    // Row 1 has a line above it, so NMoveUp can move it; on row 0 there would be nowhere to go.
    ClickLine(1);
    c.run();
    EXPECT_EQ(form->statusLine()->text(), c.line);
    // The cases share one answer queue: an answer left over means its question was not asked, and
    // it could answer a later case's question.
    EXPECT_TRUE(dialogs.answers.empty());
  }
}

// A failed save says so in its box; the line claims no success.
TEST_F(StatusBarTest, AFailedSaveLeavesNoSuccessLine) {
  OpenGames({"Aa"});
  Trigger("NAddGame");
  // A line must be showing first, or the empty text expected at the end would prove nothing.
  ASSERT_FALSE(form->statusLine()->text().isEmpty());
  // The folder is never created, so the write fails after a path was chosen, unlike a cancelled
  // dialog.
  dialogs.savePaths.push_back({dir.File("missing-folder/MDB.DAT").c_str(), 1});
  Trigger("NSaveAs");
  ASSERT_FALSE(dialogs.boxes.empty());
  EXPECT_EQ(form->statusLine()->text(), QString());
}

TEST_F(StatusBarTest, CountsTheGamesAndTheSelectedOnesAndNamesTheFile) {
  OpenGames({"Aa", "Bb", "Cc"});
  EXPECT_EQ(form->statusCount()->text(), QStringLiteral("Игр: 3, выбрано: 1"));
  form->gameList()->selectAll();
  EXPECT_EQ(form->statusCount()->text(), QStringLiteral("Игр: 3, выбрано: 3"));
  EXPECT_EQ(form->statusFile()->text(),
            QDir::toNativeSeparators(QString::fromStdString(document.FilePath())));
  // The list has no changes, so no answer is queued for a save question.
  Trigger("NNew");
  EXPECT_EQ(form->statusCount()->text(), QStringLiteral("Игр: 0"));
  EXPECT_EQ(form->statusLine()->text(), QStringLiteral("Новый список"));
}

// With no list open, the list's place says how to open one; an opened
// list, even an empty one, shows the list.
TEST_F(StatusBarTest, TheListsPlaceSaysWhatToDoUntilAListIsOpen) {
  EXPECT_TRUE(form->emptyHint()->isVisible());
  EXPECT_FALSE(form->gameList()->isVisible());
  EXPECT_EQ(form->emptyHint()->text(),
            QStringLiteral("Откройте MDB.DAT с карты памяти или перетащите его сюда"));
  OpenGames({"Aa"});
  EXPECT_FALSE(form->emptyHint()->isVisible());
  EXPECT_TRUE(form->gameList()->isVisible());
  dialogs.answers.push_back(ui::BoxAnswer::Yes);
  Trigger("NDeleteGame");
  ASSERT_EQ(library().Count(), 0u);
  EXPECT_TRUE(form->gameList()->isVisible()) << "an emptied list is still open";
  dialogs.answers.push_back(ui::BoxAnswer::No);  // not saved
  Trigger("NNew");
  EXPECT_TRUE(form->emptyHint()->isVisible());
  Trigger("NAddGame");
  EXPECT_TRUE(form->gameList()->isVisible());
}

}  // namespace
}  // namespace tessellon::testing
