// SPDX-License-Identifier: GPL-3.0-or-later
// The list as a long list's user needs it: a search as one types, filters,
// the count of what is shown, a letter that jumps, pictures beside the names
// and lines dragged to another place.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPixmap>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "container/names.h"
#include "ui/game_list_model.h"
#include "ui/name_tools.h"
#include "ui/window_settings.h"
#include "window_fixture.h"

namespace tessellon::testing {
namespace {

using Names = std::vector<std::string>;
using ListOption = ui::MainForm::ListOption;

class ListViewTest : public WindowTest {
 protected:
  void Search(const QString& text) { form->searchEdit()->setText(text); }
  void Toggle(ListOption option) { form->listOption(option)->toggle(); }
  std::string Count() const { return form->countLabel()->text().toStdString(); }
  // The document row of the game whose line the list highlights.
  int Current() const { return document.Current(); }
};

TEST_F(ListViewTest, TheSearchShowsTheGamesItFindsAndCommandsActOnThem) {
  OpenGames({"Lion King, The", "Sonic the Hedgehog", "Pokemon Blue", "Sonic and Knuckles"});
  EXPECT_EQ(Count(), "Игр: 4");
  Search(QStringLiteral("sonic"));
  EXPECT_EQ(ListLines(), (Names{"Sonic the Hedgehog", "Sonic and Knuckles"}));
  EXPECT_EQ(Count(), "2 из 4 игр");

  // A click on a line shown under the search is that game, not the list's second one.
  ClickLine(1);
  EXPECT_EQ(Current(), 3);
  EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("Sonic and Knuckles"));
  Trigger("NMoveTop");
  EXPECT_EQ(LibraryNames(),
            (Names{"Sonic and Knuckles", "Lion King, The", "Sonic the Hedgehog", "Pokemon Blue"}));
  EXPECT_EQ(ListLines(), (Names{"Sonic and Knuckles", "Sonic the Hedgehog"}));
  EXPECT_EQ(HighlightedRow(), 0);

  Search(QStringLiteral("KING"));
  EXPECT_EQ(ListLines(), Names{"Lion King, The"});
  EXPECT_EQ(HighlightedRow(), -1) << "the current game is not shown";
  Search(QString());
  EXPECT_EQ(ListLines().size(), 4u);
  EXPECT_EQ(HighlightedRow(), 0);
}

TEST_F(ListViewTest, FiltersShowGamesWithoutPictureOrSharingAName) {
  OpenGames({"Sonic", "Tails", "sonic (USA)", "Knuckles"});
  document.Select(1);
  document.SetPicture(document.TakeIn(Bitmap(kPictureWidth, kPictureHeight, 0)).intake);
  Toggle(ListOption::NoPicture);
  EXPECT_EQ(ListLines(), Names{"Tails"});
  Toggle(ListOption::NoPicture);
  Toggle(ListOption::SameName);
  EXPECT_EQ(ListLines(), (Names{"Sonic", "sonic (USA)"}));
  EXPECT_EQ(Count(), "2 из 4 игр");
  // A game added under a filter is looked at again: it shares no name.
  Trigger("NAddGame");
  EXPECT_EQ(ListLines(), (Names{"Sonic", "sonic (USA)"}));
  EXPECT_EQ(Count(), "2 из 5 игр");
}

TEST_F(ListViewTest, ALetterTypedInTheListGoesToTheNextGameWithIt) {
  OpenGames({"Aladdin", "Sonic", "Streets of Rage", "Columns", "Shinobi"});
  ClickLine(0);
  form->gameList()->setFocus();
  form->gameList()->keyboardSearch(QStringLiteral("s"));
  EXPECT_EQ(Current(), 1);
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  form->gameList()->keyboardSearch(QStringLiteral("S"));
  EXPECT_EQ(Current(), 2);
  // Typed quickly, the letters spell the name's start.
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  form->gameList()->keyboardSearch(QStringLiteral("s"));
  form->gameList()->keyboardSearch(QStringLiteral("h"));
  EXPECT_EQ(Current(), 4);
}

TEST_F(ListViewTest, PicturesBesideTheNamesAreTheGamesPictures) {
  OpenGames({"Red", "Green"});
  auto* model = form->gameListModel();
  EXPECT_FALSE(model->data(model->index(0), Qt::DecorationRole).isValid());
  Toggle(ListOption::Pictures);
  const QPixmap small = model->data(model->index(1), Qt::DecorationRole).value<QPixmap>();
  ASSERT_EQ(small.size(),
            QSize(ui::GameListModel::kThumbnailWidth, ui::GameListModel::kThumbnailHeight));
  const QColor colour = small.toImage().pixelColor(30, 28);
  const TColor expected = document.TakePicture(1).Pixel(60, 56);
  EXPECT_NEAR(colour.red(), RedOf(expected), 8);
  EXPECT_NEAR(colour.green(), GreenOf(expected), 8);
  EXPECT_GE(form->gameList()->visualRect(model->index(0)).height(),
            ui::GameListModel::kThumbnailHeight);
  EXPECT_TRUE(ui::ReadWindowSettings(QSettings()).listPictures) << "kept for the next start";
}

TEST_F(ListViewTest, LinesDroppedElsewhereMoveTheirGamesAsOneStep) {
  OpenGames({"A", "B", "C", "D", "E"});
  document.SelectRows(3, {0, 3});
  auto* model = form->gameListModel();
  std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(0), model->index(3)}));
  // Dropped between C and D.
  model->dropMimeData(dragged.get(), Qt::MoveAction, 3, 0, QModelIndex());
  QCoreApplication::processEvents();
  EXPECT_EQ(LibraryNames(), (Names{"B", "C", "A", "D", "E"}));
  EXPECT_EQ(ListLines(), LibraryNames());
  Trigger("NUndo");
  EXPECT_EQ(LibraryNames(), (Names{"A", "B", "C", "D", "E"}));

  // Under a search the drop lands before the game of the line it is dropped on.
  Search(QStringLiteral("e"));
  document.Select(0);  // "A": nothing of it is shown, but it is selected
  std::unique_ptr<QMimeData> again(model->mimeData({model->index(0)}));
  model->dropMimeData(again.get(), Qt::MoveAction, -1, 0, model->index(0));
  QCoreApplication::processEvents();
  EXPECT_EQ(LibraryNames(), (Names{"B", "C", "D", "A", "E"}));
}

TEST_F(ListViewTest, TidyNamesShowsEachChangeAndTheRulesOffKeepTheirPart) {
  OpenGames({"Lion King, The (Europe)", "Aladdin (USA)", "Aladdin (Europe)", "Ecco [!]"});
  WhenShown<ui::TidyNamesDialog>("TidyNamesDialog", [](ui::TidyNamesDialog& dialog) {
    EXPECT_EQ(dialog.changes()->topLevelItemCount(), 2) << "the two Aladdins stay";
    dialog.rule(4)->setChecked(false);  // the article stays last
    EXPECT_EQ(dialog.changes()->topLevelItem(0)->text(1).toStdString(), "→ Lion King, The");
    dialog.accept();
  });
  Trigger("NTidyNames");
  EXPECT_EQ(LibraryNames(), (Names{"Lion King, The", "Aladdin (USA)", "Aladdin (Europe)", "Ecco"}));
  Trigger("NUndo");
  EXPECT_EQ(LibraryNames()[0], "Lion King, The (Europe)") << "one step";

  WhenShown<ui::TidyNamesDialog>("TidyNamesDialog",
                                 [](ui::TidyNamesDialog& dialog) { dialog.reject(); });
  Trigger("NTidyNames");
  EXPECT_EQ(LibraryNames()[0], "Lion King, The (Europe)") << "Cancel changes nothing";
}

TEST_F(ListViewTest, FindDuplicatesDeletesTheCheckedGamesAfterDeletesQuestion) {
  OpenGames({"Aladdin (USA)", "Sonic", "aladdin", "Tails"});
  WhenShown<ui::DuplicatesDialog>("DuplicatesDialog", [](ui::DuplicatesDialog& dialog) {
    ASSERT_EQ(dialog.groups()->topLevelItemCount(), 1);
    QTreeWidgetItem* group = dialog.groups()->topLevelItem(0);
    ASSERT_EQ(group->childCount(), 2);
    group->child(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dialog.Checked(), std::vector<int>{2});
    dialog.accept();
  });
  dialogs.answers = {ui::BoxAnswer::Yes};
  Trigger("NFindDuplicates");
  EXPECT_EQ(LibraryNames(), (Names{"Aladdin (USA)", "Sonic", "Tails"}));
  Trigger("NUndo");
  EXPECT_EQ(LibraryNames().size(), 4u);
}

// In the list Delete deletes the selected game after its question, and F2
// goes to the name box with the name selected for typing over.
TEST_F(WindowTest, DeleteAndF2ActInTheList) {
  OpenGames({"Aa", "Bb", "Cc"});
  ClickLine(1);
  form->gameList()->setFocus();
  dialogs.answers.push_back(ui::BoxAnswer::Yes);
  QTest::keyClick(form->gameList(), Qt::Key_Delete);
  EXPECT_EQ(LibraryNames(), (std::vector<std::string>{"Aa", "Cc"}));
  ASSERT_EQ(dialogs.boxes.size(), 1u) << "Delete asks first, as the command does";

  ClickLine(0);
  ASSERT_EQ(form->nameEdit()->selectedText(), QString());
  QTest::keyClick(form->gameList(), Qt::Key_F2);
  EXPECT_EQ(form->nameEdit()->selectedText(), QStringLiteral("Aa"));
  EXPECT_EQ(LibraryNames(), (std::vector<std::string>{"Aa", "Cc"})) << "F2 changes nothing";
}

}  // namespace
}  // namespace tessellon::testing
