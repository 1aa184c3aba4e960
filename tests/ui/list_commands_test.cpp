// SPDX-License-Identifier: GPL-3.0-or-later
// The list commands and Apply, driven through the window's actions.
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <set>

#include "window_fixture.h"

namespace tessellon::testing {
namespace {

using ui::BoxAnswer;
using Names = std::vector<std::string>;

// Runs the window's list commands by action name, button, mouse or key, and compares what they
// leave behind. A typical test loads a list with OpenGames, which leaves the first game of a
// filled list selected, sets up a selection, runs a command, then checks the library's names, the
// list's lines, the document's current game and the name and picture panel against one another.
// The fixture's form, document and dialogs are the shared state: dialogs takes scripted answers
// and records the boxes shown. An answer has to be in place before the command that asks, because
// the question comes up while the command runs.
class ListCommandsTest : public WindowTest {};

// Panel colour of game i as the test file painted it.
TColor Painted(std::size_t i) { return GameColor(i); }

// Insert takes over the index of the selected game and pushes that game down: with Beta selected
// at 1, NewGame lands at 1 and Beta moves to 2. With nothing selected the new game goes to the
// end, yet game 0 becomes the selected one, so the third case expects row 0 and Alpha although
// NewGame stands at 2.
TEST_F(ListCommandsTest, AddAndInsertPlaceTheNewGameAndShowWhatIsSelected) {
  const struct {
    const char* name;
    Names start;
    int click;  // -1: nothing selected (Sort leaves no game selected)
    const char* command;
    Names after;
    int selectedAfter;
    QString shown;
  } cases[] = {
      {"add on an empty list", {}, -1, "NAddGame", {"NewGame"}, 0, QStringLiteral("NewGame")},
      {"insert in place of the selected game",
       {"Alpha", "Beta", "Gamma"},
       1,
       "NInsertGame",
       {"Alpha", "NewGame", "Beta", "Gamma"},
       1,
       QStringLiteral("NewGame")},
      {"insert without a selection appends and shows game 0",
       {"Beta", "Alpha"},
       -1,
       "NInsertGame",
       {"Alpha", "Beta", "NewGame"},
       0,
       QStringLiteral("Alpha")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenGames(c.start);
    if (c.click >= 0) {
      ClickLine(c.click);
    } else if (!c.start.empty()) {
      // Sort is the way to a filled list without a selection. It also reorders the games, which is
      // why the case that starts with Beta, Alpha expects Alpha first.
      Trigger("NSort");
      // Without this guard the case could pass or fail for a list that still has a selected game.
      ASSERT_EQ(document.Current(), -1);
    }
    Trigger(c.command);
    EXPECT_EQ(LibraryNames(), c.after);
    EXPECT_EQ(ListLines(), LibraryNames());
    EXPECT_EQ(document.Current(), c.selectedAfter);
    EXPECT_EQ(HighlightedRow(), c.selectedAfter);
    EXPECT_EQ(form->nameEdit()->text(), c.shown);
    EXPECT_TRUE(library().Modified);
  }
  // A new game's picture is black, edge to edge.
  OpenGames({});
  Trigger("NAddGame");
  EXPECT_EQ(PanelColor(), MakeColor(0, 0, 0));
  EXPECT_EQ(PanelColor(119, 111), MakeColor(0, 0, 0));
}

// After a delete the selection keeps its index where a game still stands there. Deleting row 1 of
// three moves Gamma into row 1, so the index stays 1; deleting row 2, the last, leaves no such row
// and the selection steps back to 1, Beta.
TEST_F(ListCommandsTest, DeleteSelectsTheFollowingGameOrTheOneBefore) {
  struct Case {
    int selected;
    Names after;
    int selectedAfter;
    std::string shown;
  };
  for (const Case& c :
       {Case{1, {"Alpha", "Gamma"}, 1, "Gamma"}, Case{2, {"Alpha", "Beta"}, 1, "Beta"}}) {
    SCOPED_TRACE(c.selected);
    OpenGames({"Alpha", "Beta", "Gamma"});
    ClickLine(c.selected);
    dialogs.answers = {BoxAnswer::Yes};
    Click("DeleteButton");
    EXPECT_EQ(ListLines(), c.after);
    EXPECT_EQ(LibraryNames(), c.after);
    EXPECT_EQ(document.Current(), c.selectedAfter);
    EXPECT_EQ(HighlightedRow(), c.selectedAfter);
    EXPECT_EQ(form->nameEdit()->text().toStdString(), c.shown);
    EXPECT_TRUE(library().Modified);
  }
  // Looks at the latest box only, the question of the last round, to pin its kind and its text
  // from the window's message table.
  EXPECT_EQ(dialogs.boxes.back().kind, ui::BoxKind::Question);
  EXPECT_EQ(dialogs.boxes.back().text, form->messages().Text(ui::MsgConfirmDelete));
}

TEST_F(ListCommandsTest, DeleteOfTheOnlyGameLeavesNoSelectionAndAnEmptyPanel) {
  OpenGames({"Alpha"});
  // Shows that the panel held the game's own colour before the delete, so the white found
  // afterwards is the result of clearing it. An empty panel is white, while a new game's picture
  // is black.
  ASSERT_EQ(PanelColor(), Painted(0));
  dialogs.answers = {BoxAnswer::Yes};
  Trigger("NDeleteGame");
  EXPECT_TRUE(ListLines().empty());
  EXPECT_EQ(document.Current(), -1);
  EXPECT_EQ(HighlightedRow(), -1);
  EXPECT_TRUE(form->nameEdit()->text().isEmpty());
  EXPECT_EQ(PanelColor(), MakeColor(255, 255, 255));
}

// Delete must go by the highlighted rows and not by the game last clicked. Row 1 was clicked and
// then lost its highlight, so there is nothing to delete.
TEST_F(ListCommandsTest, DeleteAfterTheLastHighlightedLineWasDeselectedDeletesNothing) {
  OpenGames({"Alpha", "Beta"});
  ClickLine(1);
  // Ctrl+click on the one highlighted line takes its highlight away.
  QItemSelectionModel* selection = form->gameList()->selectionModel();
  // Changes the selection model directly and leaves its current index alone, so the list can still
  // have a current line while no row is selected.
  selection->select(form->gameList()->model()->index(1, 0), QItemSelectionModel::Deselect);
  ASSERT_TRUE(selection->selectedRows().empty());
  // A Yes is ready on purpose: if the command did ask, the delete would go through and the name
  // check below would fail.
  dialogs.answers = {BoxAnswer::Yes};
  Trigger("NDeleteGame");
  EXPECT_EQ(LibraryNames(), (Names{"Alpha", "Beta"}));
  EXPECT_FALSE(library().Modified);
}

// A highlighted line clicked with Ctrl is switched off, so each sequence ends with no row
// selected. For 0, 2, 0, 2 the selection runs {0}, {0, 2}, {2}, {}; for 0, 2, 2, 0 it runs {0},
// {0, 2}, {0}, {}. The order matters because the line left until last differs.
TEST_F(ListCommandsTest, CtrlClickingEveryHighlightedLineOffLeavesNothingToDelete) {
  const struct {
    const char* name;
    std::vector<int> clicks;  // the first plain, the rest with Ctrl
  } cases[] = {
      {"the one highlighted line", {1, 1}},
      {"several lines, the shown one last", {0, 2, 0, 2}},
      {"several lines, the shown one first", {0, 2, 2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenGames({"Alpha", "Beta", "Gamma"});
    QListView* list = form->gameList();
    for (std::size_t i = 0; i < c.clicks.size(); ++i) {
      // The click needs a point in viewport coordinates, which visualRect gives for the line.
      const QRect line = list->visualRect(list->model()->index(c.clicks[i], 0));
      QTest::mouseClick(list->viewport(), Qt::LeftButton,
                        i == 0 ? Qt::NoModifier : Qt::ControlModifier, line.center());
    }
    ASSERT_TRUE(list->selectionModel()->selectedRows().empty());
    EXPECT_EQ(document.Current(), -1);
    EXPECT_FALSE(Action(ui::Command::DeleteGame)->isEnabled());
    dialogs.answers = {BoxAnswer::Yes};
    Trigger("NDeleteGame");
    // The key is a second way to the command, so it is tried as well as the action, which is
    // disabled by now.
    QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_TRUE(dialogs.boxes.empty()) << "nothing to ask about";
    EXPECT_EQ(LibraryNames(), (Names{"Alpha", "Beta", "Gamma"}));
    EXPECT_FALSE(library().Modified);
    // The Yes was never used; it is dropped so that it cannot answer a question in the next round.
    dialogs.answers.clear();
  }
}

// With several games selected the panel shows one of them, and this has to hold when the shown one
// leaves the selection. Delete then acts on the whole selection, not just on the shown game.
TEST_F(ListCommandsTest, ThePanelShowsASelectedGameAndDeleteNamesWhatItDeletes) {
  OpenGames({"A", "B", "C", "D", "E"});
  QListView* list = form->gameList();
  const auto click = [list](int row, Qt::KeyboardModifiers modifiers) {
    const QRect line = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, line.center());
  };
  // These three clicks select rows 1, 2 and 3, with the last one clicked, D, in the panel.
  click(1, {});
  click(2, Qt::ControlModifier);
  click(3, Qt::ControlModifier);
  EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("D"));
  // Ctrl+click takes the shown game out of the selection: a selected one is shown.
  click(3, Qt::ControlModifier);
  const std::vector<int> selected{1, 2};
  ASSERT_EQ(document.Selected().rows, selected);
  // Either remaining game may be shown; the test fixes only that it is a selected one and that the
  // name box agrees with it.
  EXPECT_TRUE(document.Current() == 1 || document.Current() == 2) << document.Current();
  EXPECT_EQ(form->nameEdit()->text().toStdString(), LibraryNames()[document.Current()]);

  dialogs.answers = {BoxAnswer::Yes};
  Trigger("NDeleteGame");
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  const QString question = dialogs.boxes[0].text;
  // The question has to give the number of games, 2, and below it the names, each starting a line
  // of its own.
  EXPECT_TRUE(question.contains(u'2')) << question.toStdString();
  EXPECT_TRUE(question.contains(QStringLiteral("\nB")) && question.contains(QStringLiteral("\nC")))
      << question.toStdString();
  EXPECT_EQ(LibraryNames(), (Names{"A", "D", "E"}));
}

TEST_F(ListCommandsTest, AnswersOtherThanYesDeleteNothing) {
  OpenGames({"Alpha", "Beta"});
  // One No for each command. That both really asked, and did not just do nothing, is what the
  // count of two boxes proves at the end.
  dialogs.answers = {BoxAnswer::No, BoxAnswer::No};
  Trigger("NDeleteGame");
  Trigger("NDeleteGames");
  EXPECT_EQ(LibraryNames(), (Names{"Alpha", "Beta"}));
  EXPECT_FALSE(library().Modified);
  EXPECT_EQ(dialogs.boxes.size(), 2u);
}

// Deleting all games clears the content, the selection and the panel, but the library keeps its
// file path, so it is still tied to the same file and counts as changed.
TEST_F(ListCommandsTest, DeleteAllEmptiesEverythingAndMarksTheChange) {
  OpenGames({"Alpha", "Beta"});
  dialogs.answers = {BoxAnswer::Yes};
  Trigger("NDeleteGames");
  EXPECT_TRUE(ListLines().empty());
  EXPECT_EQ(library().Count(), 0u);
  EXPECT_EQ(document.Current(), -1);
  EXPECT_TRUE(form->nameEdit()->text().isEmpty());
  EXPECT_EQ(PanelColor(), MakeColor(255, 255, 255));
  EXPECT_EQ(PanelColor(119, 111), MakeColor(255, 255, 255));
  EXPECT_TRUE(library().Modified);
  EXPECT_FALSE(library().FilePath.empty()) << "the file name stays";
}

// No list is opened here: the window starts with an empty one, and no answer is scripted because
// no question may come.
TEST_F(ListCommandsTest, DeleteAllOnAnEmptyListAsksNothing) {
  Trigger("NDeleteGames");
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_FALSE(library().Modified);
}

// Up and Down at the end of the list are refused and leave Modified false. Top from row 0 and
// Bottom from row 9 also leave the order as it was, yet they set Modified, so the table lists both
// kinds with their own flag. In the ordinary cases the moved game stays selected: Top from 5 puts
// G5 at 0 and shifts G0 to G4 down by one.
TEST_F(ListCommandsTest, MovesFollowTheirRules) {
  struct Case {
    const char* command;
    int selected;
    Names order;
    int selectedAfter;
    bool modified;
  };
  const Names start{"G0", "G1", "G2", "G3", "G4", "G5", "G6", "G7", "G8", "G9"};
  const Case cases[] = {
      {"NMoveUp", 3, {"G0", "G1", "G3", "G2", "G4", "G5", "G6", "G7", "G8", "G9"}, 2, true},
      {"NMoveDown", 3, {"G0", "G1", "G2", "G4", "G3", "G5", "G6", "G7", "G8", "G9"}, 4, true},
      {"NMoveTop", 5, {"G5", "G0", "G1", "G2", "G3", "G4", "G6", "G7", "G8", "G9"}, 0, true},
      {"NMoveBottom", 2, {"G0", "G1", "G3", "G4", "G5", "G6", "G7", "G8", "G9", "G2"}, 9, true},
      {"NMoveUp", 0, start, 0, false},
      {"NMoveDown", 9, start, 9, false},
      {"NMoveTop", 0, start, 0, true},
      {"NMoveBottom", 9, start, 9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " from " + std::to_string(c.selected));
    OpenGames(start);
    ClickLine(c.selected);
    Trigger(c.command);
    EXPECT_EQ(LibraryNames(), c.order);
    EXPECT_EQ(ListLines(), c.order);
    EXPECT_EQ(document.Current(), c.selectedAfter);
    EXPECT_EQ(HighlightedRow(), c.selectedAfter);
    EXPECT_EQ(library().Modified, c.modified);
  }
}

TEST_F(ListCommandsTest, MovesWithoutSelectionDoNothing) {
  OpenGames({"B", "A"});
  // Leaves A, B with no game selected, so any move that treated the missing selection as a row
  // would show up in the names or in Current.
  Trigger("NSort");
  for (const char* command : {"NMoveUp", "NMoveDown", "NMoveTop", "NMoveBottom"}) {
    Trigger(command);
  }
  EXPECT_EQ(LibraryNames(), (Names{"A", "B"}));
  EXPECT_EQ(document.Current(), -1);
}

// A move changes the index of the selected game, from 2 to 0 here, but not which game the panel
// shows. Reloading the panel on that change would lose the typed name. The library still says
// Gamma, since moving does not apply the text.
TEST_F(ListCommandsTest, AMoveKeepsTheUnappliedPanel) {
  OpenGames({"Alpha", "Beta", "Gamma"});
  ClickLine(2);
  form->nameEdit()->setText(QStringLiteral("Typed"));
  Trigger("NMoveTop");
  EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("Typed"));
  EXPECT_EQ(LibraryNames().front(), "Gamma");
}

TEST_F(ListCommandsTest, SelectingAnotherLineDropsTypedName) {
  OpenGames({"Alpha", "Beta"});
  form->nameEdit()->setText(QStringLiteral("Typed"));
  // The unapplied name is asked about; Discard drops it.
  dialogs.answers = {BoxAnswer::Discard};
  ClickLine(1);
  ClickLine(0);
  EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("Alpha"));
  EXPECT_EQ(PanelColor(), Painted(0));
  ClickLine(1);
  EXPECT_EQ(PanelColor(), Painted(1));
  EXPECT_FALSE(library().Modified);
}

// Two presses of Down reach row 2 because opening a list has already put the selection on row 0.
TEST_F(ListCommandsTest, ArrowKeysInTheListShowTheGame) {
  OpenGames({"Alpha", "Beta", "Gamma"});
  QTest::keyClick(form->gameList(), Qt::Key_Down);
  QTest::keyClick(form->gameList(), Qt::Key_Down);
  EXPECT_EQ(document.Current(), 2);
  EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("Gamma"));
  EXPECT_EQ(PanelColor(), Painted(2));
  QTest::keyClick(form->gameList(), Qt::Key_Up);
  EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("Beta"));
}

// Characters that cannot be stored are dropped and the rest is kept, spaces included: the first
// case loses the dot and the four Cyrillic letters and ends as "Sonic2 " with its trailing space.
// The second case loses everything and gets the placeholder NewGame. The third passes through
// unchanged.
TEST_F(ListCommandsTest, ApplyStoresTheFilteredNameAndShowsIt) {
  struct Case {
    QString typed;
    std::string stored;
  };
  for (const Case& c : {Case{QStringLiteral("Sonic.2 Спец"), "Sonic2 "},
                        Case{QStringLiteral("..Тест.."), "NewGame"},
                        Case{QStringLiteral("Road Rash [!]"), "Road Rash [!]"}}) {
    SCOPED_TRACE(c.stored);
    OpenGames({"Alpha", "Beta"});
    ClickLine(1);
    form->nameEdit()->setText(c.typed);
    // The count of boxes further down is per case, so earlier ones must not be included.
    dialogs.boxes.clear();
    Trigger("NApply");
    EXPECT_EQ(LibraryNames(), (Names{"Alpha", c.stored}));
    // Only a name with nothing left is worth a word: it became the placeholder.
    EXPECT_EQ(dialogs.boxes.size(), c.stored == "NewGame" ? 1u : 0u);
    EXPECT_EQ(ListLines(), LibraryNames());
    EXPECT_EQ(form->nameEdit()->text().toStdString(), c.stored);
    EXPECT_EQ(HighlightedRow(), 1);
    EXPECT_TRUE(library().Modified);
  }
}

TEST_F(ListCommandsTest, TypingShowsTheNameAsStoredAndEnterApplies) {
  OpenGames({"Alpha", "Beta"});
  ClickLine(1);
  QLineEdit* box = form->nameEdit();
  // Typed key by key, letters beyond ASCII included.
  const auto type = [box](const QString& text) {
    for (const QChar c : text) {
      // The character travels as the event's text with no key code, so letters without a Qt key
      // constant can be typed too.
      QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  };
  // With the old name selected, the first typed character replaces Beta instead of adding to it.
  box->selectAll();
  type(QStringLiteral("Bad.Name/é:Ж"));
  EXPECT_EQ(box->text(), QStringLiteral("BadName")) << "what the console cannot show goes at once";
  // Typed in the middle, the cursor stays after the typed text.
  box->setCursorPosition(3);
  type(QStringLiteral(".X"));
  EXPECT_EQ(box->text(), QStringLiteral("BadXName"));
  EXPECT_EQ(box->cursorPosition(), 4);
  EXPECT_EQ(LibraryNames(), (Names{"Alpha", "Beta"})) << "typing alone stores nothing";

  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(LibraryNames(), (Names{"Alpha", "BadXName"}));
  EXPECT_TRUE(library().Modified);
  // The text was already filtered while it was typed, so Enter stores it as it stands and there is
  // nothing to report.
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(ListCommandsTest, ApplyStoresThePanelPictureReducedAndShowsItFromStorage) {
  OpenGames({"Alpha", "Beta"});
  ClickLine(0);
  const Bitmap many = Gradient(kPictureWidth, kPictureHeight);
  // Puts the picture into the panel only; the library gets it through Apply.
  form->document().EditPicture(many);
  Trigger("NApply");

  Bitmap stored;
  // Decodes what the library now holds, so the comparison shows that the panel was refreshed from
  // the stored picture and not left with the one put in.
  DecodePicture(library().Games[0].Picture(), stored);
  EXPECT_EQ(form->imageBitmap(), stored);
  std::set<TColor> colours;
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) colours.insert(stored.Pixel(x, y));
  }
  // The upper bound is the limit the reduction has to meet. The lower one catches a picture that
  // was lost on the way, which would also have few colours.
  EXPECT_LE(colours.size(), 63u);
  EXPECT_GT(colours.size(), 8u) << "the picture itself was stored, not a blank one";
  EXPECT_NE(stored, many) << "more than 63 colours cannot come back unchanged";
  // The shown picture is the label's pixmap too.
  EXPECT_EQ(form->imageLabel()->pixmap().toImage().convertToFormat(QImage::Format_RGB888),
            ToQImage(stored));
  // The other game is untouched.
  ClickLine(1);
  EXPECT_EQ(PanelColor(), Painted(1));
}

TEST_F(ListCommandsTest, ApplyWithoutSelectionDoesNothing) {
  OpenGames({"Alpha", "Beta"});
  SelectNothing();
  // Gives Apply something it could store, so unchanged names mean that it was held back by the
  // missing selection.
  form->nameEdit()->setText(QStringLiteral("Other"));
  Trigger("NApply");
  EXPECT_EQ(LibraryNames(), (Names{"Alpha", "Beta"}));
  EXPECT_FALSE(library().Modified);
}

TEST_F(ListCommandsTest, SortMarksTheChangeOnlyWhenTheOrderChanged) {
  OpenGames({"beta", "Alpha", "Gamma"});
  ClickLine(1);
  Trigger("NSort");
  // The order ignores case: by plain character codes Gamma would come before beta.
  EXPECT_EQ(ListLines(), (Names{"Alpha", "beta", "Gamma"}));
  EXPECT_EQ(document.Current(), -1);
  EXPECT_EQ(HighlightedRow(), -1);
  EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("Alpha")) << "the panel keeps what it showed";
  EXPECT_TRUE(library().Modified) << "a new order has to be saved like any move";

  // Saving clears Modified, so the check below sees only what the second Sort does.
  ASSERT_TRUE(document.SaveAs(dir.File("SORTED.DAT")).Ok());
  Trigger("NSort");
  EXPECT_FALSE(library().Modified) << "sorting a sorted list changes nothing";
}

TEST_F(ListCommandsTest, FocusAloneNeverSelectsAGame) {
  form->activateWindow();
  // A widget gets the keyboard focus only in an active window, and the hasFocus check below
  // depends on it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  OpenGames({"Beta", "Alpha"});
  Trigger("NSort");
  const QString shown = form->nameEdit()->text();
  for (const Qt::FocusReason reason :
       {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::ActiveWindowFocusReason}) {
    SCOPED_TRACE(reason);
    // Takes the focus away from the list first, so that every round gives it a real focus-in with
    // the reason under test.
    form->nameEdit()->setFocus(Qt::OtherFocusReason);
    form->gameList()->setFocus(reason);
    ASSERT_TRUE(form->gameList()->hasFocus());
    EXPECT_EQ(document.Current(), -1);
    EXPECT_EQ(HighlightedRow(), -1);
    EXPECT_EQ(form->nameEdit()->text(), shown);
  }
  EXPECT_TRUE(form->gameList()->currentIndex().isValid())
      << "the list marks a line when it gets the focus; that alone must select nothing";

  // The list now has a current line but no selected one. Apply and Delete must go by the
  // selection, or the mere focus would let them change a game.
  form->nameEdit()->setText(QStringLiteral("Typed"));
  Trigger("NApply");
  Trigger("NDeleteGame");
  EXPECT_EQ(LibraryNames(), (Names{"Alpha", "Beta"}));
  EXPECT_TRUE(dialogs.boxes.empty()) << "no game to delete, so no question";
}

// Walks one delete through undo and redo. The two actions are enabled in turn as the single step
// moves from one side to the other, and the selection, panel and Modified flag follow it both
// ways.
TEST_F(ListCommandsTest, UndoAndRedoRunByTheirShortcutsOnlyWhenPossible) {
  form->activateWindow();
  // Key shortcuts are matched only in the active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  OpenGames({"Alpha", "Beta"});
  QAction* undo = Action(ui::Command::Undo);
  QAction* redo = Action(ui::Command::Redo);
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  ClickLine(1);
  dialogs.answers = {BoxAnswer::Yes};
  Trigger("NDeleteGame");
  ASSERT_EQ(ListLines(), Names{"Alpha"});
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());

  QTest::keyClick(form->gameList(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ListLines(), (Names{"Alpha", "Beta"}));
  EXPECT_EQ(HighlightedRow(), 1);
  EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("Beta"));
  EXPECT_EQ(PanelColor(), Painted(1));
  EXPECT_FALSE(library().Modified) << "back to the file as it was opened";
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_TRUE(redo->isEnabled());

  QTest::keyClick(form->gameList(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ListLines(), Names{"Alpha"});
  EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("Alpha"));
  EXPECT_TRUE(library().Modified);
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
}

// Apply, Add and Insert change one game, but their undo has to bring back the whole selection of
// rows 0, 2 and 3, not just the row that was changed.
TEST_F(ListCommandsTest, UndoOfAOneGameCommandHighlightsTheLinesSelectedBefore) {
  QListView* list = form->gameList();
  const auto click = [list](int row, Qt::KeyboardModifiers modifiers) {
    const QRect line = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, line.center());
  };
  // Collects the rows in a set, so the order in which the selection model reports them does not
  // matter.
  const auto highlighted = [list] {
    std::set<int> rows;
    for (const QModelIndex& line : list->selectionModel()->selectedRows()) rows.insert(line.row());
    return rows;
  };
  for (const char* command : {"NApply", "NAddGame", "NInsertGame"}) {
    SCOPED_TRACE(command);
    OpenGames({"A", "B", "C", "D"});
    click(0, {});
    click(2, Qt::ControlModifier);
    click(3, Qt::ControlModifier);
    form->nameEdit()->setText(QStringLiteral("Typed"));
    // Add and Insert ask about the typed name, which Apply stores.
    dialogs.answers = {BoxAnswer::Discard};
    Trigger(command);
    // Apply stores the typed name without asking and leaves the Discard unused, so it is removed
    // before Undo.
    dialogs.answers.clear();
    Trigger("NUndo");
    EXPECT_EQ(LibraryNames(), (Names{"A", "B", "C", "D"}));
    EXPECT_EQ(highlighted(), (std::set<int>{0, 2, 3}));
    // The list's own current index is separate from its highlight. It has to return to row 3 as
    // well, because arrow keys start from it.
    EXPECT_EQ(list->selectionModel()->currentIndex().row(), 3);
    EXPECT_EQ(document.Current(), 3);
  }
}

TEST_F(ListCommandsTest, CommandsAndTheirButtonsAreEnabledOnlyWhereTheyCanRun) {
  using ui::Command;
  // Returns the states in the order of the commands given, so a whole group is compared at once.
  // The vectors it is compared with have lengths 4 and 2, which must follow the two lists below if
  // those change.
  const auto enabled = [this](std::initializer_list<Command> commands) {
    std::vector<bool> states;
    for (const Command command : commands) states.push_back(Action(command)->isEnabled());
    return states;
  };
  const auto* deleteButton = form->findChild<QAbstractButton*>(QStringLiteral("DeleteButton"));
  ASSERT_NE(deleteButton, nullptr);
  const std::initializer_list<Command> needGame = {Command::DeleteGame, Command::Apply,
                                                   Command::LoadImage, Command::CopyName};
  const std::initializer_list<Command> needList = {Command::DeleteGames, Command::ExportHtml};

  // An empty list: nothing to act on, but a game can be added.
  EXPECT_EQ(enabled(needGame), std::vector<bool>(4, false));
  EXPECT_EQ(enabled(needList), std::vector<bool>(2, false));
  EXPECT_FALSE(deleteButton->isEnabled());
  EXPECT_TRUE(Action(Command::AddGame)->isEnabled());

  OpenGames({"Beta", "Alpha"});
  EXPECT_EQ(enabled(needGame), std::vector<bool>(4, true));
  EXPECT_EQ(enabled(needList), std::vector<bool>(2, true));
  EXPECT_TRUE(deleteButton->isEnabled());
  EXPECT_FALSE(Action(Command::Undo)->isEnabled());

  // Sorted, no game is current.
  Trigger("NSort");
  EXPECT_EQ(enabled(needGame), std::vector<bool>(4, false));
  EXPECT_FALSE(deleteButton->isEnabled());
  EXPECT_TRUE(Action(Command::Undo)->isEnabled());

  // Dithering belongs to the better colour reduction.
  Action(Command::ReduceClassic)->trigger();
  EXPECT_FALSE(Action(Command::Dither)->isEnabled());
  Action(Command::ReduceBest)->trigger();
  EXPECT_TRUE(Action(Command::Dither)->isEnabled());
}

// Runs every pair twice from the same start, once by the action and once by the button, and
// compares the names and current index that result. Equal results alone would also come from two
// controls that do nothing, so the outcome must differ from the starting state too.
TEST_F(ListCommandsTest, MenuItemsAndButtonsRunTheSameCommand) {
  struct Pair {
    const char* action;
    const char* button;
  };
  const Pair pairs[] = {{"NAddGame", "AddButton"},       {"NInsertGame", "InsertButton"},
                        {"NDeleteGame", "DeleteButton"}, {"NDeleteGames", "DeleteAllButton"},
                        {"NMoveUp", "UpButton"},         {"NMoveDown", "DownButton"},
                        {"NMoveTop", "TopButton"},       {"NMoveBottom", "BottomButton"},
                        {"NApply", "SaveButton"}};
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.action);
    std::vector<std::pair<Names, int>> outcomes;
    for (const bool viaMenu : {true, false}) {
      OpenGames({"Alpha", "Beta", "Gamma"});
      ClickLine(1);
      // Gives Apply a change to make; without it the command would leave the starting state and
      // fail the last check.
      form->nameEdit()->setText(QStringLiteral("Typed"));
      // Add and Insert ask about the typed name first; Delete asks to confirm.
      const bool showsAnotherGame = std::string_view(pair.action) == "NAddGame" ||
                                    std::string_view(pair.action) == "NInsertGame";
      dialogs.answers = {showsAnotherGame ? BoxAnswer::Discard : BoxAnswer::Yes};
      if (viaMenu) {
        Trigger(pair.action);
      } else {
        Click(pair.button);
      }
      // Moves and Apply ask nothing, so their scripted answer would otherwise remain for the next
      // run.
      dialogs.answers.clear();
      outcomes.emplace_back(LibraryNames(), document.Current());
    }
    EXPECT_EQ(outcomes[0], outcomes[1]);
    EXPECT_NE(outcomes[0], std::make_pair(Names{"Alpha", "Beta", "Gamma"}, 1)) << "the command ran";
  }
}

// A game more than the file can count would make the list unsavable: Add
// and Insert cannot run on a full list, and refused they say why in the
// window's language, changing nothing.
TEST_F(ListCommandsTest, AFullListRefusesAddAndInsertInTheWindowsLanguage) {
  // This test builds its own library, document and window at the limit and shares only the
  // fixture's dialogs, where the boxes are recorded.
  GameLibrary games;
  games.Games.resize(kMaxGamesInFile);
  editor::EditorDocument full(std::move(games));
  ui::MainForm window(dialogs, full);
  // With a game selected, Insert has a place to put the new one, so it can only be the full list
  // that disables it.
  full.Select(1);
  EXPECT_FALSE(window.action(ui::Command::AddGame)->isEnabled());
  EXPECT_FALSE(window.action(ui::Command::InsertGame)->isEnabled());
  EXPECT_FALSE(window.action(ui::Command::ImportImages)->isEnabled());

  ui::PassedOverTexts texts;
  // A wording made up for the test shows that the box takes its text from the window's current
  // texts and fills in %1.
  texts.listFull = QStringLiteral("Full up, %1 left out");
  window.SetPassedOverTexts(texts);
  // Calls the button handlers directly, because triggering a disabled action does nothing and
  // would never reach the refusal.
  window.AddButtonClick();
  window.InsertButtonClick();
  EXPECT_EQ(full.Count(), kMaxGamesInFile);
  EXPECT_FALSE(full.Modified());
  EXPECT_FALSE(full.CanUndo());
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  for (const auto& box : dialogs.boxes) {
    // The number is 1 in both boxes: each command tried to add a single game and left that one
    // out.
    EXPECT_EQ(box.text, QStringLiteral("Full up, 1 left out"));
  }
}

}  // namespace
}  // namespace tessellon::testing
