#include "editor/undo_stack.h"

#include <iterator>
#include <utility>

#include "container/list_ops.h"

namespace tessellon::editor {
namespace {

// Moves rows first .. first + count - 1 out of the library. The whole list
// changes hands without a copy.
std::vector<Game> TakeRows(GameLibrary& library, int first, int count) {
  std::vector<Game>& games = library.Games;
  if (first == 0 && static_cast<std::size_t>(count) == games.size())
    return std::exchange(games, {});
  const auto begin = games.begin() + first;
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
  games.insert(games.begin() + first, rows.begin(), rows.end());
  rows = {};
}

std::vector<std::uint32_t> Inverse(const std::vector<std::uint32_t>& order) {
  std::vector<std::uint32_t> inverse(order.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) inverse[order[i]] = i;
  return inverse;
}

ListChange Rows(ListChange::Kind kind, int first, int count) {
  return {kind, first, first + count - 1, 0};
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
  }
  return {};
}

}  // namespace

std::vector<ListChange> RevertStep(UndoStep& step, GameLibrary& library) {
  return Run(step, library, false);
}

std::vector<ListChange> ReplayStep(UndoStep& step, GameLibrary& library) {
  return Run(step, library, true);
}

void UndoStack::Clear(bool clean) {
  steps_.clear();
  position_ = 0;
  cleanAt_ = clean ? std::optional<std::size_t>(0) : std::nullopt;
}

void UndoStack::Push(UndoStep step) {
  steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(position_), steps_.end());
  // A saved state that could only be reached by redoing is gone for good.
  if (cleanAt_ && *cleanAt_ > position_) cleanAt_.reset();
  steps_.push_back(std::move(step));
  ++position_;
  Trim();
}

void UndoStack::Trim() {
  std::size_t held = HeldBytes();
  while (held > limitBytes_ && position_ > 0) {
    held -= steps_.front().HeldBytes();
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
}

std::size_t UndoStack::HeldBytes() const {
  std::size_t bytes = 0;
  for (const UndoStep& step : steps_) bytes += step.HeldBytes();
  return bytes;
}

}  // namespace tessellon::editor
