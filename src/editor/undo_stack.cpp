// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/undo_stack.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "container/list_ops.h"
#include "container/mdb_file.h"
#include "container/spilled_pictures.h"

namespace tessellon::editor {
namespace {

// Moves rows first .. first + count - 1 out of the library. The whole list
// changes hands without a copy.
std::vector<Game> TakeRows(GameLibrary& library, int first, int count) {
  std::vector<Game>& games = library.Games;
  if (first == 0 && static_cast<std::size_t>(count) == games.size())
    return std::exchange(games, {});
  const auto begin = games.begin() + first;
  // The rows are copied out before the erase, because the erase shifts the later rows down over
  // them. With 6 games, first 1 and count 2, rows 1 and 2 go into `taken` and old rows 3 to 5
  // become 1 to 3.
  std::vector<Game> taken(begin, begin + count);
  games.erase(begin, begin + count);
  return taken;
}

void PutRows(GameLibrary& library, int first, std::vector<Game>& rows) {
  std::vector<Game>& games = library.Games;
  if (games.empty()) {
    games = std::exchange(rows, {});
    return;
  }
  games.insert(games.begin() + first, std::make_move_iterator(rows.begin()),
               std::make_move_iterator(rows.end()));
  // Assigning a new vector, not {}, lets go of the room as well.
  rows = std::vector<Game>();
}

// Position i took the game at order[i], so to go back the game at i has to return to order[i]. For
// {2, 0, 1} the result is {1, 2, 0}. `order` must hold each number from 0 to size - 1 exactly
// once, as the writes are not range-checked.
std::vector<std::uint32_t> Inverse(const std::vector<std::uint32_t>& order) {
  std::vector<std::uint32_t> inverse(order.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) inverse[order[i]] = i;
  return inverse;
}

// ListChange counts `last` in, hence the - 1: first 3 and count 2 give rows 3..4.
ListChange Rows(ListChange::Kind kind, int first, int count) {
  return {kind, first, first + count - 1, 0};
}

// Takes the rows of `step.order` out into `step.held`; the change records
// count from the last row so that each stands in the list as it is then.
std::vector<ListChange> TakeRowsAt(UndoStep& step, GameLibrary& library) {
  std::vector<Game>& games = library.Games;
  step.held.clear();
  step.held.reserve(step.order.size());
  std::vector<ListChange> changes;
  // The chosen games leave before the loop below closes the gaps, since it writes over their
  // slots.
  for (const std::uint32_t row : step.order) step.held.push_back(std::move(games[row]));
  std::size_t kept = 0;
  std::size_t next = 0;
  // One pass closes all gaps. `next` advances only when its row comes up, so `order` must be
  // ascending without duplicates; otherwise emptied records would stay in the list. With 5 games
  // and order {1, 3}, rows 0, 2 and 4 end up at 0, 1 and 2, and `kept` is 3.
  for (std::size_t i = 0; i < games.size(); ++i) {
    if (next < step.order.size() && step.order[next] == i) {
      ++next;
      continue;
    }
    if (kept != i) games[kept] = std::move(games[i]);
    ++kept;
  }
  games.resize(kept);
  // For order {1, 3} this reports 3, then 1. Were 1 reported first, old row 3 would already stand
  // at 2.
  for (auto row = step.order.rbegin(); row != step.order.rend(); ++row) {
    changes.push_back(Rows(ListChange::Removed, static_cast<int>(*row), 1));
  }
  return changes;
}

// Puts `step.held` back at the rows of `step.order`.
std::vector<ListChange> PutRowsAt(UndoStep& step, GameLibrary& library) {
  std::vector<Game>& games = library.Games;
  std::vector<Game> merged;
  merged.reserve(games.size() + step.held.size());
  std::size_t rest = 0;
  std::vector<ListChange> changes;
  for (std::size_t i = 0; i < step.held.size(); ++i) {
    while (merged.size() < step.order[i]) merged.push_back(std::move(games[rest++]));
    merged.push_back(std::move(step.held[i]));
    changes.push_back(Rows(ListChange::Inserted, static_cast<int>(step.order[i]), 1));
  }
  while (rest < games.size()) merged.push_back(std::move(games[rest++]));
  games = std::move(merged);
  step.held = std::vector<Game>();
  return changes;
}

// Trades the entries of a CardFix step, then brings its added games in or
// takes them out.
std::vector<ListChange> RunCardFix(UndoStep& step, GameLibrary& library, bool forward) {
  std::vector<ListChange> changes;
  // On undo the added games leave before the trade, and on redo they come after it, so the entries
  // are traded while the list has its shorter length both ways.
  if (!forward && step.count > 0) {
    step.held = TakeRows(library, step.first, step.count);
    changes.push_back(Rows(ListChange::Removed, step.first, step.count));
  }
  for (std::size_t i = 0; i < step.order.size(); ++i) {
    auto entry = library.Games[step.order[i]].Entry();
    // A trade is its own reverse, so both directions share this loop: afterwards the step keeps
    // the bytes the list had. entries[i] belongs to the row order[i], so the two vectors must run
    // in parallel.
    std::swap_ranges(entry.begin(), entry.end(), step.entries[i].begin());
    changes.push_back(Rows(ListChange::Changed, static_cast<int>(step.order[i]), 1));
  }
  if (forward && step.count > 0) {
    PutRows(library, step.first, step.held);
    changes.push_back(Rows(ListChange::Inserted, step.first, step.count));
  }
  // A fix of thousands of games is shown anew rather than row by row.
  if (changes.size() > 64) return {{ListChange::Reset}};
  // Up to 64 records go out one by one. 64 traded entries plus one block of added games make 65
  // and give the Reset.
  return changes;
}

// Does (forward) or undoes a step.
std::vector<ListChange> Run(UndoStep& step, GameLibrary& library, bool forward) {
  switch (step.kind) {
    case UndoStep::RowsIn:
    case UndoStep::RowsOut:
      if ((step.kind == UndoStep::RowsIn) == forward) {
        PutRows(library, step.first, step.held);
        return {Rows(ListChange::Inserted, step.first, step.count)};
      }
      step.held = TakeRows(library, step.first, step.count);
      return {Rows(ListChange::Removed, step.first, step.count)};
    case UndoStep::Replace:
      std::swap(step.held.front(), library.Games[static_cast<std::size_t>(step.first)]);
      return {Rows(ListChange::Changed, step.first, 1)};
    case UndoStep::Move: {
      const int from = forward ? step.first : step.to;
      const int to = forward ? step.to : step.first;
      MoveGame(library, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to));
      return {{ListChange::Moved, from, from, to}};
    }
    case UndoStep::Reorder:
      ApplyOrder(library, forward ? step.order : Inverse(step.order));
      return {{ListChange::Reset}};
    case UndoStep::RowsOutAt:
      return forward ? TakeRowsAt(step, library) : PutRowsAt(step, library);
    case UndoStep::CardFix:
      return RunCardFix(step, library, forward);
    case UndoStep::ReplaceAt: {
      std::vector<ListChange> changes;
      for (std::size_t i = 0; i < step.order.size(); ++i) {
        std::swap(step.held[i], library.Games[step.order[i]]);
        changes.push_back(Rows(ListChange::Changed, static_cast<int>(step.order[i]), 1));
      }
      if (changes.size() > 64) return {{ListChange::Reset}};
      return changes;
    }
  }
  return {};
}

}  // namespace

// Undo and redo must alternate on a step: each leaves in `held` and `entries` just what the other
// needs.
std::vector<ListChange> RevertStep(UndoStep& step, GameLibrary& library) {
  return Run(step, library, false);
}

std::vector<ListChange> ReplayStep(UndoStep& step, GameLibrary& library) {
  return Run(step, library, true);
}

void UndoStack::Clear(bool clean) {
  steps_.clear();
  position_ = 0;
  heldBytes_ = 0;
  cleanAt_ = clean ? std::optional<std::size_t>(0) : std::nullopt;
}

void UndoStack::Push(UndoStep step) {
  // A saved state that could only be reached by redoing goes with its steps.
  while (CanRedo()) DropLastRedo();
  steps_.push_back({std::move(step)});
  ++position_;
  Recount(steps_.back());
  Fit();
}

std::vector<ListChange> UndoStack::Undo(GameLibrary& library) {
  Kept& kept = steps_[--position_];
  std::vector<ListChange> changes = RevertStep(kept.step, library);
  Recount(kept);
  Fit();
  return changes;
}

std::vector<ListChange> UndoStack::Redo(GameLibrary& library) {
  Kept& kept = steps_[position_++];
  std::vector<ListChange> changes = ReplayStep(kept.step, library);
  Recount(kept);
  Fit();
  return changes;
}

void UndoStack::ForEachHeldGame(const std::function<void(Game&)>& visit) {
  for (Kept& kept : steps_) {
    for (Game& game : kept.step.held) visit(game);
    Recount(kept);
  }
  Fit();
}

void UndoStack::Recount(Kept& kept) {
  heldBytes_ -= kept.heldBytes;
  kept.heldBytes = kept.step.HeldBytes();
  heldBytes_ += kept.heldBytes;
  kept.spillTried = false;
}

std::vector<UndoStack::Kept*> UndoStack::Nearest() {
  std::vector<Kept*> nearest;
  if (CanUndo()) nearest.push_back(&steps_[position_ - 1]);
  if (CanRedo()) nearest.push_back(&steps_[position_]);
  return nearest;
}

void UndoStack::Fit() {
  // A step too large for the limit by itself goes to disk before anything
  // else is dropped to make room for it.
  for (Kept* kept : Nearest()) {
    if (kept->heldBytes > limitBytes_) Spill(*kept);
  }
  while (heldBytes_ > limitBytes_) {
    const std::size_t undoSteps = position_;
    const std::size_t redoSteps = steps_.size() - position_;
    if (undoSteps > 1 && (undoSteps >= redoSteps || redoSteps <= 1)) {
      DropOldest();
    } else if (redoSteps > 1) {
      DropLastRedo();
    } else {
      break;
    }
  }
  if (heldBytes_ > limitBytes_) {
    for (Kept* kept : Nearest()) Spill(*kept);
  }
}

void UndoStack::TakeInFilePictures() {
  bool took = false;
  for (Kept& kept : steps_) {
    bool tookHere = false;
    for (Game& game : kept.step.held) {
      if (!PictureLiesInListFile(game)) continue;
      game.Picture();  // read into the record's own memory
      tookHere = true;
    }
    if (!tookHere) continue;
    kept.spillTried = false;
    Recount(kept);
    took = true;
  }
  if (took) Fit();
}

void UndoStack::Spill(Kept& kept) {
  if (kept.spillTried || kept.step.held.empty()) return;
  kept.spillTried = true;
  // A step whose pictures cannot be moved stays as it is: kept beyond the
  // limit rather than lost.
  if (!SpillPictures(kept.step.held).Ok()) return;
  heldBytes_ -= kept.heldBytes;
  kept.heldBytes = kept.step.HeldBytes();
  heldBytes_ += kept.heldBytes;
}

void UndoStack::DropOldest() {
  heldBytes_ -= steps_.front().heldBytes;
  steps_.pop_front();
  --position_;
  if (cleanAt_) {
    if (*cleanAt_ == 0) {
      cleanAt_.reset();
    } else {
      --*cleanAt_;
    }
  }
}

void UndoStack::DropLastRedo() {
  heldBytes_ -= steps_.back().heldBytes;
  steps_.pop_back();
  if (cleanAt_ && *cleanAt_ > steps_.size()) cleanAt_.reset();
}

}  // namespace tessellon::editor
