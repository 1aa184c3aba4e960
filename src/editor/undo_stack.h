// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history of an editor document: each step keeps only what its
// command changed, and the records a step holds are moved in and out of the
// library, never copied twice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/card_journal.h"
#include "container/game.h"
#include "editor/outcome.h"

namespace tessellon::editor {

// A file of a card folder renamed with a step: `from` became `to`.
struct FileMove {
  std::string folder;
  std::string from;
  std::string to;
};

// One command's change, and how to take it back.
struct UndoStep {
  enum Kind {
    RowsIn,     // rows first .. first + count - 1 came in; while undone `held` keeps them
    RowsOut,    // those rows went out; while done `held` keeps them
    Replace,    // row `first` was replaced; `held` keeps the other version (one record)
    Move,       // the game at `first` moved to `to`
    Reorder,    // the games were put in `order` (position i took the game at order[i])
    RowsOutAt,  // the rows listed ascending in `order` went out; while done `held` keeps them
    // The games at the rows of `order` traded entries with `entries`, then
    // `count` games came in at the end (row `first`; while undone `held`
    // keeps them). The document moves `files` with it.
    CardFix,
    // The games at the rows of `order` (ascending) and `held` traded places:
    // held[i] is the other version of row order[i].
    ReplaceAt,
  };
  Kind kind = RowsIn;
  int first = 0;
  int count = 0;
  int to = 0;
  std::vector<Game> held;
  std::vector<std::uint32_t> order;
  std::vector<std::array<std::uint8_t, kEntrySize>> entries;
  std::vector<FileMove> files;
  // The step's file moves and list changes as its card journal records
  // them, forward; undo journals their inverse.
  std::vector<CardJournalOp> journal;
  // An undo or redo found a file gone or taken and was refused once: the
  // next one moves the files it can and takes the list's change alone.
  bool filesGivenUp = false;
  // The current row before the command and after it, restored by undo and redo.
  int currentBefore = -1;
  int currentAfter = -1;
  // The selected rows before and after, for commands on several games.
  std::vector<int> selectedBefore;
  std::vector<int> selectedAfter;

  // What the step keeps in memory besides its own few fields.
  std::size_t HeldBytes() const {
    std::size_t fileBytes = files.capacity() * sizeof(FileMove);
    for (const FileMove& file : files) {
      fileBytes += file.folder.capacity() + file.from.capacity() + file.to.capacity();
    }
    for (const CardJournalOp& op : journal) {
      fileBytes += sizeof op + op.folder.capacity() + op.from.capacity() + op.to.capacity() +
                   op.rom.capacity() + op.picture.capacity();
    }
    std::size_t pictureBytes = 0;
    for (const Game& game : held) pictureBytes += game.HeldBytes();
    return held.capacity() * sizeof(Game) + pictureBytes +
           order.capacity() * sizeof(std::uint32_t) + entries.capacity() * kEntrySize + fileBytes +
           (selectedBefore.capacity() + selectedAfter.capacity()) * sizeof(int);
  }
};

// Undoes or redoes `step` on `library`, moving the records between them.
// Returns what the game list has to show.
std::vector<ListChange> RevertStep(UndoStep& step, GameLibrary& library);
std::vector<ListChange> ReplayStep(UndoStep& step, GameLibrary& library);

// The steps of a document's history, within a limit on the memory they hold.
// Over the limit, the steps farthest from the present state, on the undo
// side or the redo side, are dropped first; the next step to undo and the
// next to redo are never dropped: what they hold beyond the limit (a
// delete-all of a long list, say) moves its pictures into a temporary file.
class UndoStack {
 public:
  static constexpr std::size_t kDefaultLimitBytes = std::size_t{256} << 20;

  explicit UndoStack(std::size_t limitBytes = kDefaultLimitBytes) : limitBytes_(limitBytes) {}

  // Empties the history. `clean` says whether the state now is the saved one.
  void Clear(bool clean);
  // Records a step that has been done; the steps that could be redone go.
  void Push(UndoStep step);
  bool CanUndo() const { return position_ > 0; }
  bool CanRedo() const { return position_ < steps_.size(); }
  // Undoes the next step on `library` (Redo: redoes it), moving its records
  // between them, and returns what the game list has to show. The step is
  // NextToRedo (after Redo: NextToUndo) afterwards. Only when CanUndo (CanRedo).
  std::vector<ListChange> Undo(GameLibrary& library);
  std::vector<ListChange> Redo(GameLibrary& library);
  // The pictures the steps' records still have in a list's file, taken into
  // the steps before a save replaces that file, so that a step undone after
  // the save still has them; then the history is fitted to its limit.
  void TakeInFilePictures();
  // The state now is the saved one.
  void MarkClean() { cleanAt_ = position_; }
  bool AtClean() const { return cleanAt_ && *cleanAt_ == position_; }
  // Lets `visit` change every game the steps hold, then counts them again.
  void ForEachHeldGame(const std::function<void(Game&)>& visit);
  // What the steps keep in memory.
  std::size_t HeldBytes() const { return heldBytes_; }
  std::size_t Size() const { return steps_.size(); }
  // The step Undo or Redo would take; only when CanUndo or CanRedo.
  const UndoStep& NextToUndo() const { return steps_[position_ - 1].step; }
  const UndoStep& NextToRedo() const { return steps_[position_].step; }
  // The same, to mark it; what it holds stays as counted.
  UndoStep& NextToChange(bool forward) {
    return forward ? steps_[position_].step : steps_[position_ - 1].step;
  }

 private:
  struct Kept {
    UndoStep step;
    std::size_t heldBytes = 0;  // step.HeldBytes() when last counted
    bool spillTried = false;    // since its records last changed
  };
  // Counts the step again after its records moved.
  void Recount(Kept& kept);
  // Brings what the steps hold within the limit.
  void Fit();
  // Moves the pictures the step holds into a temporary file, once.
  void Spill(Kept& kept);
  void DropOldest();
  void DropLastRedo();
  // The next step to undo and the next to redo, where there are such.
  std::vector<Kept*> Nearest();

  std::size_t limitBytes_;
  std::deque<Kept> steps_;
  std::size_t position_ = 0;  // steps done; the rest can be redone
  std::optional<std::size_t> cleanAt_ = 0;
  std::size_t heldBytes_ = 0;  // the sum of the steps' heldBytes
};

}  // namespace tessellon::editor
