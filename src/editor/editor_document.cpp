// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/editor_document.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "container/codepage.h"
#include "container/file_names.h"
#include "container/list_ops.h"
#include "container/mdb_file.h"
#include "container/names.h"
#include "editor/announcement.h"
#include "picture/codec.h"

namespace tessellon::editor {
namespace {

// A name with nothing left that the console can show would leave the entry
// as bare as the end-of-list entry: such a game is named NewGame instead.
std::string Storable(const std::string& stored) {
  return stored.empty() ? std::string(kDefaultGameName) : stored;
}

Outcome WithPlaceholderWarning(Outcome outcome, const std::string& stored) {
  if (stored.empty() && outcome.Ok()) outcome.warnings.push_back(Warning::PlaceholderName);
  return outcome;
}

Outcome Done(std::vector<ListChange> changes = {}) {
  Outcome outcome;
  outcome.status = Status::Done;
  outcome.changes = std::move(changes);
  return outcome;
}

// Stores `picture` into the game's block with the palette built from its
// pixels, as Apply and set-picture both do: the same picture gives the same
// bytes whichever front end stored it. False for anything but a whole frame.
bool StorePicture(const Bitmap& picture, Game& game) {
  const std::optional<PaletteTable> palette = BuildPalette(picture);
  return palette && EncodePicture(picture, *palette, game.NewPicture()).Ok();
}

Outcome Failed(Status status, std::string reason = {}, CodedReason coded = {}) {
  Outcome outcome;
  outcome.status = status;
  outcome.reason = std::move(reason);
  outcome.coded = coded;
  return outcome;
}

// A step of `kind` whose command starts from the selection `before`; undo
// brings that selection back.
UndoStep MakeStep(UndoStep::Kind kind, const Selection& before, int first = 0, int count = 0) {
  UndoStep step;
  step.kind = kind;
  step.currentBefore = before.current;
  if (before.rows.size() > 1) step.selectedBefore = before.rows;
  step.first = first;
  step.count = count;
  return step;
}

// What the panel shows for no game: no name, a white frame.
Bitmap BlankPicture() { return Bitmap(kPictureWidth, kPictureHeight, MakeColor(255, 255, 255)); }

bool IsIdentity(const std::vector<std::uint32_t>& order) {
  for (std::uint32_t i = 0; i < order.size(); ++i) {
    if (order[i] != i) return false;
  }
  return true;
}

}  // namespace

void EditorDocument::Announce(const Announced& before) {
  std::vector<ListChange> changes = std::move(unannounced_);
  unannounced_.clear();
  if (listener_ == nullptr) {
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

void EditorDocument::SetCurrent(int row) {
  if (!IsRow(row)) row = -1;
  selection_.current = row;
  selection_.rows.clear();
  if (row >= 0) selection_.rows.push_back(row);
}

void EditorDocument::UsePictureReader(std::shared_ptr<const PictureReader> reader) {
  reader_ = reader ? std::move(reader) : std::make_shared<NoPictureReader>();
}

void EditorDocument::Select(int row) {
  const Announcement announcement(*this);
  const int before = selection_.current;
  SetCurrent(row);
  if (selection_.current != before) TakeStoredEdit();
}

void EditorDocument::SelectRows(int current, std::vector<int> rows) {
  const Announcement announcement(*this);
  const int before = selection_.current;
  SetSelection(current, std::move(rows));
  if (selection_.current != before) TakeStoredEdit();
}

void EditorDocument::SetSelection(int current, std::vector<int> rows) {
  std::erase_if(rows, [this](int row) { return !IsRow(row); });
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
  if (!IsRow(edit.row)) return false;
  return edit.name != Name(edit.row) || edit.picture != TakePicture(edit.row);
}

void EditorDocument::SetPending(PendingEdit edit) {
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
  PendingEdit edit;
  edit.row = selection_.current;
  edit.name = Name(edit.row);
  edit.pictureRead = ReadPicture(edit.row, edit.picture).status;
  SetPending(std::move(edit));
}

void EditorDocument::DiscardPendingEdit() {
  const Announcement announcement(*this);
  TakeStoredEdit();
}

void EditorDocument::EditName(std::string name) {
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
  edit.source = std::monostate{};
  SetPending(std::move(edit));
}

PictureOutcome EditorDocument::LoadPendingPicture(const std::string& path) {
  const Announcement announcement(*this);
  if (!HasCurrent()) return {};
  PictureOutcome taken = LoadPicture(path);
  if (!taken.outcome.Ok()) return taken;
  PendingEdit edit = pending_;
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
  edit.source = std::move(pixels);
  SetPending(std::move(edit));
  return taken;
}

PictureOutcome EditorDocument::SetChoices(const PictureChoices& choices) {
  const Announcement announcement(*this);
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
    edit.picture = taken.intake.picture;
    SetPending(std::move(edit));
  }
  return taken;
}

Outcome EditorDocument::ApplyPending(const std::string& romFolder) {
  const Announcement announcement(*this);
  if (!HasCurrent()) return {};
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
  picture = Bitmap();
  if (!IsRow(row)) return {};
  PictureBlock block;
  const BlockRead read = library_.Games[static_cast<std::size_t>(row)].ReadPicture(block);
  if (!read.Ok()) {
    BlankPictureBlock(block);
    DecodePicture(block, picture);
    return Failed(read.kind == BlockRead::Changed ? Status::ChangedOnDisk : Status::ReadError,
                  read.reason, read.coded);
  }
  DecodePicture(block, picture);
  return Done();
}

// --- Files ------------------------------------------------------------------

Outcome EditorDocument::New() {
  const Announcement announcement(*this);
  hostStore_.reset();
  ClearLibrary(library_);
  library_.FilePath.clear();
  RememberDisk({}, std::nullopt);
  journal_.reset();
  stopped_ = {};
  SetCurrent(-1);
  undo_.Clear(!library_.Modified);
  TakeStoredEdit();
  return Changed({{ListChange::Reset}});
}

Outcome EditorDocument::Open(const std::string& path) {
  hostStore_.reset();
  const Announcement announcement(*this);
  library_.FilePath = path;
  return Opened(ReadMdbFile(path, library_, readOptions_));
}

Outcome EditorDocument::Open(const std::string& path, std::span<const std::uint8_t> bytes) {
  hostStore_.reset();
  const Announcement announcement(*this);
  library_.FilePath = path;
  return Opened(ParseMdb(bytes, library_));
}

Outcome EditorDocument::OpenFromHost(const std::string& path, std::span<const std::uint8_t> start,
                                     std::uint64_t fileSize, ListFileReader reader) {
  const Announcement announcement(*this);
  library_.FilePath = path;
  hostStore_.reset();
  MdbListStart begun = ReadMdbStart(start, fileSize, library_.Games);
  if (begun.outcome.Ok()) {
    hostStore_ = std::make_shared<ReaderStore>(std::move(reader), begun.firstPicture, begun.count);
    for (std::uint32_t i = 0; i < begun.count; ++i) {
      library_.Games[i].SetStoredPicture(hostStore_, i);
    }
  }
  return Opened(std::move(begun.outcome));
}

Outcome EditorDocument::FinishHostOpen(std::vector<StoredBlockFacts> facts, std::size_t bad) {
  if (!HostCheckPending()) return {};
  MdbReadOutcome checked = PictureBlocksOutcome(bad, hostStore_->Count());
  if (checked.Ok() && facts.size() == hostStore_->Count()) {
    hostStore_->SetFacts(std::move(facts));
    return Done();
  }
  const Announcement announcement(*this);
  hostStore_.reset();
  library_.Games.clear();
  library_.Games.shrink_to_fit();
  if (checked.Ok())
    checked = {MdbReadError, "The check of the picture blocks is incomplete", {}, {}};
  return Opened(std::move(checked));
}

void EditorDocument::KeepHostBlocks(std::uint32_t first, std::span<const std::uint8_t> stored) {
  if (HostCheckPending()) hostStore_->Keep(first, stored);
}

Outcome EditorDocument::FailHostOpen(const std::string& reason) {
  if (!HostCheckPending()) return {};
  const Announcement announcement(*this);
  hostStore_.reset();
  library_.Games.clear();
  library_.Games.shrink_to_fit();
  return Opened({MdbReadError, reason, {}, {}});
}

Outcome EditorDocument::OpenEarlierSave(const std::string& copy, const std::string& listPath) {
  hostStore_.reset();
  const Announcement announcement(*this);
  library_.FilePath = copy;
  MdbReadOptions wholly;
  wholly.heldPictureBytes = ~std::uint64_t{0};
  Outcome outcome = Opened(ReadMdbFile(copy, library_, wholly));
  if (!outcome.Ok()) return outcome;
  library_.FilePath = listPath;
  library_.Modified = true;
  // No step of the history brings back the list as it is on disk.
  undo_.Clear(false);
  // The history's own copy is never saved over: what Save replaces is the
  // list as it is now.
  RememberDisk(listPath, std::nullopt);
  return outcome;
}

Outcome EditorDocument::Opened(MdbReadOutcome opened) {
  const MdbReadResult read = opened.result;
  // The user has let go of the changes before: what is open now is the file.
  library_.Modified = false;
  undo_.Clear(true);
  journal_.reset();
  stopped_ = {};
  // A list read from the host's bytes has no folder of its own to look in.
  if (read == MdbReadOk && opened.identity) stopped_ = ReadCardJournal(library_.FilePath);
  SetCurrent(read == MdbReadOk ? 0 : -1);
  TakeStoredEdit();
  Outcome outcome = Changed({{ListChange::Reset}});
  if (read == MdbReadOk) {
    RememberDisk(library_.FilePath, opened.identity);
    return outcome;
  }
  RememberDisk({}, std::nullopt);
  library_.FilePath.clear();
  outcome.status = read == MdbReadInvalid ? Status::InvalidFile : Status::ReadError;
  outcome.reason = std::move(opened.reason);
  outcome.coded = opened.coded;
  return outcome;
}

void EditorDocument::RememberDisk(const std::string& path, std::optional<FileIdentity> identity) {
  diskIdentity_ = path.empty() ? std::nullopt : identity ? identity : IdentifyFile(path);
  diskFingerprint_.reset();
  if (diskIdentity_ && !diskIdentity_->timesTrusted) diskFingerprint_ = FileFingerprint(path);
}

bool EditorDocument::DiskChanged() const {
  if (!diskIdentity_) return false;
  // A file that is gone has nothing to lose; one that differs has.
  const std::optional<FileIdentity> now = IdentifyFile(library_.FilePath);
  if (!now) return false;
  if (*now != *diskIdentity_) return true;
  return diskFingerprint_ && FileFingerprint(library_.FilePath) != diskFingerprint_;
}

Outcome EditorDocument::Save(bool replaceChangedFile) {
  if (library_.FilePath.empty()) return Failed(Status::NeedsPath);
  if (!replaceChangedFile && DiskChanged()) {
    return Failed(Status::ChangedOnDisk, "Another program changed " + library_.FilePath +
                                             " after it was opened or last saved here");
  }
  return SaveAs(library_.FilePath, replaceChangedFile);
}

Outcome EditorDocument::SaveAs(const std::string& path, bool takeChangedPictures) {
  const Announcement announcement(*this);
  MdbSaveOptions options = saveOptions_;
  options.takeChangedPictures = takeChangedPictures;
  MdbWriteOutcome written = WriteMdbFile(library_, path, options);
  switch (written.kind) {
    case MdbWriteOutcome::Written: {
      library_.FilePath = path;
      library_.Modified = false;
      undo_.MarkClean();
      RememberDisk(path, std::nullopt);
      // The saved list and the card agree again.
      DropJournal();
      Outcome done = Done();
      if (!written.historyNotKept.empty()) {
        done.warnings.push_back(Warning::HistoryNotKept);
        done.reason = std::move(written.historyNotKept);
      }
      return done;
    }
    case MdbWriteOutcome::WriteFailure:
      // The list now belongs to the new name, though it is not there yet.
      library_.FilePath = path;
      RememberDisk({}, std::nullopt);
      return Failed(Status::WriteFailure, std::move(written.reason), written.coded);
    case MdbWriteOutcome::CreateFailure:
      return Failed(Status::CreateFailure, std::move(written.reason), written.coded);
    case MdbWriteOutcome::TooManyGames:
      return Failed(Status::TooManyGames, std::move(written.reason), written.coded);
    case MdbWriteOutcome::SourceChanged:
      return Failed(Status::ChangedOnDisk, std::move(written.reason));
  }
  return Failed(Status::WriteFailure);
}

Outcome EditorDocument::StoredForm(
    const std::function<bool(std::span<const std::uint8_t>)>& sink) const {
  if (std::optional<std::string> refusal = StoreRefusal(Count())) {
    return Failed(Status::TooManyGames, std::move(*refusal),
                  CodedReason::Of(ReasonCode::TooManyGames, static_cast<std::uint64_t>(Count())));
  }
  return SerializeMdb(library_, sink) ? Done() : Failed(Status::WriteFailure);
}

Outcome EditorDocument::StoredForm(
    const std::function<bool(std::span<const std::uint8_t>)>& sink,
    const std::function<bool(std::uint64_t, std::uint64_t)>& range) const {
  if (!hostStore_) return StoredForm(sink);
  if (std::optional<std::string> refusal = StoreRefusal(Count())) {
    return Failed(Status::TooManyGames, std::move(*refusal),
                  CodedReason::Of(ReasonCode::TooManyGames, static_cast<std::uint64_t>(Count())));
  }
  BlockRead failure;
  if (SerializeMdbWithRanges(library_, sink, *hostStore_, range, failure)) return Done();
  return Failed(Status::WriteFailure, failure.reason, failure.coded);
}

Outcome EditorDocument::KeepPicturesOutsideList() {
  if (!hostStore_ || hostStore_->Held()) return Done();
  std::vector<bool> inList(hostStore_->Count(), false);
  for (const Game& game : library_.Games) {
    if (game.Store() == hostStore_.get()) inList[game.StoreIndex()] = true;
  }
  Outcome outcome = Done();
  undo_.ForEachHeldGame([&](Game& game) {
    if (!outcome.Ok() || game.Store() != hostStore_.get() || inList[game.StoreIndex()]) return;
    PictureBlock block;
    const BlockRead read = game.ReadPicture(block);
    if (!read.Ok()) {
      outcome = Failed(Status::ReadError, read.reason, read.coded);
      return;
    }
    const PictureBytes own = game.NewPicture();
    std::copy(block.begin(), block.end(), own.begin());
  });
  return outcome;
}

void EditorDocument::SavedByHostInto(const std::string& path, ListFileReader reader) {
  // Pictures held in memory need no file, the new one or the old.
  if (hostStore_ && !hostStore_->Held()) {
    std::vector<std::int64_t> newIndexOf;
    std::shared_ptr<ReaderStore> written =
        MoveIntoWrittenFile(library_.Games, *hostStore_, std::move(reader), newIndexOf);
    undo_.ForEachHeldGame([&](Game& game) {
      if (game.Store() != hostStore_.get()) return;
      const std::int64_t at = newIndexOf[game.StoreIndex()];
      if (at >= 0) game.SetStoredPicture(written, static_cast<std::uint32_t>(at));
    });
    hostStore_ = std::move(written);
  }
  SavedByHost(path);
}

void EditorDocument::SavedByHost(const std::string& path) {
  const Announcement announcement(*this);
  library_.FilePath = path;
  library_.Modified = false;
  undo_.MarkClean();
  // The host's file is not one this document can look at again.
  RememberDisk({}, std::nullopt);
}

// --- The list ---------------------------------------------------------------

Outcome EditorDocument::Record(UndoStep step, std::vector<ListChange> changes, PanelAfter panel) {
  step.currentAfter = selection_.current;
  if (SeveralSelected()) step.selectedAfter = selection_.rows;
  undo_.Push(std::move(step));
  library_.Modified = true;
  if (panel == PanelAfter::Stored) {
    TakeStoredEdit();
  } else if (pending_.row != selection_.current) {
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
  const int target = to > static_cast<std::uint32_t>(last) ? last : static_cast<int>(to);
  UndoStep step = MakeStep(UndoStep::Move, selection_, from);
  step.to = target;
  std::vector<ListChange> changes = ReplayStep(step, library_);
  SetCurrent(target);
  // Also a move to where the game stands counts as a change, as the user asked for it.
  return Record(std::move(step), std::move(changes), PanelAfter::Kept);
}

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
  if (IsIdentity(order)) return {};
  UndoStep step = MakeStep(UndoStep::Reorder, selection_);
  std::vector<int> place(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) place[order[i]] = static_cast<int>(i);
  std::vector<int> rows;
  for (const int row : selection_.rows) rows.push_back(place[static_cast<std::size_t>(row)]);
  const int current = HasCurrent() ? place[static_cast<std::size_t>(selection_.current)] : -1;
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
  for (int i = up ? 1 : count - 2; up ? i < count : i >= 0; i -= step) {
    const auto here = static_cast<std::size_t>(i);
    const auto next = static_cast<std::size_t>(i + step);
    if (selected[here] && !selected[next]) {
      std::swap(order[here], order[next]);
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
  target = std::min(target, Count());
  std::vector<std::uint32_t> order;
  order.reserve(Count());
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
  if (IsIdentity(step.order)) return {};
  SetCurrent(-1);
  std::vector<ListChange> changes = ReplayStep(step, library_);
  return Record(std::move(step), std::move(changes), PanelAfter::Kept);
}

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

// --- Pictures for the panel -------------------------------------------------

namespace {

PictureOutcome TakenIn(PictureFileIntake taken) {
  PictureOutcome outcome;
  // Also when too small: the intake tells the picture's size.
  outcome.intake = std::move(taken.intake);
  if (!taken.Ok()) {
    outcome.outcome = Failed(taken.kind == PictureFileIntake::TooSmall ? Status::PictureTooSmall
                                                                       : Status::PictureUnreadable,
                             std::move(taken.reason), taken.coded);
    return outcome;
  }
  outcome.outcome = Done();
  if (outcome.intake.cut) outcome.outcome.warnings.push_back(Warning::PictureCut);
  return outcome;
}

}  // namespace

PictureOutcome EditorDocument::LoadPicture(const std::string& path) const {
  return TakenIn(TakeInPictureFile(*reader_, path, choices_));
}

PictureOutcome EditorDocument::TakeIn(const Bitmap& picture, int sourceWidth,
                                      int sourceHeight) const {
  return TakenIn(TakeInPixels(picture, choices_, sourceWidth, sourceHeight));
}

bool IsListFileName(std::string_view path) {
  static constexpr std::string_view kListExtension[] = {".dat"};
  return HasExtension(path, kListExtension, LetterCase::Any);
}

std::string WithDefaultExtension(std::string path, std::string_view extension) {
  // A name that ends in "." has no extension either.
  if (FileExtension(path).size() <= 1) {
    path += '.';
    path += extension;
  }
  return path;
}

// --- Imports ----------------------------------------------------------------

std::uint32_t EditorDocument::RoomForGames() const {
  return Count() < kMaxGamesInFile ? kMaxGamesInFile - Count() : 0;
}

// Refused before the list changes: a game more could not be counted in the
// file, so the list could no longer be saved.
Outcome EditorDocument::ListIsFull() {
  return Failed(Status::ListFull,
                "A list can hold at most " + std::to_string(kMaxGamesInFile) + " games",
                CodedReason::Of(ReasonCode::ListFull));
}

Outcome EditorDocument::AppendImported(std::vector<Game>& games) {
  const Selection before = selection_;
  Outcome outcome;
  if (!games.empty()) {
    UndoStep step = MakeStep(UndoStep::RowsIn, before, static_cast<int>(Count()),
                             static_cast<int>(games.size()));
    step.held = std::move(games);
    std::vector<ListChange> changes = ReplayStep(step, library_);
    SetCurrent(0);
    return Record(std::move(step), std::move(changes));
  }
  // Also with nothing new, the list shows its first game, as after any import.
  SetCurrent(0);
  TakeStoredEdit();
  return outcome;
}

Outcome EditorDocument::Import(const BatchOptions& options, const ImportRun& run) {
  GameLibrary made;
  BatchOptions withChoices = options;
  withChoices.pictures = choices_;
  withChoices.room = RoomForGames();
  BatchOutcome ran = run(made, withChoices);
  if (ran.kind == BatchOutcome::FolderUnreadable) {
    return Failed(Status::FolderUnreadable, std::move(ran.reason));
  }
  Outcome appended = AppendImported(made.Games);
  if (ran.kind == BatchOutcome::Stopped) {
    appended.status = Status::ImportStopped;
    appended.reason = std::move(ran.reason);
  }
  return appended;
}

void EditorDocument::WarnOfPlaceholders(Outcome& outcome, bool placeholders) {
  if (placeholders && outcome.Ok()) outcome.warnings.push_back(Warning::PlaceholderName);
}

PictureImportOutcome EditorDocument::ImportPictures(const std::string& folder,
                                                    const ProgressCallback& progress,
                                                    const BatchOptions& options) {
  const Announcement announcement(*this);
  PictureImportOutcome imported;
  imported.outcome = Import(options, [&](GameLibrary& made, const BatchOptions& withChoices) {
    imported.result = ImportPicturesFromFolder(made, folder, *reader_, progress, withChoices);
    return imported.result.outcome;
  });
  WarnOfPlaceholders(imported.outcome, !imported.result.placeholderNames.empty());
  return imported;
}

RomGamesOutcome EditorDocument::ImportGames(const std::string& romFolder,
                                            const std::optional<std::string>& pictureFolder,
                                            const ProgressCallback& progress,
                                            const BatchOptions& options) {
  const Announcement announcement(*this);
  RomGamesOutcome imported;
  imported.outcome = Import(options, [&](GameLibrary& made, const BatchOptions& withChoices) {
    imported.result =
        ImportGamesFromRoms(made, romFolder, pictureFolder, *reader_, {}, progress, withChoices);
    BatchOutcome ran = imported.result.outcome;
    if (ran.kind == BatchOutcome::FolderUnreadable) {
      ran.reason = imported.result.failedFolder + ": " + ran.reason;
    }
    return ran;
  });
  WarnOfPlaceholders(imported.outcome,
                     std::any_of(imported.result.renamed.begin(), imported.result.renamed.end(),
                                 [](const RenamedRom& rom) {
                                   return rom.name.change == RomGameName::NothingLeft;
                                 }));
  return imported;
}

RomImportOutcome EditorDocument::ImportRoms(const std::string& folder) {
  const Announcement announcement(*this);
  RomImportOutcome imported;
  imported.outcome = Import({}, [&](GameLibrary& made, const BatchOptions& withChoices) {
    imported.result = ImportRomList(made, folder, withChoices.room);
    return imported.result.outcome;
  });
  WarnOfPlaceholders(imported.outcome, !imported.result.placeholderNames.empty());
  return imported;
}
Outcome EditorDocument::AppendGames(std::vector<Game> games) {
  const Announcement announcement(*this);
  const bool overfull = games.size() > RoomForGames();
  if (overfull) games.resize(RoomForGames());
  Outcome appended = AppendImported(games);
  if (overfull) appended.warnings.push_back(Warning::ListFull);
  return appended;
}

// --- History ----------------------------------------------------------------

Outcome EditorDocument::StepThroughHistory(bool forward) {
  const Announcement announcement(*this);
  if (forward ? !CanRedo() : !CanUndo()) return {};
  std::vector<ListChange> changes = forward ? undo_.Redo(library_) : undo_.Undo(library_);
  const UndoStep& step = forward ? undo_.NextToUndo() : undo_.NextToRedo();
  SetSelection(forward ? step.currentAfter : step.currentBefore,
               forward ? step.selectedAfter : step.selectedBefore);
  TakeStoredEdit();
  library_.Modified = !undo_.AtClean();
  return Changed(std::move(changes));
}

Outcome EditorDocument::Undo() { return Step(false); }

Outcome EditorDocument::Redo() { return Step(true); }

Outcome EditorDocument::Step(bool forward) {
  std::string left;
  if (std::optional<Outcome> refused = MoveStepFiles(forward, left)) return *refused;
  Outcome stepped = StepThroughHistory(forward);
  if (stepped.Ok() && !left.empty()) {
    stepped.warnings.push_back(Warning::FilesLeft);
    stepped.reason = std::move(left);
  }
  return stepped;
}

}  // namespace tessellon::editor
