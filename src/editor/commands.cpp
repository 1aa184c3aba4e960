// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/commands.h"

#include <algorithm>
#include <cstddef>

namespace tessellon::editor {

namespace {

constexpr bool Always(const EditorDocument&) { return true; }
bool HasCurrent(const EditorDocument& document) { return document.HasCurrent(); }
bool HasGames(const EditorDocument& document) { return document.Count() > 0; }
bool SeveralGames(const EditorDocument& document) { return document.Count() > 1; }
bool CanUndo(const EditorDocument& document) { return document.CanUndo(); }
bool CanRedo(const EditorDocument& document) { return document.CanRedo(); }
// A full list's file could not count one game more.
bool HasRoom(const EditorDocument& document) { return document.Count() < kMaxGamesInFile; }
// Dithering is a step of the better colour reduction only.
bool BestColours(const EditorDocument& document) {
  return document.Choices().reduction == ColourReduction::Best;
}

// The rows a move acts on: the selected ones when there are several, the
// current one otherwise.
std::vector<int> MovedRows(const EditorDocument& document) {
  const std::vector<int>& rows = document.Selected().rows;
  if (rows.size() > 1) return rows;
  return {document.Current()};
}

// Some moved row is not part of the block the selection would form at the
// top (or the bottom) of the list: a step changes the order.
bool CanMoveUp(const EditorDocument& document) {
  if (!document.HasCurrent()) return false;
  const std::vector<int> rows = MovedRows(document);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] != static_cast<int>(i)) return true;
  }
  return false;
}

bool CanMoveDown(const EditorDocument& document) {
  if (!document.HasCurrent()) return false;
  const std::vector<int> rows = MovedRows(document);
  const int firstOfBlock = static_cast<int>(document.Count() - rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] != firstOfBlock + static_cast<int>(i)) return true;
  }
  return false;
}

using enum Command;
using enum EditPolicy;

}  // namespace

constexpr std::array<CommandRule, kCommandCount> kCommandRules{{
    {New, "New", "Ctrl+E", Asks, Always},
    {Open, "Open", "Ctrl+O", Asks, Always},
    // A save writes the list as stored: the typed name would not be in it.
    {Save, "Save", "Ctrl+S", Asks, Always},
    {SaveAs, "SaveAs", "Ctrl+F", Asks, Always},
    {OpenEarlier, "OpenEarlier", "", Asks, Always},
    {ImportImages, "ImportImages", "Ctrl+I", Asks, HasRoom},
    {ImportList, "ImportList", "Ctrl+T", Asks, HasRoom},
    {ImportGames, "ImportGames", "Ctrl+Shift+I", Asks, HasRoom},
    {CheckRoms, "CheckRoms", "Ctrl+Shift+K", Keeps, Always},
    {ExportHtml, "ExportHtml", "Ctrl+H", Keeps, HasGames},
    {ExportCsv, "ExportCsv", "", Keeps, HasGames},
    {ExportText, "ExportText", "", Keeps, HasGames},
    {Exit, "Exit", "Ctrl+Q", Asks, Always},
    {Undo, "Undo", "Ctrl+Z", AsksAndApplyStops, CanUndo},
    {Redo, "Redo", "Ctrl+Shift+Z", Asks, CanRedo},
    {CopyName, "CopyName", "Ctrl+N", Keeps, HasCurrent},
    {CopyBitmap, "CopyBitmap", "Ctrl+B", Keeps, HasCurrent},
    {PastePic, "PastePic", "Shift+Ins", Keeps, HasCurrent},
    // Delete asks its own question, and the edited game goes with the answer.
    {DeleteGame, "DeleteGame", "Shift+Del", Keeps, HasCurrent},
    {DeleteGames, "DeleteGames", "Ctrl+D", Keeps, HasGames},
    {LoadImage, "LoadImage", "Ctrl+L", Keeps, HasCurrent},
    {SaveImage, "SaveImage", "Ctrl+P", Keeps, HasCurrent},
    {Apply, "Apply", "Ctrl+R", Keeps, HasCurrent},
    {AddGame, "AddGame", "Ctrl+G", Asks, HasRoom},
    {InsertGame, "InsertGame", "Ctrl+Ins", Asks, HasRoom},
    {Sort, "Sort", "Ctrl+Y", Asks, SeveralGames},
    // Moves carry the pending edit along with its game. A step needs room
    // to step into; Top and Bottom run on any game (and mark the list
    // changed even where it stands already).
    {MoveUp, "MoveUp", "Shift+Up", Keeps, CanMoveUp},
    {MoveDown, "MoveDown", "Shift+Down", Keeps, CanMoveDown},
    {MoveTop, "MoveTop", "Ctrl+Home", Keeps, HasCurrent},
    {MoveBottom, "MoveBottom", "Ctrl+End", Keeps, HasCurrent},
    {HelpIndex, "HelpIndex", "F1", Keeps, Always},
    {About, "About", "F3", Keeps, Always},
    // New choices take the panel's picture in again from its source.
    {PlaceCrop, "PlaceCrop", "", Keeps, Always},
    {PlaceFit, "PlaceFit", "", Keeps, Always},
    {PlaceFill, "PlaceFill", "", Keeps, Always},
    {PlaceBackground, "PlaceBackground", "", Keeps, Always},
    {ReduceClassic, "ReduceClassic", "", Keeps, Always},
    {ReduceBest, "ReduceBest", "", Keeps, Always},
    {Dither, "Dither", "", Keeps, BestColours},
    {KeepOriginal, "KeepOriginal", "", Keeps, Always},
    {SortNatural, "SortNatural", "", Keeps, Always},
    {SortIgnoreArticles, "SortIgnoreArticles", "", Keeps, Always},
    {TransliterateTyped, "TransliterateTyped", "", Keeps, Always},
    // Tidy names renames games: the typed name would be left behind.
    {TidyNames, "TidyNames", "", Asks, HasGames},
    // Deleting a duplicate asks Delete's own question.
    {FindDuplicates, "FindDuplicates", "", Keeps, SeveralGames},
    {RegionOrder, "RegionOrder", "", Keeps, Always},
}};

// Row i is Command i, so a command finds its row by its value.
static_assert([] {
  for (std::size_t i = 0; i < kCommandRules.size(); ++i) {
    if (kCommandRules[i].command != static_cast<Command>(i)) return false;
  }
  return true;
}());

const CommandRule& RuleOf(Command command) {
  return kCommandRules[static_cast<std::size_t>(command)];
}

bool CanRun(const EditorDocument& document, Command command) {
  return RuleOf(command).canRun(document);
}

bool AsksAboutUnappliedEdit(const EditorDocument& document, Command command) {
  return document.Pending().unapplied && RuleOf(command).edit != EditPolicy::Keeps;
}

bool GoesOnAfter(Command command, EditAnswer answer) {
  switch (answer) {
    case EditAnswer::Apply:
      return RuleOf(command).edit != EditPolicy::AsksAndApplyStops;
    case EditAnswer::Discard:
      return true;
    case EditAnswer::Cancel:
      return false;
  }
  return false;
}

EditAnswerOutcome AnswerUnappliedEdit(EditorDocument& document, Command command, EditAnswer answer,
                                      const std::string& romFolder) {
  EditAnswerOutcome outcome;
  switch (answer) {
    case EditAnswer::Apply:
      outcome.applied = document.ApplyPending(romFolder);
      // A refused apply stops the command: going on would lose the edit.
      outcome.goesOn = outcome.applied.Ok() && GoesOnAfter(command, answer);
      break;
    case EditAnswer::Discard:
      document.DiscardPendingEdit();
      outcome.goesOn = true;
      break;
    case EditAnswer::Cancel:
      break;
  }
  return outcome;
}

bool AsksBeforeSelecting(const EditorDocument& document, int row) {
  return row != document.Current() && document.Pending().unapplied;
}

std::string_view KeyOf(Command command) { return RuleOf(command).key; }

std::optional<Command> CommandNamed(std::string_view name) {
  const auto row = std::find_if(kCommandRules.begin(), kCommandRules.end(),
                                [name](const CommandRule& rule) { return rule.name == name; });
  if (row == kCommandRules.end()) return std::nullopt;
  return row->command;
}

std::optional<Command> CommandForKey(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const auto row = std::find_if(kCommandRules.begin(), kCommandRules.end(),
                                [key](const CommandRule& rule) { return rule.key == key; });
  if (row == kCommandRules.end()) return std::nullopt;
  return row->command;
}

bool IsTextEditingKey(std::string_view key) {
  static constexpr std::string_view kKeys[] = {
      // The box's own undo.
      "Ctrl+Z", "Ctrl+Shift+Z",
      // The clipboard, Windows' old keys included.
      "Ctrl+A", "Ctrl+C", "Ctrl+X", "Ctrl+V", "Ctrl+Ins", "Shift+Ins", "Shift+Del",
      // Deleting.
      "Del", "Backspace", "Ctrl+Del", "Ctrl+Backspace",
      // The caret and the selection.
      "Home", "End", "Shift+Home", "Shift+End", "Ctrl+Home", "Ctrl+End", "Ctrl+Shift+Home",
      "Ctrl+Shift+End", "Left", "Right", "Shift+Left", "Shift+Right", "Ctrl+Left", "Ctrl+Right",
      "Ctrl+Shift+Left", "Ctrl+Shift+Right", "Shift+Up", "Shift+Down"};
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

}  // namespace tessellon::editor
