// SPDX-License-Identifier: GPL-3.0-or-later
// The document's commands that keep a card consistent: renames that take the
// ROM file along, the fix of a check, the chosen sort orders and typed names.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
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

Outcome Done() {
  Outcome outcome;
  outcome.status = Status::Done;
  return outcome;
}

// ApplyWithRomStored tests for FileRefused to stop before the picture is stored, so this status
// has to mean that the command went no further.
Outcome Refused(std::string reason) {
  Outcome outcome;
  outcome.status = Status::FileRefused;
  outcome.reason = std::move(reason);
  return outcome;
}

// Journals name folders in full, so that a later run from elsewhere finds them.
std::string FullPath(const std::string& path) {
  // The error_code overload keeps a failed lookup from throwing; the path is then used as given.
  // lexically_normal works on the text alone: run from /home/u, "roms/../card" becomes
  // "/home/u/card".
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? path : full.lexically_normal().string();
}

// The two names are entries inside the folder, not paths; UnsavedCardRenames joins folder and name
// with a slash.
CardJournalOp FileOp(const std::string& folder, const std::string& from, const std::string& to) {
  CardJournalOp op;
  op.kind = CardJournalOp::MoveFile;
  op.folder = folder;
  op.from = from;
  op.to = to;
  return op;
}

// The names are in the list's stored bytes, while the ROM is a file name. An added game has no
// earlier name, so its caller leaves the old one empty and puts the new one last.
CardJournalOp GameOp(CardJournalOp::Kind kind, const std::string& folder, const std::string& rom,
                     const std::string& from, const std::string& to) {
  CardJournalOp op;
  op.kind = kind;
  op.folder = folder;
  op.rom = rom;
  op.from = from;
  op.to = to;
  return op;
}

// What takes `ops` back, in the order it must happen.
std::vector<CardJournalOp> Inverse(const std::vector<CardJournalOp>& ops) {
  // Walking backwards matters because later ops build on earlier ones. File a to b followed by
  // game X to Y comes back as game Y to X, then file b to a.
  std::vector<CardJournalOp> inverse;
  for (auto op = ops.rbegin(); op != ops.rend(); ++op) {
    CardJournalOp back;
    back.folder = op->folder;
    switch (op->kind) {
      case CardJournalOp::MoveFile:
        back = FileOp(op->folder, op->to, op->from);
        break;
      case CardJournalOp::RenameGame:
        back = GameOp(CardJournalOp::RenameGame, op->folder, {}, op->to, op->from);
        break;
      case CardJournalOp::AppendGame:
        back.kind = CardJournalOp::RemoveGame;
        // The added game's name was kept as the op's new name, so the removal has to look for it
        // from there.
        back.from = op->to;
        break;
      case CardJournalOp::RemoveGame:
        // Undo never removes a game it did not add.
        continue;
    }
    inverse.push_back(std::move(back));
  }
  return inverse;
}

bool MovesFiles(const std::vector<CardJournalOp>& ops) {
  return std::any_of(ops.begin(), ops.end(),
                     [](const CardJournalOp& op) { return op.kind == CardJournalOp::MoveFile; });
}

// The array starts zeroed, so bytes that NameToEntry leaves alone are zero rather than leftover
// memory.
std::array<std::uint8_t, kEntrySize> EntryWithName(std::string_view name) {
  std::array<std::uint8_t, kEntrySize> entry{};
  NameToEntry(name, entry);
  return entry;
}

}  // namespace

Outcome EditorDocument::RenameWithRom(std::string_view name, const std::string& romFolder) {
  return RenameWithRomStored(TypedName(name), romFolder);
}

// Expects the name already converted to stored bytes. The file is renamed first and the list
// follows only if that worked, so a refusal leaves the game's name as it was.
Outcome EditorDocument::RenameWithRomStored(const std::string& newName,
                                            const std::string& romFolder) {
  const Announcement announcement(*this);
  if (!HasCurrent()) return {};
  const int row = selection_.current;
  const Game& game = library_.Games[static_cast<std::size_t>(row)];
  // Entries hold code page 1251 bytes while the folder is searched by UTF-8 names, hence the
  // conversion here and the one for the new file name below.
  const std::string oldFileName = Cp1251ToUtf8(EntryNameBytes(game.Entry()));
  const std::string rom = FindRomEntry(romFolder, oldFileName);
  // With no ROM file to take along, or an unchanged name, this is a plain rename of the game. The
  // warning is added only when the ROM was missing and the rename itself succeeded.
  if (rom.empty() || newName == EntryNameBytes(game.Entry())) {
    Outcome renamed = RenameStored(newName);
    if (rom.empty() && renamed.Ok()) renamed.warnings.push_back(Warning::RomNotFound);
    return renamed;
  }
  // Reached only once a ROM file was found; an empty name for a game without one has already gone
  // to RenameStored.
  if (newName.empty()) return Refused("an empty name cannot name the ROM file " + rom);
  const std::string newRom = RenamedEntry(rom, Cp1251ToUtf8(newName));
  // On the card's FAT "Tails.BIN" and "tails.bin" are one name.
  if (const std::string taken = EntryTakenIgnoringCase(romFolder, newRom, rom); !taken.empty()) {
    return Refused(taken + " already exists");
  }
  const std::string fullFolder = FullPath(romFolder);
  // The file move comes first, so the game's op names the ROM as it is called after that move.
  std::vector<CardJournalOp> ops = {
      FileOp(fullFolder, rom, newRom),
      GameOp(CardJournalOp::RenameGame, fullFolder, newRom, EntryNameBytes(game.Entry()), newName)};
  // The journal must be on disk before the file is touched: if the program stops between the
  // rename and the save, it is the record of what was under way. If it cannot be written, nothing
  // has changed yet.
  if (Outcome journaled = JournalCardOps(ops); !journaled.Ok()) return journaled;
  const FolderRenamer folder(romFolder);
  const FileRenameOutcome moved = folder.Rename(rom, newRom);
  if (!moved.Ok()) return Refused(moved.reason);

  UndoStep step;
  // The step keeps the same ops, so that MoveStepFiles can journal them again for a redo or
  // reversed for an undo.
  step.journal = std::move(ops);
  step.kind = UndoStep::CardFix;
  step.currentBefore = row;
  step.first = static_cast<int>(Count());
  // Order and entries run in parallel: the entry at position i belongs to the game whose index
  // stands at position i.
  step.order = {static_cast<std::uint32_t>(row)};
  step.entries = {EntryWithName(newName)};
  step.files = {{romFolder, rom, newRom}};
  // The changes are worked out in a statement of their own because the next one moves the step
  // away; C++ does not fix the order in which arguments of one call are evaluated.
  std::vector<ListChange> changes = ReplayStep(step, library_);
  Outcome recorded = Record(std::move(step), std::move(changes));
  recorded.filesRenamed = 1;
  return recorded;
}

Outcome EditorDocument::ApplyWithRom(std::string_view name, const Bitmap& picture,
                                     const std::string& romFolder) {
  return ApplyWithRomStored(TypedName(name), picture, romFolder);
}

// Name and picture may become two undo steps: the rename with its file first, then the picture.
Outcome EditorDocument::ApplyWithRomStored(const std::string& newName, const Bitmap& picture,
                                           const std::string& romFolder) {
  const Announcement announcement(*this);
  if (!HasCurrent()) return {};
  const Game& game = library_.Games[static_cast<std::size_t>(selection_.current)];
  // Without a folder or a new name there is no file to move, and both changes go through
  // ApplyStored together.
  if (romFolder.empty() || newName == EntryNameBytes(game.Entry())) {
    return ApplyStored(newName, picture);
  }
  // Refused before anything changes: a picture the panel cannot store.
  if (!BuildPalette(picture)) return ApplyStored(newName, picture);
  // The panel shows the stored picture decoded; the same pixels mean no new picture.
  const Bitmap stored = TakePicture(selection_.current);
  const bool samePicture = stored == picture;
  Outcome renamed = RenameWithRomStored(newName, romFolder);
  // A refused rename stops here, so the new picture is not stored under the old name. With the
  // same pixels there is nothing left to store.
  if (renamed.status == Status::FileRefused || samePicture) return renamed;
  // The name is stored already; a changed picture makes a step of its own.
  Outcome applied = ApplyStored(newName, picture);
  // The rename has already happened at this point, so its outcome is reported even if the picture
  // was not taken.
  if (!applied.Ok()) return renamed;
  // The caller gets one outcome for both steps, so the rename's warnings and file count are
  // carried over.
  applied.warnings.insert(applied.warnings.end(), renamed.warnings.begin(), renamed.warnings.end());
  applied.filesRenamed = renamed.filesRenamed;
  return applied;
}

// Works in three stages: journal the plan, carry out the file renames while gathering the list
// changes, then apply those changes as one undo step. An action that fails gets a line with its
// reason and does not stop the others.
CardFixOutcome EditorDocument::ApplyCardFix(const CardFixPlan& plan,
                                            const ProgressCallback& progress) {
  const Announcement announcement(*this);
  CardFixOutcome fixed;
  // Every planned change goes into the journal first; a change whose rename
  // does not happen needs its ROM file under the new name, so finishing the
  // journal passes it over as the fix does.
  const std::string fullFolder = FullPath(plan.romFolder);
  // Kept per action, so that the undo step can later take over only the ops of actions that
  // succeeded.
  std::vector<std::vector<CardJournalOp>> planned(plan.actions.size());
  std::vector<CardJournalOp> all;
  for (std::size_t i = 0; i < plan.actions.size(); ++i) {
    const CardFixAction& action = plan.actions[i];
    std::vector<CardJournalOp>& ops = planned[i];
    switch (action.kind) {
      case CardFixAction::RenameRom:
        ops.push_back(FileOp(fullFolder, action.rom, action.newRom));
        break;
      case CardFixAction::RenameGame:
        // The index is checked before the entry is read. A game beyond the list gets no op here
        // and is reported as failed in the second loop.
        if (action.game < Count()) {
          ops.push_back(GameOp(CardJournalOp::RenameGame, fullFolder, action.rom,
                               EntryNameBytes(library_.Games[action.game].Entry()), action.name));
        }
        break;
      case CardFixAction::AddGameForRom: {
        // An empty new name means the file keeps its own. When it is renamed, the move precedes
        // the added game, whose op then refers to the new name.
        if (!action.newRom.empty()) ops.push_back(FileOp(fullFolder, action.rom, action.newRom));
        CardJournalOp add =
            GameOp(CardJournalOp::AppendGame, fullFolder,
                   action.newRom.empty() ? action.rom : action.newRom, {}, action.name);
        if (!action.picture.empty() && plan.pictureFolder) {
          add.picture = FullPath(*plan.pictureFolder + "/" + action.picture);
        }
        ops.push_back(std::move(add));
        break;
      }
    }
    all.insert(all.end(), ops.begin(), ops.end());
  }
  // List changes alone live in memory until a save, so a plan that renames no file needs no
  // journal.
  if (MovesFiles(all)) {
    if (Outcome journaled = JournalCardOps(all); !journaled.Ok()) {
      fixed.outcome = std::move(journaled);
      return fixed;
    }
  }
  const FolderRenamer folder(plan.romFolder);
  UndoStep step;
  step.kind = UndoStep::CardFix;
  step.currentBefore = selection_.current;
  // Added games go behind the present ones: with 40 games in the list, the first new one gets
  // index 40.
  step.first = static_cast<int>(Count());
  // New games are gathered apart from the library, so the indices in the plan and Count() stay put
  // while the loop runs.
  GameLibrary added;
  bool placeholder = false;
  const auto total = static_cast<std::uint32_t>(plan.actions.size());
  for (std::size_t i = 0; i < plan.actions.size(); ++i) {
    const CardFixAction& action = plan.actions[i];
    CardFixLine line;
    line.action = i;
    // Starts as done, so an action that has no file to rename succeeds unless a check below says
    // otherwise.
    FileRenameOutcome moved{FileRenameOutcome::Done, {}};
    switch (action.kind) {
      case CardFixAction::RenameRom:
        moved = folder.Rename(action.rom, action.newRom);
        // Only renames that took place are noted, so undo does not try to move a file that was
        // left alone.
        if (moved.Ok()) step.files.push_back({plan.romFolder, action.rom, action.newRom});
        break;
      case CardFixAction::RenameGame:
        if (action.game >= Count()) {
          moved = {FileRenameOutcome::Failed, "the game is no longer in the list"};
        } else if (!action.rom.empty() && !folder.Exists(action.rom)) {
          moved = {FileRenameOutcome::Missing, action.rom + " is no longer there"};
        } else {
          // The game is not renamed yet; ReplayStep applies the gathered entries after the loop.
          step.order.push_back(action.game);
          step.entries.push_back(EntryWithName(action.name));
        }
        break;
      case CardFixAction::AddGameForRom:
        // A game more than the file can count would make the list unsavable;
        // its ROM file is left as it is.
        if (Count() + added.Count() >= kMaxGamesInFile) {
          // Count() does not grow during the loop, which is why the games gathered so far are
          // added to it in the check.
          moved = {FileRenameOutcome::Failed, "the list is full"};
        } else if (!action.newRom.empty()) {
          moved = folder.Rename(action.rom, action.newRom);
          if (moved.Ok()) step.files.push_back({plan.romFolder, action.rom, action.newRom});
        } else if (!folder.Exists(action.rom)) {
          moved = {FileRenameOutcome::Missing, action.rom + " is no longer there"};
        }
        // This leaves the switch, not the loop: no game is added, but the failure is still written
        // to its line below.
        if (!moved.Ok()) break;
        AddGame(added, action.name);
        placeholder = placeholder || action.placeholder;
        if (!action.picture.empty() && plan.pictureFolder) {
          MadePicture made =
              MakeGamePicture(*reader_, *plan.pictureFolder + "/" + action.picture, choices_);
          if (made.Ok()) {
            // The last gathered game is the one AddGame has just put there.
            std::copy(made.block.begin(), made.block.end(), added.Games.back().Picture().begin());
          } else {
            // A picture that cannot be used does not fail the action. The game is still added and
            // its line counts as done, yet carries a reason.
            line.reason = "picture " + action.picture + " not used: " + made.reason;
            line.pictureNotUsed = action.picture;
            line.pictureTooSmall = made.kind == PictureFileIntake::TooSmall;
          }
        }
        break;
    }
    line.done = moved.Ok();
    // Ops of failed actions stay out of the step, so undo and redo journal only what was really
    // done.
    if (line.done) step.journal.insert(step.journal.end(), planned[i].begin(), planned[i].end());
    if (!moved.Ok()) {
      line.refusal = moved.kind;
      // If the target name was taken, that is the file to name; otherwise the trouble lies with
      // the source.
      line.file = moved.kind == FileRenameOutcome::Exists ? action.newRom : action.rom;
      line.reason = moved.reason;
    }
    fixed.lines.push_back(std::move(line));
    if (progress) {
      const auto done = static_cast<std::uint32_t>(i + 1);
      // Widened to 64 bits so that the product with 100 cannot overflow. Three actions report 33,
      // 66 and 100; the total cannot be zero inside the loop.
      progress({static_cast<std::uint32_t>(std::uint64_t{done} * 100 / total), done, total});
    }
  }
  // The count must be read before the next line moves the games out.
  step.count = static_cast<int>(added.Games.size());
  step.held = std::move(added.Games);
  // With nothing done, no undo step is recorded; the lines still tell why each action failed.
  if (step.files.empty() && step.order.empty() && step.count == 0) return fixed;
  std::vector<ListChange> changes = ReplayStep(step, library_);
  fixed.outcome = Record(std::move(step), std::move(changes));
  // Added after Record, because the assignment above replaces the whole outcome.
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
  // The list is in order already if every position keeps its own index; the loop ends at the first
  // that does not. In that case no undo step is made and the selection stays.
  for (std::uint32_t i = 0; i < step.order.size() && identity; ++i) identity = step.order[i] == i;
  if (identity) return {};
  // The selected index would point at another game after the reorder. It was saved in the step
  // above, so the selection may be dropped only now.
  SetCurrent(-1);
  std::vector<ListChange> changes = ReplayStep(step, library_);
  return Record(std::move(step), std::move(changes), PanelAfter::Kept);
}

// Gives the stored form of typed text. Transliteration works on UTF-16, so with it switched on the
// text takes the longer way.
std::string EditorDocument::TypedName(std::string_view text) const {
  if (!transliterateTyped_) return NameFromUtf8(text);
  return NameFromUtf16(TransliterateText(Utf8ToUtf16(text)));
}

std::string EditorDocument::TypedNamePreview(std::string_view text) const {
  std::string shown = TypedName(text);
  // Transliteration trims the ends; without the space "Sonic 2" could not be typed.
  if (transliterateTyped_ && !shown.empty() && !text.empty() && text.back() == ' ' &&
      shown.size() < kMaxGameNameLength) {
    // One space comes back however many were typed, and only while the name is below its maximum
    // length, so the preview never exceeds it.
    shown.push_back(' ');
  }
  return shown;
}

// An empty result lets the undo or redo go on; an outcome means it must stop. Reasons for files
// that were given up are handed back through the last parameter.
std::optional<Outcome> EditorDocument::MoveStepFiles(bool forward, std::string& left) {
  if (forward ? !CanRedo() : !CanUndo()) return std::nullopt;
  // Taken by reference, because the flag set on failure below has to be there at the next try.
  UndoStep& step = undo_.NextToChange(forward);
  if (step.files.empty()) return std::nullopt;
  // An undo is journalled like any command: its reversed ops are appended after the ones already
  // there, not struck from them.
  const std::vector<CardJournalOp> ops = forward ? step.journal : Inverse(step.journal);
  if (!ops.empty()) {
    if (Outcome journaled = JournalCardOps(ops); !journaled.Ok()) return journaled;
  }
  // Undo takes the files back in the opposite order, so a chain of renames
  // unwinds.
  std::vector<FileMove> moves = step.files;
  if (!forward) std::reverse(moves.begin(), moves.end());
  // Holds the moves as this attempt made them, already turned for undo, so putting them back just
  // swaps the two names in either direction.
  std::vector<FileMove> done;
  std::string missing;
  for (const FileMove& move : moves) {
    const std::string& from = forward ? move.from : move.to;
    const std::string& to = forward ? move.to : move.from;
    const FileRenameOutcome moved = FolderRenamer(move.folder).Rename(from, to);
    if (moved.Ok()) {
      done.push_back({move.folder, from, to});
      continue;
    }
    const std::string why = moved.kind == FileRenameOutcome::Missing
                                ? from + " is no longer where the rename put it"
                                : moved.reason;
    // Several reasons can gather only once the files were given up, since otherwise the first
    // failure ends the attempt.
    missing += (missing.empty() ? "" : "; ") + why;
    if (step.filesGivenUp) continue;
    // Put back what this attempt moved: the step stays as it was, and the
    // journal as it was before it.
    for (auto back = done.rbegin(); back != done.rend(); ++back) {
      FolderRenamer(back->folder).Rename(back->to, back->from);
    }
    if (journal_ && !ops.empty()) {
      // This attempt's ops are the last ones in the journal, so cutting off as many removes
      // exactly those: five ops with two just added go back to three.
      journal_->ops.resize(journal_->ops.size() - ops.size());
      if (journal_->ops.empty()) {
        DropJournal();
      } else {
        WriteCardJournal(journalList_, *journal_);
      }
    }
    // Once said, the step no longer blocks the history: the next try takes
    // the list's change alone and leaves such files where they are.
    step.filesGivenUp = true;
    return Refused(why + ". " + (forward ? "Redo" : "Undo") +
                   " again to change the list alone and leave the file as it is");
  }
  left = std::move(missing);
  return std::nullopt;
}

// Has to succeed before any file is renamed. Ops are added to the journal in memory and the whole
// journal is then written.
Outcome EditorDocument::JournalCardOps(const std::vector<CardJournalOp>& ops) {
  // The stopped command's journal belongs to this same list, and a new one would be written to the
  // same place, so it must be settled first.
  if (stopped_.kind != CardJournalRead::None) {
    return Refused("a card command on " + library_.FilePath +
                   " stopped part-way: finish it or roll it back first");
  }
  // A list without a file has no card to keep in step with.
  if (library_.FilePath.empty()) return Done();
  if (!journal_) {
    // Taken with the first op only, while the list file is still as last saved. SettleStopped
    // compares against it to see whether a save happened afterwards.
    const std::optional<std::uint64_t> digest = ListDigest(library_.FilePath);
    if (!digest) return Refused("cannot read " + library_.FilePath + " to note its state");
    journal_.emplace();
    journal_->listDigest = *digest;
    journal_->choices = choices_;
    // Later writes and the removal use this remembered path, so they reach the same journal even
    // if the library's own path changes.
    journalList_ = library_.FilePath;
  }
  journal_->ops.insert(journal_->ops.end(), ops.begin(), ops.end());
  const SafeWriteResult written = WriteCardJournal(journalList_, *journal_);
  if (!written.Ok()) {
    // Memory must match what was on disk before the failed write. An emptied journal is dropped,
    // so the next command takes a fresh digest.
    journal_->ops.resize(journal_->ops.size() - ops.size());
    if (journal_->ops.empty()) journal_.reset();
    return Refused("cannot write " + CardJournalPath(journalList_) +
                   ", so no file is renamed: " + written.reason);
  }
  return Done();
}

// Removes the journal from disk as well as from memory; resetting the member alone would leave the
// file for the next open.
void EditorDocument::DropJournal() {
  if (!journal_) return;
  RemoveCardJournal(journalList_);
  journal_.reset();
}

std::vector<std::string> EditorDocument::UnsavedCardRenames() const {
  std::vector<std::string> files;
  if (!journal_) return files;
  for (const CardJournalOp& op : journal_->ops) {
    if (op.kind == CardJournalOp::MoveFile) files.push_back(op.folder + "/" + op.to);
  }
  return files;
}

namespace {

// An empty reason means the file was settled. One file with a reason is enough to refuse the whole
// outcome, and the reasons are joined.
Outcome SettledOutcome(const std::vector<SettledFile>& files) {
  Outcome outcome;
  outcome.status = Status::Done;
  for (const SettledFile& file : files) {
    if (file.reason.empty()) continue;
    outcome.status = Status::FileRefused;
    outcome.reason += (outcome.reason.empty() ? "" : "; ") + file.reason;
  }
  return outcome;
}

}  // namespace

CardSettled EditorDocument::PutBackCardRenames() {
  CardSettled settled;
  settled.outcome.status = Status::Done;
  if (!journal_) return settled;
  settled.files = SettleCardFiles(journal_->ops, false);
  settled.outcome = SettledOutcome(settled.files);
  // Files that stay renamed keep their record for the next open.
  if (settled.outcome.Ok()) DropJournal();
  // After a failure this clears only the memory; the file on disk stays, since DropJournal was not
  // called.
  journal_.reset();
  return settled;
}

// A journal of file moves alone has no list change waiting for a save, so it can go. One that
// changes the list is kept.
void EditorDocument::SettleRenamesWithoutSave() {
  if (journal_ && !journal_->ChangesList()) DropJournal();
}

CardSettled EditorDocument::FinishStoppedCommand() { return SettleStopped(true); }

CardSettled EditorDocument::RollBackStoppedCommand() { return SettleStopped(false); }

CardSettled EditorDocument::SettleStopped(bool forward) {
  const Announcement announcement(*this);
  CardSettled settled;
  // Only a journal that was read can be settled. One that could not be used is refused with its
  // own reason, and stays in place.
  if (stopped_.kind != CardJournalRead::Read) {
    settled.outcome = Refused(stopped_.kind == CardJournalRead::None
                                  ? "no card command stopped part-way"
                                  : CardJournalPath(library_.FilePath) + ": " + stopped_.reason);
    return settled;
  }
  CardJournal journal = std::move(stopped_.journal);
  // From here JournalCardOps accepts commands again; the journal has to be moved out first.
  stopped_ = {};
  const std::optional<std::uint64_t> digest = ListDigest(library_.FilePath);
  // A digest that differs from the noted one means the list was saved after the command began. An
  // unreadable list counts as not saved, as does a journal that only moves files.
  settled.listWasSaved = journal.ChangesList() && digest && *digest != journal.listDigest;
  // A list saved with the changes cannot be taken back by renames alone.
  if (settled.listWasSaved) forward = true;
  settled.files = SettleCardFiles(journal.ops, forward);
  settled.outcome = SettledOutcome(settled.files);
  // The games are replayed only into a list that lacks the changes; one saved with them would get
  // its added games twice.
  if (forward && !settled.listWasSaved && ReplayCardGames(journal, library_, *reader_)) {
    settled.listChanged = true;
    library_.Modified = true;
    // Earlier steps hold indices and entries of the list before the replay, so they no longer fit.
    undo_.Clear(false);
    SetCurrent(Count() > 0 ? 0 : -1);
    TakeStoredEdit();
    Changed({{ListChange::Reset}});
    // The journal now stands for this document's unsaved changes.
    journal_ = std::move(journal);
    journalList_ = library_.FilePath;
    // Returns ahead of the removal below, so the journal stays on disk while the replayed changes
    // are unsaved.
    return settled;
  }
  // Files that could not be settled are named in the outcome; the journal
  // has said all it can.
  RemoveCardJournal(library_.FilePath);
  return settled;
}

}  // namespace tessellon::editor
