// SPDX-License-Identifier: GPL-3.0-or-later
// A name typed or a picture loaded into the panel and not applied is asked
// about (Apply, Discard, Cancel) before a command would drop it.
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "window_fixture.h"

namespace tessellon::testing {
namespace {

using ui::BoxAnswer;
using ui::BoxKind;
using Names = std::vector<std::string>;

class UnappliedEditTest : public WindowTest {
 protected:
  // The three commands that would take the panel's game away.
  enum class Leave { SelectAnother, Open, Quit };

  // True when the command went on.
  bool Run(Leave leave) {
    switch (leave) {
      case Leave::SelectAnother:
        ClickLine(1);
        return document.Current() == 1;
      case Leave::Open: {
        // A separate file name keeps the first library's file intact and lets the path tell
        // whether the new one was opened.
        const std::string other = WriteLibraryFile({"Other"}, "OTHER.DAT");
        dialogs.openPaths.push_back(QString::fromStdString(other));
        Trigger("NOpen");
        return document.FilePath() == other;
      }
      case Leave::Quit:
        // Qt returns false from close() when the window refuses the close event, which is how
        // Cancel shows here.
        return form->close();
    }
    return false;
  }

  // Types `typed` into the name box, answers the question with `answer` and
  // runs `command`, which must ask that question once.
  void TypeAndRun(const QString& typed, const char* command, BoxAnswer answer) {
    dialogs.boxes.clear();
    form->nameEdit()->setText(typed);
    dialogs.answers = {answer};
    Trigger(command);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::ApplyQuestion);
  }
};

TEST_F(UnappliedEditTest, LeavingAGameWithAnUnappliedEditAsksFirst) {
  struct Case {
    const char* name;
    Leave leave;
    BoxAnswer answer;
    Names stored;  // the first file's games after the answer
    bool goesOn;
  };
  const Case cases[] = {
      {"select, apply", Leave::SelectAnother, BoxAnswer::Apply, {"Typed", "Beta"}, true},
      {"select, discard", Leave::SelectAnother, BoxAnswer::Discard, {"Alpha", "Beta"}, true},
      {"select, cancel", Leave::SelectAnother, BoxAnswer::Cancel, {"Alpha", "Beta"}, false},
      {"open, apply", Leave::Open, BoxAnswer::Apply, {"Typed", "Beta"}, true},
      {"open, discard", Leave::Open, BoxAnswer::Discard, {"Alpha", "Beta"}, true},
      {"open, cancel", Leave::Open, BoxAnswer::Cancel, {"Alpha", "Beta"}, false},
      {"quit, apply", Leave::Quit, BoxAnswer::Apply, {"Typed", "Beta"}, true},
      {"quit, discard", Leave::Quit, BoxAnswer::Discard, {"Alpha", "Beta"}, true},
      {"quit, cancel", Leave::Quit, BoxAnswer::Cancel, {"Alpha", "Beta"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Writes and opens the file again, because an earlier case may have applied "Typed" or opened
    // the other library.
    OpenGames({"Alpha", "Beta"});
    // A Quit case that went on has closed the window, so it must be shown again.
    form->show();
    dialogs.boxes.clear();
    form->nameEdit()->setText(QStringLiteral("Typed"));
    // Applied, the list has changes: Open and Quit then ask to save them (No).
    dialogs.answers = {c.answer, BoxAnswer::No};
    const Names before = LibraryNames();
    const bool wentOn = Run(c.leave);
    ASSERT_FALSE(dialogs.boxes.empty());
    EXPECT_EQ(dialogs.boxes[0].kind, BoxKind::ApplyQuestion);
    EXPECT_EQ(wentOn, c.goesOn);
    // Only here does the document still hold the first library for certain; after a successful
    // Open it holds the other file's games.
    if (c.leave == Leave::SelectAnother) {
      EXPECT_EQ(LibraryNames(), c.stored);
      EXPECT_EQ(HighlightedRow(), c.goesOn ? 1 : 0);
    } else if (!c.goesOn) {
      EXPECT_EQ(LibraryNames(), before);
    } else {
      // Apply changes the library, so the save question follows the apply question, making two
      // boxes. Discard leaves nothing to save and shows one.
      EXPECT_EQ(dialogs.boxes.size(), c.answer == BoxAnswer::Apply ? 2u : 1u)
          << "only an applied edit leaves changes to save";
    }
    if (!c.goesOn) {
      EXPECT_EQ(form->nameEdit()->text(), QStringLiteral("Typed")) << "Cancel keeps the edit";
      EXPECT_TRUE(document.Pending().unapplied);
    }
    // The No is left over when no save question came, and Cancel leaves the edit pending. Both are
    // dropped here so that neither reaches the next case.
    dialogs.answers.clear();
    document.DiscardPendingEdit();
  }
}

TEST_F(UnappliedEditTest, SortAsksFirstSinceItLeavesNoGameToApplyTo) {
  struct Case {
    BoxAnswer answer;
    Names stored;
    bool sorted;
  };
  const Case cases[] = {
      {BoxAnswer::Apply, {"Beta", "Zed"}, true},
      {BoxAnswer::Discard, {"Beta", "Gamma"}, true},
      {BoxAnswer::Cancel, {"Gamma", "Beta"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    OpenGames({"Gamma", "Beta"});
    TypeAndRun(QStringLiteral("Zed"), "NSort", c.answer);
    if (HasFatalFailure()) return;
    EXPECT_EQ(LibraryNames(), c.stored);
    EXPECT_EQ(document.Current(), c.sorted ? -1 : 0);
    EXPECT_EQ(document.Pending().unapplied, !c.sorted) << "only Cancel keeps an edit to apply";
    dialogs.answers.clear();
    document.DiscardPendingEdit();
  }
}

// Undo and Redo show the stored game again, so they ask first too. An edit
// applied at the question is the newest step: the Undo that asked stops
// there rather than take it back at once.
TEST_F(UnappliedEditTest, UndoAndRedoAskFirst) {
  struct Case {
    const char* command;
    BoxAnswer answer;
    Names stored;
    QString shown;  // the name box afterwards
  };
  const Case cases[] = {
      {"NUndo", BoxAnswer::Apply, {"Beta", "Typed"}, QStringLiteral("Typed")},
      {"NUndo", BoxAnswer::Discard, {"Alpha", "Beta"}, QStringLiteral("Alpha")},
      {"NUndo", BoxAnswer::Cancel, {"Beta", "Alpha"}, QStringLiteral("Typed")},
      {"NRedo", BoxAnswer::Discard, {"Beta", "Alpha"}, QStringLiteral("Alpha")},
      {"NRedo", BoxAnswer::Cancel, {"Alpha", "Beta"}, QStringLiteral("Typed")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + std::to_string(static_cast<int>(c.answer)));
    OpenGames({"Alpha", "Beta"});
    Trigger("NMoveDown");  // Alpha moves below Beta and stays the shown game
    if (std::string_view(c.command) == "NRedo") Trigger("NUndo");
    TypeAndRun(QStringLiteral("Typed"), c.command, c.answer);
    if (HasFatalFailure()) return;
    EXPECT_EQ(LibraryNames(), c.stored);
    EXPECT_EQ(form->nameEdit()->text(), c.shown);
    dialogs.answers.clear();
    document.DiscardPendingEdit();
  }
}

// Add and Insert make the new game the shown one.
TEST_F(UnappliedEditTest, AddAndInsertAskFirst) {
  struct Case {
    const char* command;
    BoxAnswer answer;
    Names stored;
  };
  const Case cases[] = {
      {"NAddGame", BoxAnswer::Apply, {"Typed", "Beta", "NewGame"}},
      {"NAddGame", BoxAnswer::Discard, {"Alpha", "Beta", "NewGame"}},
      {"NAddGame", BoxAnswer::Cancel, {"Alpha", "Beta"}},
      {"NInsertGame", BoxAnswer::Apply, {"NewGame", "Typed", "Beta"}},
      {"NInsertGame", BoxAnswer::Cancel, {"Alpha", "Beta"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + std::to_string(static_cast<int>(c.answer)));
    OpenGames({"Alpha", "Beta"});
    TypeAndRun(QStringLiteral("Typed"), c.command, c.answer);
    if (HasFatalFailure()) return;
    EXPECT_EQ(LibraryNames(), c.stored);
    const bool wentOn = c.answer != BoxAnswer::Cancel;
    EXPECT_EQ(form->nameEdit()->text(),
              wentOn ? QStringLiteral("NewGame") : QStringLiteral("Typed"));
    dialogs.answers.clear();
    document.DiscardPendingEdit();
  }
}

// Save writes the list as stored: a typed name is asked about first, and the
// title never says saved while the box shows a name the file does not have.
TEST_F(UnappliedEditTest, SaveAsksFirstAndNeverLooksSavedWithoutTheTypedName) {
  struct Case {
    BoxAnswer answer;
    Names written;  // the file afterwards
    QString shown;
  };
  const Case cases[] = {
      {BoxAnswer::Apply, {"Typed", "Beta", "NewGame"}, QStringLiteral("Typed")},
      {BoxAnswer::Discard, {"Alpha", "Beta", "NewGame"}, QStringLiteral("Alpha")},
      {BoxAnswer::Cancel, {"Alpha", "Beta"}, QStringLiteral("Typed")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    OpenGames({"Alpha", "Beta"});
    Trigger("NAddGame");
    ClickLine(0);
    TypeAndRun(QStringLiteral("Typed"), "NSave", c.answer);
    if (HasFatalFailure()) return;
    GameLibrary written;
    ASSERT_EQ(ReadMdbFile(document.FilePath(), written).result, MdbReadOk);
    Names names;
    for (const Game& game : written.Games) names.push_back(EntryNameBytes(game.Entry()));
    EXPECT_EQ(names, c.written);
    EXPECT_EQ(form->nameEdit()->text(), c.shown);
    const bool saved = c.answer != BoxAnswer::Cancel;
    EXPECT_EQ(document.Modified(), !saved);
    EXPECT_EQ(form->windowTitle().contains(u'*'), !saved);
    dialogs.answers.clear();
    document.DiscardPendingEdit();
  }
}

TEST_F(UnappliedEditTest, NothingIsAskedWithoutAnUnappliedEdit) {
  OpenGames({"Alpha", "Beta"});
  // Typed back to the stored name: nothing to lose.
  form->nameEdit()->setText(QStringLiteral("Typed"));
  form->nameEdit()->setText(QStringLiteral("Alpha"));
  ClickLine(1);
  EXPECT_EQ(document.Current(), 1);
  EXPECT_TRUE(form->close());
  // No answers were queued either, so a question about applying or saving would fail here and
  // again at tear-down.
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(UnappliedEditTest, ALoadedPictureCountsAsAnEdit) {
  OpenGames({"Alpha", "Beta"});
  form->document().EditPicture(Solid(kPictureWidth, kPictureHeight, MakeColor(1, 2, 3)));
  dialogs.answers = {BoxAnswer::Cancel};
  ClickLine(1);
  EXPECT_EQ(document.Current(), 0);
  EXPECT_EQ(PanelColor(), MakeColor(1, 2, 3));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
}

// Enter in the question keeps what the user typed: Apply is the default
// button, as Yes is in the save question; dropping the edit takes a choice.
TEST(UnappliedEditQuestion, EnterApplies) {
  TestApplication();
  QString defaultButton;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    if (box->defaultButton() != nullptr) defaultButton = box->defaultButton()->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  ui::QtDialogService dialogs;
  EXPECT_EQ(dialogs.Ask(nullptr, BoxKind::ApplyQuestion, QStringLiteral("t"), QStringLiteral("c")),
            BoxAnswer::Apply)
      << "the default button was " << defaultButton.toStdString();
}

}  // namespace
}  // namespace tessellon::testing
