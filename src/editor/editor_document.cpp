// SPDX-License-Identifier: GPL-3.0-or-later
// The document itself: its selection, the pending edit of the panel, the
// list commands with their undo steps, and the history. Files and imports
// are in editor_document_files.cpp and editor_document_imports.cpp.
#include "editor/editor_document.h"

#include <algorithm>
#include <map>
#include <utility>

#include "container/codepage.h"
#include "container/file_names.h"
#include "container/list_ops.h"
#include "container/mdb_file.h"
#include "container/names.h"
#include "editor/announcement.h"
#include "editor/document_outcomes.h"
#include "picture/codec.h"

namespace tessellon::editor {
namespace {

using internal::Done;
using internal::Failed;
using internal::MakeStep;

// A name with nothing left that the console can show would leave the entry
// as bare as the end-of-list entry: such a game is named NewGame instead.
std::string Storable(const std::string& stored) {
  // Callers test the unreplaced name for the warning, so the substitution stays visible to them: a
  // typed name that filters down to nothing is stored as kDefaultGameName and still reported.
  return stored.empty() ? std::string(kDefaultGameName) : stored;
}

// `stored` must be the name before Storable filled it in, since an empty string is the sign that
// the placeholder was used. A refused command gets no warning, because nothing was stored under
// that name.
Outcome WithPlaceholderWarning(Outcome outcome, const std::string& stored) {
  if (stored.empty() && outcome.Ok()) outcome.warnings.push_back(Warning::PlaceholderName);
  return outcome;
}

// Stores `picture` into the game's block with the palette built from its
// pixels, as Apply and set-picture both do: the same picture gives the same
// bytes whichever front end stored it. False for anything but a whole frame.
bool StorePicture(const Bitmap& picture, Game& game) {
  // The game may already have been touched when this returns false, so callers pass a copy of the
  // list's game and drop it on failure.
  const std::optional<PaletteTable> palette = BuildPalette(picture);
  return palette && EncodePicture(picture, *palette, game.NewPicture()).Ok();
}

// What the panel shows for no game: no name, a white frame.
Bitmap BlankPicture() { return Bitmap(kPictureWidth, kPictureHeight, MakeColor(255, 255, 255)); }

// An empty order counts as identity, so sorting an empty list or one with a single game ends
// without an undo step.
bool IsIdentity(const std::vector<std::uint32_t>& order) {
  for (std::uint32_t i = 0; i < order.size(); ++i) {
    if (order[i] != i) return false;
  }
  return true;
}

}  // namespace

// Sends what piled up since `before`, in a fixed order: rows first, so that a view has the right
// rows when it hears of the selection. Selection, modified flag and history are compared with the
// snapshot, so a command that changes and restores one of them reports nothing for it.
void EditorDocument::Announce(const Announced& before) {
  // The collected changes are taken out of the member before the listener is called, so the next
  // announcement cannot deliver them a second time.
  std::vector<ListChange> changes = std::move(unannounced_);
  unannounced_.clear();
  if (listener_ == nullptr) {
    // Without a listener the news is dropped rather than kept; a listener set later starts from
    // the document as it is then.
    pendingChanged_ = false;
    return;
  }
  if (!changes.empty()) listener_->RowsChanged(changes);
  if (!(selection_ == before.selection)) listener_->SelectionChanged();
  if (Modified() != before.modified) listener_->ModifiedChanged();
  if (CanUndo() != before.canUndo || CanRedo() != before.canRedo) listener_->HistoryChanged();
  if (std::exchange(pendingChanged_, false)) listener_->PendingEditChanged();
}

Outcome EditorDocument::Changed(std::vector<ListChange> changes) {
  // Copied here and then moved into the outcome: the caller gets this command's changes, while the
  // listener gets those of the nested commands together when the outermost one ends.
  unannounced_.insert(unannounced_.end(), changes.begin(), changes.end());
  return Done(std::move(changes));
}

EditorDocument::EditorDocument(std::size_t undoLimitBytes)
    : reader_(std::make_shared<NoPictureReader>()), undo_(undoLimitBytes) {
  pending_.picture = BlankPicture();
}

EditorDocument::EditorDocument(GameLibrary library, std::size_t undoLimitBytes)
    : library_(std::move(library)),
      reader_(std::make_shared<NoPictureReader>()),
      undo_(undoLimitBytes) {
  SetCurrent(-1);
  undo_.Clear(!library_.Modified);
  pending_.picture = BlankPicture();
}

// Leaves either no row at all or one row that is both current and selected. The row is checked
// against the present Count(), so commands call this after the list has changed: in Add, the new
// row would be out of range before AddGame. It neither announces nor touches the pending edit.
void EditorDocument::SetCurrent(int row) {
  if (!IsRow(row)) row = -1;
  selection_.current = row;
  selection_.rows.clear();
  if (row >= 0) selection_.rows.push_back(row);
}

void EditorDocument::UsePictureReader(std::shared_ptr<const PictureReader> reader) {
  // A null reader is replaced by one that refuses files, so reader_ can be dereferenced without a
  // check, as SetChosenPictures does.
  reader_ = reader ? std::move(reader) : std::make_shared<NoPictureReader>();
}

void EditorDocument::Select(int row) {
  const Announcement announcement(*this);
  const int before = selection_.current;
  SetCurrent(row);
  // Choosing the row that is already current keeps the unapplied edit; only a change of the
  // current row takes the panel afresh.
  if (selection_.current != before) TakeStoredEdit();
}

void EditorDocument::SelectRows(int current, std::vector<int> rows) {
  const Announcement announcement(*this);
  const int before = selection_.current;
  SetSelection(current, std::move(rows));
  if (selection_.current != before) TakeStoredEdit();
}

// Puts `rows` into the form Selection promises: in range, ascending, each row once. In a list of
// 6, rows {5, 2, 2, 9} with current 7 become {2, 5} with current 2. A valid current row is kept
// even when it is not among the rows.
void EditorDocument::SetSelection(int current, std::vector<int> rows) {
  std::erase_if(rows, [this](int row) { return !IsRow(row); });
  // std::unique removes only neighbours that are equal, so the rows have to be sorted first.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (rows.empty()) {
    SetCurrent(current);
    return;
  }
  selection_.current = IsRow(current) ? current : rows.front();
  selection_.rows = std::move(rows);
}

// --- The pending edit -------------------------------------------------------

bool EditorDocument::DiffersFromStored(const PendingEdit& edit) const {
  // Without a game there is nothing to differ from, so text typed while no row is current never
  // counts as unapplied.
  if (!IsRow(edit.row)) return false;
  return edit.name != Name(edit.row) || edit.picture != TakePicture(edit.row);
}

void EditorDocument::SetPending(PendingEdit edit) {
  // Recomputed on each change instead of being set by the callers: typing a name and then typing
  // the old one back makes the edit applied again.
  edit.unapplied = DiffersFromStored(edit);
  pending_ = std::move(edit);
  pendingChanged_ = true;
}

void EditorDocument::TakeStoredEdit() {
  if (!HasCurrent()) {
    // A list with games keeps what the panel showed; an empty one shows nothing.
    PendingEdit edit = Count() == 0 ? PendingEdit{} : pending_;
    if (Count() == 0) edit.picture = BlankPicture();
    edit.row = -1;
    SetPending(std::move(edit));
    return;
  }
  // Starts from an empty edit, so the source is cleared too: a file loaded for the previous game
  // must not be taken in again for this one when the choices change.
  PendingEdit edit;
  edit.row = selection_.current;
  edit.name = Name(edit.row);
  // ReadPicture fills the picture even when reading fails, so the panel has a whole frame either
  // way and pictureRead tells which case it is.
  edit.pictureRead = ReadPicture(edit.row, edit.picture).status;
  SetPending(std::move(edit));
}

void EditorDocument::DiscardPendingEdit() {
  const Announcement announcement(*this);
  TakeStoredEdit();
}

void EditorDocument::EditName(std::string name) {
  // Text equal to what is pending returns before an announcement begins, so a view that writes the
  // name back into its box does not set off another round of notices.
  if (name == pending_.name) return;
  const Announcement announcement(*this);
  PendingEdit edit = pending_;
  edit.name = std::move(name);
  SetPending(std::move(edit));
}

void EditorDocument::EditPicture(Bitmap picture) {
  const Announcement announcement(*this);
  PendingEdit edit = pending_;
  edit.picture = std::move(picture);
  // With the old source left in place, SetChoices would take that file or paste in again and
  // overwrite this picture.
  edit.source = std::monostate{};
  SetPending(std::move(edit));
}

PictureOutcome EditorDocument::LoadPendingPicture(const std::string& path) {
  const Announcement announcement(*this);
  if (!HasCurrent()) return {};
  PictureOutcome taken = LoadPicture(path);
  if (!taken.outcome.Ok()) return taken;
  PendingEdit edit = pending_;
  // The picture and its source are replaced, while the name comes from the copy, so a name typed
  // earlier survives loading a picture.
  edit.picture = taken.intake.picture;
  edit.source = path;
  SetPending(std::move(edit));
  return taken;
}

PictureOutcome EditorDocument::PastePendingPicture(Bitmap pixels) {
  const Announcement announcement(*this);
  if (!HasCurrent()) return {};
  PictureOutcome taken = TakeIn(pixels);
  if (!taken.outcome.Ok()) return taken;
  PendingEdit edit = pending_;
  edit.picture = taken.intake.picture;
  // The pixels are moved only now, after TakeIn has read them. The untouched paste is kept, not
  // the placed picture, so new choices start from the full pixels.
  edit.source = std::move(pixels);
  SetPending(std::move(edit));
  return taken;
}

PictureOutcome EditorDocument::SetChoices(const PictureChoices& choices) {
  const Announcement announcement(*this);
  // Stored before anything is taken in, because LoadPicture and TakeIn work by the document's
  // choices. They stay in force even when taking the picture in again fails.
  choices_ = choices;
  PictureOutcome taken;
  if (const auto* path = std::get_if<std::string>(&pending_.source)) {
    // The file again rather than a kept decode: the reader decodes only what
    // the placement needs, so another placement may need more of it.
    taken = LoadPicture(*path);
  } else if (const auto* pixels = std::get_if<Bitmap>(&pending_.source)) {
    taken = TakeIn(*pixels);
  } else {
    return taken;
  }
  if (taken.outcome.Ok()) {
    PendingEdit edit = pending_;
    // The source is copied along with the rest of the edit, so the next change of choices starts
    // from the original again and not from this already reduced picture.
    edit.picture = taken.intake.picture;
    SetPending(std::move(edit));
  }
  return taken;
}

Outcome EditorDocument::ApplyPending(const std::string& romFolder) {
  const Announcement announcement(*this);
  if (!HasCurrent()) return {};
  // The picture goes in as a reference into pending_, which Record replaces on the way. Code on
  // this path must be done with it before recording, as ApplyStored is.
  Outcome applied = ApplyWithRomStored(TypedName(pending_.name), pending_.picture, romFolder);
  // The panel shows what the game holds now, whatever came of it.
  TakeStoredEdit();
  return applied;
}

std::string EditorDocument::Name(int row) const {
  if (!IsRow(row)) return {};
  return Cp1251ToUtf8(EntryNameBytes(library_.Games[static_cast<std::size_t>(row)].Entry()));
}

Bitmap EditorDocument::TakePicture(int row) const {
  Bitmap picture;
  ReadPicture(row, picture);
  return picture;
}

Outcome EditorDocument::ReadPicture(int row, Bitmap& picture) const {
  // Cleared first, so a row that does not exist leaves an empty bitmap and not what the caller had
  // in it.
  picture = Bitmap();
  if (!IsRow(row)) return {};
  PictureBlock block;
  const BlockRead read = library_.Games[static_cast<std::size_t>(row)].ReadPicture(block);
  if (!read.Ok()) {
    // A block that failed to read is overwritten with a blank one before decoding, so no partly
    // read data shows up as a picture.
    BlankPictureBlock(block);
    DecodePicture(block, picture);
    return Failed(read.kind == BlockRead::Changed ? Status::ChangedOnDisk : Status::ReadError,
                  read.reason, read.coded);
  }
  DecodePicture(block, picture);
  return Done();
}

// --- The list ---------------------------------------------------------------

Outcome EditorDocument::Record(UndoStep step, std::vector<ListChange> changes, PanelAfter panel) {
  // The caller has already changed the list and set the new selection: what selection_ holds now
  // is what Redo brings back. The selection before the command was put into the step by MakeStep.
  step.currentAfter = selection_.current;
  // A single selected row is left to currentAfter alone; SetSelection turns an empty set of rows
  // back into that one row.
  if (SeveralSelected()) step.selectedAfter = selection_.rows;
  undo_.Push(std::move(step));
  library_.Modified = true;
  if (panel == PanelAfter::Stored) {
    TakeStoredEdit();
  } else if (pending_.row != selection_.current) {
    // The edit follows its game: when game 3 moves to row 5, the pending row becomes 5 and
    // SetPending compares it with the same game at its new place. This works only because the list
    // has been reordered by now.
    PendingEdit edit = pending_;
    edit.row = selection_.current;
    SetPending(std::move(edit));
  }
  return Changed(std::move(changes));
}

Outcome EditorDocument::Add(std::string_view name) {
  const Announcement announcement(*this);
  if (RoomForGames() == 0) return ListIsFull();
  const int row = static_cast<int>(Count());
  // Made before the game is added and selected, so that the step remembers the old selection.
  UndoStep step = MakeStep(UndoStep::RowsIn, selection_, row, 1);
  const std::string stored = TypedName(name);
  AddGame(library_, Storable(stored));
  SetCurrent(row);
  return WithPlaceholderWarning(Record(std::move(step), {{ListChange::Inserted, row, row}}),
                                stored);
}

Outcome EditorDocument::Insert(std::string_view name) {
  const Announcement announcement(*this);
  if (RoomForGames() == 0) return ListIsFull();
  const bool hadCurrent = HasCurrent();
  const int row = hadCurrent ? selection_.current : static_cast<int>(Count());
  UndoStep step = MakeStep(UndoStep::RowsIn, selection_, row, 1);
  const std::string stored = TypedName(name);
  InsertGame(library_, static_cast<std::uint32_t>(row), Storable(stored));
  SetCurrent(hadCurrent ? row : 0);
  return WithPlaceholderWarning(Record(std::move(step), {{ListChange::Inserted, row, row}}),
                                stored);
}

Outcome EditorDocument::Delete() {
  const Announcement announcement(*this);
  if (SeveralSelected()) return DeleteSelected();
  if (!HasCurrent()) return {};
  const int row = selection_.current;
  UndoStep step = MakeStep(UndoStep::RowsOut, selection_, row, 1);
  // ReplayStep carries out the step as well as reporting its rows, so the list is already shorter
  // when the new current row is chosen below.
  std::vector<ListChange> changes = ReplayStep(step, library_);
  // The game that followed, or the one before when the last one went.
  SetCurrent(static_cast<std::uint32_t>(row) == Count() ? row - 1 : row);
  return Record(std::move(step), std::move(changes));
}

Outcome EditorDocument::DeleteAll() {
  const Announcement announcement(*this);
  if (Count() == 0) return {};
  UndoStep step = MakeStep(UndoStep::RowsOut, selection_, 0, static_cast<int>(Count()));
  std::vector<ListChange> changes = ReplayStep(step, library_);
  SetCurrent(-1);
  return Record(std::move(step), std::move(changes));
}

Outcome EditorDocument::MoveTo(std::uint32_t to) {
  const Announcement announcement(*this);
  if (!HasCurrent()) return {};
  const int from = selection_.current;
  const int last = static_cast<int>(Count()) - 1;
  // Compared as unsigned before the cast, so that a huge `to` cannot turn into a negative row.
  // MoveBottom relies on this limit when it passes kNoIndex; in a list of 10, a `to` of 99 becomes
  // 9.
  const int target = to > static_cast<std::uint32_t>(last) ? last : static_cast<int>(to);
  UndoStep step = MakeStep(UndoStep::Move, selection_, from);
  step.to = target;
  std::vector<ListChange> changes = ReplayStep(step, library_);
  SetCurrent(target);
  // Also a move to where the game stands counts as a change, as the user asked for it.
  return Record(std::move(step), std::move(changes), PanelAfter::Kept);
}

// Needs at least one selected row, which Delete ensures by calling it only for several. Delete
// also holds the announcement for it.
Outcome EditorDocument::DeleteSelected() {
  UndoStep step = MakeStep(UndoStep::RowsOutAt, selection_);
  step.order.assign(selection_.rows.begin(), selection_.rows.end());
  const int first = selection_.rows.front();
  std::vector<ListChange> changes = ReplayStep(step, library_);
  // The game that followed the first one deleted, or the last one left.
  SetCurrent(std::min(first, static_cast<int>(Count()) - 1));
  return Record(std::move(step), std::move(changes));
}

Outcome EditorDocument::ReorderSelected(std::vector<std::uint32_t> order) {
  // An order that moves nothing leaves no undo step and keeps the list's modified flag, unlike
  // MoveTo, which records a move to the same place.
  if (IsIdentity(order)) return {};
  UndoStep step = MakeStep(UndoStep::Reorder, selection_);
  std::vector<int> place(order.size());
  // `order` tells which old row comes to each place; `place` is its inverse and tells where each
  // old row went. For order {1, 2, 0}, old row 0 goes to place 2, so a selection of row 0 becomes
  // row 2.
  for (std::size_t i = 0; i < order.size(); ++i) place[order[i]] = static_cast<int>(i);
  std::vector<int> rows;
  for (const int row : selection_.rows) rows.push_back(place[static_cast<std::size_t>(row)]);
  const int current = HasCurrent() ? place[static_cast<std::size_t>(selection_.current)] : -1;
  // Moved away only after `place` was built from it.
  step.order = std::move(order);
  std::vector<ListChange> changes = ReplayStep(step, library_);
  SetSelection(current, std::move(rows));
  return Record(std::move(step), std::move(changes), PanelAfter::Kept);
}

Outcome EditorDocument::MoveSelectedStep(bool up) {
  const int count = static_cast<int>(Count());
  std::vector<std::uint32_t> order(static_cast<std::size_t>(count));
  std::vector<bool> selected(static_cast<std::size_t>(count), false);
  for (int i = 0; i < count; ++i)
    order[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i);
  for (const int row : selection_.rows) selected[static_cast<std::size_t>(row)] = true;
  // Each selected game trades places with the unselected one beside it; one
  // that already stands against the end, or against a selected game that
  // could not move, stays.
  const int step = up ? -1 : 1;
  // The scan starts at the end the games move towards and skips the row at that end, so `next`
  // stays in range. Moving up with rows {0, 1, 3} of 5 selected, row 1 is blocked by row 0 and row
  // 3 trades with row 2, which gives the order {0, 1, 3, 2, 4}.
  for (int i = up ? 1 : count - 2; up ? i < count : i >= 0; i -= step) {
    const auto here = static_cast<std::size_t>(i);
    const auto next = static_cast<std::size_t>(i + step);
    if (selected[here] && !selected[next]) {
      std::swap(order[here], order[next]);
      // The flags move with the game, so a block stays together: moving {2, 3} up, row 2 goes to 1
      // and frees its place, and row 3 can then follow into it.
      selected[here] = false;
      selected[next] = true;
    }
  }
  return ReorderSelected(std::move(order));
}

Outcome EditorDocument::MoveSelectedToEnd(bool top) {
  std::vector<bool> selected(Count(), false);
  for (const int row : selection_.rows) selected[static_cast<std::size_t>(row)] = true;
  std::vector<std::uint32_t> order;
  order.reserve(Count());
  // The selected games first (for the top) or last, each part in list order.
  for (const bool takeSelected : {top, !top}) {
    for (std::uint32_t i = 0; i < Count(); ++i) {
      if (selected[i] == takeSelected) order.push_back(i);
    }
  }
  return ReorderSelected(std::move(order));
}

Outcome EditorDocument::MoveSelectedBefore(std::uint32_t target) {
  const Announcement announcement(*this);
  std::vector<bool> selected(Count(), false);
  for (const int row : selection_.rows) selected[static_cast<std::size_t>(row)] = true;
  if (selection_.rows.empty() && HasCurrent()) {
    selected[static_cast<std::size_t>(selection_.current)] = true;
  }
  if (std::find(selected.begin(), selected.end(), true) == selected.end()) return {};
  // `target` counts rows of the list as it stands before the move, with the selected games still
  // in it.
  target = std::min(target, Count());
  std::vector<std::uint32_t> order;
  order.reserve(Count());
  // Three passes: the unselected games before the target, the selected ones, then the unselected
  // ones from the target on. With {0, 3} of 5 selected and target 2, the order is {1, 0, 3, 2, 4}.
  // A target that is itself selected needs no special case, as the outer passes skip it.
  for (std::uint32_t i = 0; i < target; ++i) {
    if (!selected[i]) order.push_back(i);
  }
  for (std::uint32_t i = 0; i < Count(); ++i) {
    if (selected[i]) order.push_back(i);
  }
  for (std::uint32_t i = target; i < Count(); ++i) {
    if (!selected[i]) order.push_back(i);
  }
  return ReorderSelected(std::move(order));
}

Outcome EditorDocument::MoveUp() {
  const Announcement announcement(*this);
  if (SeveralSelected()) return MoveSelectedStep(true);
  // Stops at the first row before MoveTo is reached, which would record a step for a move to the
  // same place.
  if (!HasCurrent() || selection_.current == 0) return {};
  return MoveTo(static_cast<std::uint32_t>(selection_.current - 1));
}

Outcome EditorDocument::MoveDown() {
  const Announcement announcement(*this);
  if (SeveralSelected()) return MoveSelectedStep(false);
  if (!HasCurrent() || static_cast<std::uint32_t>(selection_.current) + 1 >= Count()) return {};
  return MoveTo(static_cast<std::uint32_t>(selection_.current + 1));
}

Outcome EditorDocument::MoveTop() {
  const Announcement announcement(*this);
  return SeveralSelected() ? MoveSelectedToEnd(true) : MoveTo(0);
}

Outcome EditorDocument::MoveBottom() {
  const Announcement announcement(*this);
  return SeveralSelected() ? MoveSelectedToEnd(false) : MoveTo(kNoIndex);
}

Outcome EditorDocument::Sort() {
  const Announcement announcement(*this);
  UndoStep step = MakeStep(UndoStep::Reorder, selection_);
  step.order = SortOrder(library_);
  // Checked before the selection is cleared, so sorting a list already in order leaves the current
  // row and the panel as they were.
  if (IsIdentity(step.order)) return {};
  SetCurrent(-1);
  std::vector<ListChange> changes = ReplayStep(step, library_);
  // No row is current now, so Kept leaves the name and picture in the panel but sets the pending
  // row to -1; the edit then no longer counts as unapplied.
  return Record(std::move(step), std::move(changes), PanelAfter::Kept);
}

// The step holds the new game, and replaying it trades that game with the one in the list, so the
// same step can later bring the old one back. Recording takes the panel from the stored game, so a
// Rename also drops a picture still pending there.
Outcome EditorDocument::Replace(int row, const Game& game) {
  UndoStep step = MakeStep(UndoStep::Replace, selection_, row);
  step.held.push_back(game);
  std::vector<ListChange> changes = ReplayStep(step, library_);
  return Record(std::move(step), std::move(changes));
}

Outcome EditorDocument::Apply(std::string_view name, const Bitmap& picture) {
  return ApplyStored(TypedName(name), picture);
}

Outcome EditorDocument::ApplyStored(const std::string& name, const Bitmap& picture) {
  const Announcement announcement(*this);
  if (!HasCurrent()) return {};
  // A copy is edited, so a picture that is refused leaves both name and picture in the list
  // unchanged.
  Game game = library_.Games[static_cast<std::size_t>(selection_.current)];
  NameToEntry(Storable(name), game.Entry());
  if (!StorePicture(picture, game)) return Failed(Status::PictureTooSmall);
  return WithPlaceholderWarning(Replace(selection_.current, game), name);
}

Outcome EditorDocument::Rename(std::string_view name) { return RenameStored(TypedName(name)); }

Outcome EditorDocument::RenameStored(const std::string& name) {
  const Announcement announcement(*this);
  if (!HasCurrent()) return {};
  Game game = library_.Games[static_cast<std::size_t>(selection_.current)];
  NameToEntry(Storable(name), game.Entry());
  return WithPlaceholderWarning(Replace(selection_.current, game), name);
}

Outcome EditorDocument::SetPicture(const PictureIntake& intake) {
  const Announcement announcement(*this);
  if (!HasCurrent() || !intake.Ok()) return {};
  Game game = library_.Games[static_cast<std::size_t>(selection_.current)];
  if (!StorePicture(intake.picture, game)) return Failed(Status::PictureTooSmall);
  return Replace(selection_.current, game);
}

ChosenPicturesOutcome EditorDocument::SetChosenPictures(const std::vector<ChosenPicture>& chosen) {
  const Announcement announcement(*this);
  ChosenPicturesOutcome done;
  // By row, ascending, the last choice for a row counting: the step trades
  // each row once.
  std::map<std::uint32_t, Game> games;
  for (const ChosenPicture& choice : chosen) {
    // A row that does not exist is passed over without an entry in `refused`; when no choice names
    // a real row, the outcome stays as it was initialised.
    if (!IsRow(choice.row)) continue;
    PictureFileIntake taken = TakeInPictureFile(*reader_, choice.path, choices_);
    Game game = library_.Games[static_cast<std::size_t>(choice.row)];
    if (!taken.Ok() || !StorePicture(taken.intake.picture, game)) {
      // The reason is empty when the file was read but its picture could not be stored.
      done.refused.push_back({choice.path, taken.Ok() ? std::string() : std::move(taken.reason)});
      continue;
    }
    games.insert_or_assign(static_cast<std::uint32_t>(choice.row), std::move(game));
  }
  if (games.empty()) {
    if (!done.refused.empty())
      done.outcome = Failed(Status::PictureUnreadable, done.refused.front().reason);
    return done;
  }
  UndoStep step = MakeStep(UndoStep::ReplaceAt, selection_);
  // `order` and `held` run in parallel: the game at held[i] belongs to row order[i], so both must
  // be filled in the same pass.
  for (auto& [row, game] : games) {
    step.order.push_back(row);
    step.held.push_back(std::move(game));
  }
  std::vector<ListChange> changes = ReplayStep(step, library_);
  done.outcome = Record(std::move(step), std::move(changes));
  return done;
}

// --- History ----------------------------------------------------------------

Outcome EditorDocument::StepThroughHistory(bool forward) {
  const Announcement announcement(*this);
  if (forward ? !CanRedo() : !CanUndo()) return {};
  std::vector<ListChange> changes = forward ? undo_.Redo(library_) : undo_.Undo(library_);
  // The step just carried out has changed sides: after Redo it is the next one to undo, after Undo
  // the next one to redo. It is therefore looked up only after the call above.
  const UndoStep& step = forward ? undo_.NextToUndo() : undo_.NextToRedo();
  // Set after the list has changed, because rows are checked against the present Count(): when a
  // deletion is undone, the old rows exist only from here on.
  SetSelection(forward ? step.currentAfter : step.currentBefore,
               forward ? step.selectedAfter : step.selectedBefore);
  TakeStoredEdit();
  // Asked of the history rather than set to true, so undoing back to the saved state makes the
  // list unmodified again.
  library_.Modified = !undo_.AtClean();
  return Changed(std::move(changes));
}

Outcome EditorDocument::Undo() { return Step(false); }

Outcome EditorDocument::Redo() { return Step(true); }

Outcome EditorDocument::Step(bool forward) {
  std::string left;
  // The files move before the list does, so a refusal leaves the list and the history position as
  // they were. `left` names files only when the step goes on without them.
  if (std::optional<Outcome> refused = MoveStepFiles(forward, left)) return *refused;
  Outcome stepped = StepThroughHistory(forward);
  if (stepped.Ok() && !left.empty()) {
    stepped.warnings.push_back(Warning::FilesLeft);
    stepped.reason = std::move(left);
  }
  return stepped;
}

}  // namespace tessellon::editor
