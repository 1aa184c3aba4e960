// SPDX-License-Identifier: GPL-3.0-or-later
// Every command a front end offers, as data: when it may run on the document
// as it stands, whether it would leave the panel's unapplied edit behind (the
// front end then asks Apply / Discard / Cancel first), and its key. The
// window and the page both read their enabled states, their question and
// their shortcuts from here, so the two cannot drift apart.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "editor/editor_document.h"

namespace tessellon::editor {

// The commands in the window's menu order.
enum class Command {
  New,
  Open,
  Save,
  SaveAs,
  OpenEarlier,
  ImportImages,
  ImportList,
  ImportGames,
  CheckRoms,
  ExportHtml,
  ExportCsv,
  ExportText,
  Exit,
  Undo,
  Redo,
  CopyName,
  CopyBitmap,
  PastePic,
  DeleteGame,
  DeleteGames,
  LoadImage,
  SaveImage,
  Apply,
  AddGame,
  InsertGame,
  Sort,
  MoveUp,
  MoveDown,
  MoveTop,
  MoveBottom,
  HelpIndex,
  About,
  // How pictures come in and how the list is saved: settings.
  PlaceCrop,
  PlaceFit,
  PlaceFill,
  PlaceBackground,
  ReduceClassic,
  ReduceBest,
  Dither,
  KeepOriginal,
  // How names are sorted and typed names taken: settings.
  SortNatural,
  SortIgnoreArticles,
  TransliterateTyped,
  // Tools for the names of the whole list.
  TidyNames,
  FindDuplicates,
  // Which region's picture a game takes of several: a setting.
  RegionOrder,
};
inline constexpr int kCommandCount = static_cast<int>(Command::RegionOrder) + 1;

// What a command does about an unapplied edit in the panel.
enum class EditPolicy {
  // Nothing to ask: the edit stays pending (a move carries it along), or the
  // command is itself about the panel (Apply, Load picture, ...).
  Keeps,
  // The command would show the stored games again or write the list without
  // the edit: asked first; after Apply or Discard it runs, Cancel stops it.
  Asks,
  // As Asks, but an edit applied at the question is the step the command
  // would act on (Undo would take it back at once): only Discard goes on.
  AsksAndApplyStops,
};

enum class EditAnswer { Apply, Discard, Cancel };

struct CommandRule {
  Command command;
  // A stable name for hosts that speak in text (the page): the enum's name.
  const char* name;
  // The shortcut: modifiers in the order Ctrl, Alt, Shift, then the key, with
  // Qt's portable key names ("Ctrl+Shift+Z", "Shift+Ins", "Del", "F1");
  // empty for none.
  const char* key;
  EditPolicy edit;
  bool (*canRun)(const EditorDocument& document);
};

// Row i is Command i.
extern const std::array<CommandRule, kCommandCount> kCommandRules;

const CommandRule& RuleOf(Command command);
bool CanRun(const EditorDocument& document, Command command);
// True when running `command` now would leave the panel's unapplied edit
// behind: the front end asks Apply / Discard / Cancel before it runs it.
bool AsksAboutUnappliedEdit(const EditorDocument& document, Command command);
// Whether `command` goes on after `answer` to its question (after Apply only
// once the edit was stored).
bool GoesOnAfter(Command command, EditAnswer answer);
// Carries out `answer` on the document: Apply stores the pending edit (a new
// name also renaming its ROM file in `romFolder`, when given), Discard drops
// it. `applied` is what Apply came to; `goesOn` whether the command may run.
struct EditAnswerOutcome {
  bool goesOn = false;
  Outcome applied;
};
EditAnswerOutcome AnswerUnappliedEdit(EditorDocument& document, Command command, EditAnswer answer,
                                      const std::string& romFolder = {});
// Choosing another game shows it as stored: asked about as Asks commands are.
bool AsksBeforeSelecting(const EditorDocument& document, int row);

std::string_view KeyOf(Command command);
std::optional<Command> CommandNamed(std::string_view name);
// The command whose shortcut is `key`; none for a key no command has.
std::optional<Command> CommandForKey(std::string_view key);
// Keys that a one-line text box keeps for its own editing (undo, selection,
// the caret, the clipboard): typed in the name box they act on the text, not
// on the list, whatever command they are the shortcut of.
bool IsTextEditingKey(std::string_view key);

}  // namespace tessellon::editor
