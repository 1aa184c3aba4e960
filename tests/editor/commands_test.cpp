// SPDX-License-Identifier: GPL-3.0-or-later
// The commands as data: when each may run on the document as it stands,
// which of them ask about the panel's unapplied edit and what each answer
// leads to, and their keys.
#include "editor/commands.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "document_fixture.h"

namespace tessellon::testing {
namespace {

using editor::Command;
using editor::EditAnswer;

// The documents the enabled states are looked at in.
enum class State {
  Empty,        // a new list
  NoneCurrent,  // three games, none current (as after Sort)
  First,        // three games, the first current
  Middle,       // three games, the middle one current, no history
  Last,         // three games, the last current
  TopBlock,     // the first two selected
  CanUndo,      // the middle game current after a move
  CanRedo,      // that move undone: the last game current
  BestColours,  // Middle with the better colour reduction chosen
  Full,         // as many games as a list file can count, the second current
};

const State kStates[] = {State::Empty,       State::NoneCurrent, State::First,   State::Middle,
                         State::Last,        State::TopBlock,    State::CanUndo, State::CanRedo,
                         State::BestColours, State::Full};

class CommandRulesTest : public DocumentTest {
 protected:
  // Puts `document` in `state`; the full list is made once, its games nameless.
  editor::EditorDocument& In(State state) {
    if (state == State::Full) {
      if (!full_) {
        GameLibrary library;
        library.Games.resize(kMaxGamesInFile);
        full_ = std::make_unique<editor::EditorDocument>(std::move(library));
      }
      full_->Select(1);
      return *full_;
    }
    doc = editor::EditorDocument();
    if (state == State::Empty) return doc;
    EXPECT_TRUE(doc.Open(WriteFile({"Alpha", "Beta", "Gamma"})).Ok());
    switch (state) {
      case State::NoneCurrent:
        doc.Select(-1);
        break;
      case State::First:
        doc.Select(0);
        break;
      case State::Middle:
        doc.Select(1);
        break;
      case State::Last:
        doc.Select(2);
        break;
      case State::TopBlock:
        doc.SelectRows(0, {0, 1});
        break;
      case State::CanUndo:
        doc.Select(2);
        EXPECT_TRUE(doc.MoveUp().Ok());
        break;
      case State::CanRedo:
        doc.Select(2);
        EXPECT_TRUE(doc.MoveUp().Ok());
        EXPECT_TRUE(doc.Undo().Ok());
        break;
      case State::BestColours: {
        doc.Select(1);
        PictureChoices choices = doc.Choices();
        choices.reduction = ColourReduction::Best;
        doc.SetChoices(choices);
        break;
      }
      default:
        break;
    }
    return doc;
  }

 private:
  std::unique_ptr<editor::EditorDocument> full_;
};

TEST_F(CommandRulesTest, EveryCommandRunsExactlyWhereItsConditionHolds) {
  using S = State;
  const std::set<State> all(std::begin(kStates), std::end(kStates));
  const auto allBut = [&all](std::set<State> left) {
    std::set<State> states;
    for (const State state : all) {
      if (!left.contains(state)) states.insert(state);
    }
    return states;
  };
  const std::set<State> withGames = allBut({S::Empty});
  const std::set<State> withCurrent = allBut({S::Empty, S::NoneCurrent});
  const std::set<State> withRoom = allBut({S::Full});
  const std::set<State> canMoveUp{S::Middle,  S::Last,        S::CanUndo,
                                  S::CanRedo, S::BestColours, S::Full};
  const std::set<State> canMoveDown{S::First,   S::Middle,      S::TopBlock,
                                    S::CanUndo, S::BestColours, S::Full};
  const std::map<Command, std::set<State>> runsIn{
      {Command::New, all},
      {Command::Open, all},
      {Command::Save, all},
      {Command::SaveAs, all},
      {Command::OpenEarlier, all},
      {Command::ImportImages, withRoom},
      {Command::ImportList, withRoom},
      {Command::ImportGames, withRoom},
      {Command::CheckRoms, all},
      {Command::ExportHtml, withGames},
      {Command::ExportCsv, withGames},
      {Command::ExportText, withGames},
      {Command::Exit, all},
      {Command::Undo, {S::CanUndo}},
      {Command::Redo, {S::CanRedo}},
      {Command::CopyName, withCurrent},
      {Command::CopyBitmap, withCurrent},
      {Command::PastePic, withCurrent},
      {Command::DeleteGame, withCurrent},
      {Command::DeleteGames, withGames},
      {Command::LoadImage, withCurrent},
      {Command::SaveImage, withCurrent},
      {Command::Apply, withCurrent},
      {Command::AddGame, withRoom},
      {Command::InsertGame, withRoom},
      {Command::Sort, withGames},
      {Command::MoveUp, canMoveUp},
      {Command::MoveDown, canMoveDown},
      {Command::MoveTop, withCurrent},
      {Command::MoveBottom, withCurrent},
      {Command::HelpIndex, all},
      {Command::About, all},
      {Command::PlaceCrop, all},
      {Command::PlaceFit, all},
      {Command::PlaceFill, all},
      {Command::PlaceBackground, all},
      {Command::ReduceClassic, all},
      {Command::ReduceBest, all},
      {Command::Dither, {S::BestColours}},
      {Command::KeepOriginal, all},
      {Command::SortNatural, all},
      {Command::SortIgnoreArticles, all},
      {Command::TransliterateTyped, all},
      {Command::TidyNames, withGames},
      {Command::FindDuplicates, withGames},
      {Command::RegionOrder, all},
  };
  ASSERT_EQ(runsIn.size(), static_cast<std::size_t>(editor::kCommandCount));
  for (const State state : kStates) {
    const editor::EditorDocument& document = In(state);
    for (const auto& [command, states] : runsIn) {
      SCOPED_TRACE(std::string(editor::RuleOf(command).name) + " in state " +
                   std::to_string(static_cast<int>(state)));
      EXPECT_EQ(editor::CanRun(document, command), states.contains(state));
    }
  }
}

// What the commands that would drop the edit or write the list without it
// ask, and what each answer leads to.
TEST_F(CommandRulesTest, CommandsThatWouldLoseAnUnappliedEditAskAndFollowTheAnswer) {
  enum Asks { No, Yes, OnlyDiscardGoesOn };
  const std::map<Command, Asks> asks{
      {Command::New, Yes},        {Command::Open, Yes},        {Command::Save, Yes},
      {Command::SaveAs, Yes},     {Command::OpenEarlier, Yes}, {Command::ImportImages, Yes},
      {Command::ImportList, Yes}, {Command::ImportGames, Yes}, {Command::Exit, Yes},
      {Command::Redo, Yes},       {Command::AddGame, Yes},     {Command::InsertGame, Yes},
      {Command::TidyNames, Yes},  {Command::Sort, Yes},        {Command::Undo, OnlyDiscardGoesOn},
  };
  for (int i = 0; i < editor::kCommandCount; ++i) {
    const auto command = static_cast<Command>(i);
    SCOPED_TRACE(editor::RuleOf(command).name);
    const auto found = asks.find(command);
    const Asks expected = found == asks.end() ? No : found->second;

    OpenNames({"Alpha", "Beta"});
    EXPECT_FALSE(editor::AsksAboutUnappliedEdit(doc, command)) << "nothing to ask about";
    doc.EditName("Typed");
    EXPECT_EQ(editor::AsksAboutUnappliedEdit(doc, command), expected != No);
    if (expected == No) continue;

    // Cancel: the command stops and the edit stays.
    EXPECT_FALSE(editor::AnswerUnappliedEdit(doc, command, EditAnswer::Cancel).goesOn);
    EXPECT_TRUE(doc.Pending().unapplied);
    EXPECT_EQ(doc.Pending().name, "Typed");
    // Discard: the edit goes, the command runs.
    EXPECT_TRUE(editor::AnswerUnappliedEdit(doc, command, EditAnswer::Discard).goesOn);
    EXPECT_FALSE(doc.Pending().unapplied);
    EXPECT_EQ(NamesNow(), (Names{"Alpha", "Beta"}));
    // Apply: the edit is stored; Undo would take that very step back, so it stops.
    doc.EditName("Typed");
    const editor::EditAnswerOutcome applied =
        editor::AnswerUnappliedEdit(doc, command, EditAnswer::Apply);
    EXPECT_TRUE(applied.applied.Ok());
    EXPECT_EQ(applied.goesOn, expected == Yes);
    EXPECT_EQ(NamesNow(), (Names{"Typed", "Beta"}));
    EXPECT_FALSE(doc.Pending().unapplied);
  }
}

// The document's own commands that the table lets run without a question
// keep the edit for its game; those that ask would lose it. (Delete takes the edited game
// away after a question of its own.)
TEST_F(CommandRulesTest, OnlyCommandsThatAskWouldLoseTheEdit) {
  using Run = editor::Outcome (editor::EditorDocument::*)();
  const std::pair<Command, Run> commands[] = {
      {Command::MoveUp, &editor::EditorDocument::MoveUp},
      {Command::MoveDown, &editor::EditorDocument::MoveDown},
      {Command::MoveTop, &editor::EditorDocument::MoveTop},
      {Command::MoveBottom, &editor::EditorDocument::MoveBottom},
      {Command::Sort, &editor::EditorDocument::Sort},
      {Command::Undo, &editor::EditorDocument::Undo},
      {Command::Redo, &editor::EditorDocument::Redo},
      {Command::New, &editor::EditorDocument::New},
  };
  for (const auto& [command, run] : commands) {
    SCOPED_TRACE(editor::RuleOf(command).name);
    OpenNames({"Gamma", "Beta", "Alpha"});
    doc.Select(1);
    ASSERT_TRUE(doc.MoveUp().Ok());  // Beta first: something to undo, then redo
    if (command == Command::Redo) {
      ASSERT_TRUE(doc.Undo().Ok());
    }
    doc.Select(1);
    doc.EditName("Typed");
    ASSERT_TRUE(editor::CanRun(doc, command));
    const bool asks = editor::AsksAboutUnappliedEdit(doc, command);
    (doc.*run)();
    // Still there to apply: pending, and for the game that is current.
    const bool kept = doc.Pending().unapplied && doc.Pending().name == "Typed" &&
                      doc.HasCurrent() && doc.Pending().row == doc.Current();
    EXPECT_EQ(kept, !asks);
  }
  for (const bool add : {true, false}) {
    OpenNames({"Alpha", "Beta"});
    doc.EditName("Typed");
    ASSERT_TRUE(editor::AsksAboutUnappliedEdit(doc, add ? Command::AddGame : Command::InsertGame));
    add ? doc.Add() : doc.Insert();
    EXPECT_FALSE(doc.Pending().unapplied) << "the new game took the panel";
  }
}

TEST_F(CommandRulesTest, ChoosingAnotherGameAsksOnlyWithAnEdit) {
  OpenNames({"Alpha", "Beta"});
  EXPECT_FALSE(editor::AsksBeforeSelecting(doc, 1));
  doc.EditName("Typed");
  EXPECT_FALSE(editor::AsksBeforeSelecting(doc, 0)) << "the game it belongs to";
  EXPECT_TRUE(editor::AsksBeforeSelecting(doc, 1));
  EXPECT_TRUE(editor::AsksBeforeSelecting(doc, -1)) << "no game would keep it";
}

TEST(CommandKeys, EachKeyIsOneCommandsAndNamesFindTheirCommands) {
  std::set<std::string> keys;
  for (const editor::CommandRule& rule : editor::kCommandRules) {
    SCOPED_TRACE(rule.name);
    EXPECT_EQ(editor::CommandNamed(rule.name), rule.command);
    if (*rule.key == '\0') continue;
    EXPECT_TRUE(keys.insert(rule.key).second) << "a key used twice";
    EXPECT_EQ(editor::CommandForKey(rule.key), rule.command);
  }
  EXPECT_EQ(editor::CommandNamed("open"), std::nullopt) << "names are exact";
  EXPECT_EQ(editor::CommandForKey(""), std::nullopt);
  EXPECT_EQ(editor::CommandForKey("Ctrl+W"), std::nullopt);
}

// Typed in the name box, these keys edit the text although they are also
// shortcuts; the others still run their commands from it.
TEST(CommandKeys, TheNameBoxKeepsItsEditingKeys) {
  const std::pair<Command, bool> cases[] = {
      {Command::Undo, true},       {Command::Redo, true},       {Command::MoveTop, true},
      {Command::MoveBottom, true}, {Command::MoveUp, true},     {Command::MoveDown, true},
      {Command::PastePic, true},   {Command::InsertGame, true}, {Command::DeleteGame, true},
      {Command::Save, false},      {Command::Apply, false},     {Command::AddGame, false},
      {Command::CopyName, false},  {Command::HelpIndex, false}, {Command::Exit, false},
  };
  for (const auto& [command, kept] : cases) {
    EXPECT_EQ(editor::IsTextEditingKey(editor::KeyOf(command)), kept) << editor::KeyOf(command);
  }
  for (const char* key : {"Del", "Ctrl+A", "Shift+Left", "Backspace", "Ctrl+Shift+Home"}) {
    EXPECT_TRUE(editor::IsTextEditingKey(key)) << key;
  }
  EXPECT_FALSE(editor::IsTextEditingKey(""));
}

}  // namespace
}  // namespace tessellon::testing
