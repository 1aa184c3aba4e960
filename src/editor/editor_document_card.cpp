// SPDX-License-Identifier: GPL-3.0-or-later
// The document's commands that keep a card consistent: renames that take the
// ROM file along, the fix of a check, the chosen sort orders and typed names.
#include <algorithm>
#include <optional>
#include <utility>

#include "batch/rom_rename.h"
#include "container/codepage.h"
#include "container/list_ops.h"
#include "container/names.h"
#include "container/transliterate.h"
#include "editor/announcement.h"
#include "editor/editor_document.h"
#include "picture/codec.h"

namespace tessellon::editor {
namespace {

Outcome Refused(std::string reason) {
  Outcome outcome;
  outcome.status = Status::FileRefused;
  outcome.reason = std::move(reason);
  return outcome;
}

std::array<std::uint8_t, kEntrySize> EntryWithName(std::string_view name) {
  std::array<std::uint8_t, kEntrySize> entry{};
  NameToEntry(name, entry);
  return entry;
}

}  // namespace

Outcome EditorDocument::RenameWithRom(std::string_view name, const std::string& romFolder) {
  return RenameWithRomStored(TypedName(name), romFolder);
}

Outcome EditorDocument::RenameWithRomStored(const std::string& newName,
                                            const std::string& romFolder) {
  const Announcement announcement(*this);
  if (!HasCurrent()) return {};
  const int row = selection_.current;
  const Game& game = library_.Games[static_cast<std::size_t>(row)];
  const std::string oldFileName = Cp1251ToUtf8(EntryNameBytes(game.Entry()));
  const std::string rom = FindRomEntry(romFolder, oldFileName);
  if (rom.empty() || newName == EntryNameBytes(game.Entry())) {
    Outcome renamed = RenameStored(newName);
    if (rom.empty() && renamed.Ok()) renamed.warnings.push_back(Warning::RomNotFound);
    return renamed;
  }
  if (newName.empty()) return Refused("an empty name cannot name the ROM file " + rom);
  const std::string newRom = RenamedEntry(rom, Cp1251ToUtf8(newName));
  // On the card's FAT "Tails.BIN" and "tails.bin" are one name.
  if (const std::string taken = EntryTakenIgnoringCase(romFolder, newRom, rom); !taken.empty()) {
    return Refused(taken + " already exists");
  }
  const FolderRenamer folder(romFolder);
  const FileRenameOutcome moved = folder.Rename(rom, newRom);
  if (!moved.Ok()) return Refused(moved.reason);

  UndoStep step;
  step.kind = UndoStep::CardFix;
  step.currentBefore = row;
  step.first = static_cast<int>(Count());
  step.order = {static_cast<std::uint32_t>(row)};
  step.entries = {EntryWithName(newName)};
  step.files = {{romFolder, rom, newRom}};
  std::vector<ListChange> changes = ReplayStep(step, library_);
  Outcome recorded = Record(std::move(step), std::move(changes));
  recorded.filesRenamed = 1;
  return recorded;
}

Outcome EditorDocument::ApplyWithRom(std::string_view name, const Bitmap& picture,
                                     const std::string& romFolder) {
  return ApplyWithRomStored(TypedName(name), picture, romFolder);
}

Outcome EditorDocument::ApplyWithRomStored(const std::string& newName, const Bitmap& picture,
                                           const std::string& romFolder) {
  const Announcement announcement(*this);
  if (!HasCurrent()) return {};
  const Game& game = library_.Games[static_cast<std::size_t>(selection_.current)];
  if (romFolder.empty() || newName == EntryNameBytes(game.Entry())) {
    return ApplyStored(newName, picture);
  }
  // Refused before anything changes: a picture the panel cannot store.
  if (!BuildPalette(picture)) return ApplyStored(newName, picture);
  // The panel shows the stored picture decoded; the same pixels mean no new picture.
  const Bitmap stored = TakePicture(selection_.current);
  const bool samePicture = stored == picture;
  Outcome renamed = RenameWithRomStored(newName, romFolder);
  if (renamed.status == Status::FileRefused || samePicture) return renamed;
  // The name is stored already; a changed picture makes a step of its own.
  Outcome applied = ApplyStored(newName, picture);
  if (!applied.Ok()) return renamed;
  applied.warnings.insert(applied.warnings.end(), renamed.warnings.begin(), renamed.warnings.end());
  applied.filesRenamed = renamed.filesRenamed;
  return applied;
}

CardFixOutcome EditorDocument::ApplyCardFix(const CardFixPlan& plan,
                                            const ProgressCallback& progress) {
  const Announcement announcement(*this);
  CardFixOutcome fixed;
  const FolderRenamer folder(plan.romFolder);
  UndoStep step;
  step.kind = UndoStep::CardFix;
  step.currentBefore = selection_.current;
  step.first = static_cast<int>(Count());
  GameLibrary added;
  bool placeholder = false;
  const auto total = static_cast<std::uint32_t>(plan.actions.size());
  for (std::size_t i = 0; i < plan.actions.size(); ++i) {
    const CardFixAction& action = plan.actions[i];
    CardFixLine line;
    line.action = i;
    FileRenameOutcome moved{FileRenameOutcome::Done, {}};
    switch (action.kind) {
      case CardFixAction::RenameRom:
        moved = folder.Rename(action.rom, action.newRom);
        if (moved.Ok()) step.files.push_back({plan.romFolder, action.rom, action.newRom});
        break;
      case CardFixAction::RenameGame:
        if (action.game >= Count()) {
          moved = {FileRenameOutcome::Failed, "the game is no longer in the list"};
        } else if (!action.rom.empty() && !folder.Exists(action.rom)) {
          moved = {FileRenameOutcome::Missing, action.rom + " is no longer there"};
        } else {
          step.order.push_back(action.game);
          step.entries.push_back(EntryWithName(action.name));
        }
        break;
      case CardFixAction::AddGame:
        // A game more than the file can count would make the list unsavable;
        // its ROM file is left as it is.
        if (Count() + added.Count() >= kMaxGamesInFile) {
          moved = {FileRenameOutcome::Failed, "the list is full"};
        } else if (!action.newRom.empty()) {
          moved = folder.Rename(action.rom, action.newRom);
          if (moved.Ok()) step.files.push_back({plan.romFolder, action.rom, action.newRom});
        } else if (!folder.Exists(action.rom)) {
          moved = {FileRenameOutcome::Missing, action.rom + " is no longer there"};
        }
        if (!moved.Ok()) break;
        AddGame(added, action.name);
        placeholder = placeholder || action.placeholder;
        if (!action.picture.empty() && plan.pictureFolder) {
          MadePicture made =
              MakeGamePicture(*reader_, *plan.pictureFolder + "/" + action.picture, choices_);
          if (made.Ok()) {
            std::copy(made.block.begin(), made.block.end(), added.Games.back().Picture().begin());
          } else {
            line.reason = "picture " + action.picture + " not used: " + made.reason;
            line.pictureNotUsed = action.picture;
            line.pictureTooSmall = made.kind == PictureFileIntake::TooSmall;
          }
        }
        break;
    }
    line.done = moved.Ok();
    if (!moved.Ok()) {
      line.refusal = moved.kind;
      line.file = moved.kind == FileRenameOutcome::Exists ? action.newRom : action.rom;
      line.reason = moved.reason;
    }
    fixed.lines.push_back(std::move(line));
    if (progress) {
      const auto done = static_cast<std::uint32_t>(i + 1);
      progress({static_cast<std::uint32_t>(std::uint64_t{done} * 100 / total), done, total});
    }
  }
  step.count = static_cast<int>(added.Games.size());
  step.held = std::move(added.Games);
  if (step.files.empty() && step.order.empty() && step.count == 0) return fixed;
  std::vector<ListChange> changes = ReplayStep(step, library_);
  fixed.outcome = Record(std::move(step), std::move(changes));
  if (placeholder) fixed.outcome.warnings.push_back(Warning::PlaceholderName);
  return fixed;
}

Outcome EditorDocument::SortBy(const SortChoices& choices) {
  const Announcement announcement(*this);
  UndoStep step;
  step.kind = UndoStep::Reorder;
  step.currentBefore = selection_.current;
  step.order = SortOrder(library_, choices);
  bool identity = true;
  for (std::uint32_t i = 0; i < step.order.size() && identity; ++i) identity = step.order[i] == i;
  if (identity) return {};
  SetCurrent(-1);
  std::vector<ListChange> changes = ReplayStep(step, library_);
  return Record(std::move(step), std::move(changes), PanelAfter::Kept);
}

std::string EditorDocument::TypedName(std::string_view text) const {
  if (!transliterateTyped_) return NameFromUtf8(text);
  return NameFromUtf16(TransliterateText(Utf8ToUtf16(text)));
}

std::string EditorDocument::TypedNamePreview(std::string_view text) const {
  std::string shown = TypedName(text);
  // Transliteration trims the ends; without the space "Sonic 2" could not be typed.
  if (transliterateTyped_ && !shown.empty() && !text.empty() && text.back() == ' ' &&
      shown.size() < kMaxGameNameLength) {
    shown.push_back(' ');
  }
  return shown;
}

std::optional<Outcome> EditorDocument::MoveStepFiles(bool forward) {
  if (forward ? !CanRedo() : !CanUndo()) return std::nullopt;
  const UndoStep& step = forward ? undo_.NextToRedo() : undo_.NextToUndo();
  if (step.files.empty()) return std::nullopt;
  // Undo takes the files back in the opposite order, so a chain of renames
  // unwinds.
  std::vector<FileMove> moves = step.files;
  if (!forward) std::reverse(moves.begin(), moves.end());
  std::vector<FileMove> done;
  for (const FileMove& move : moves) {
    const std::string& from = forward ? move.from : move.to;
    const std::string& to = forward ? move.to : move.from;
    const FileRenameOutcome moved = FolderRenamer(move.folder).Rename(from, to);
    if (moved.Ok()) {
      done.push_back({move.folder, from, to});
      continue;
    }
    // Put back what this attempt moved: the step stays as it was.
    for (auto back = done.rbegin(); back != done.rend(); ++back) {
      FolderRenamer(back->folder).Rename(back->to, back->from);
    }
    return Refused(moved.kind == FileRenameOutcome::Missing
                       ? from + " is no longer where the rename put it"
                       : moved.reason);
  }
  return std::nullopt;
}

}  // namespace tessellon::editor
