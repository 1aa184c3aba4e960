// SPDX-License-Identifier: GPL-3.0-or-later
// The document's files: New, Open, the earlier saves, Save and Save As with
// the checks on what another program did meanwhile, and the pictures the
// panel takes in from files and pixels.
#include <functional>
#include <span>
#include <utility>

#include "container/file_names.h"
#include "container/mdb_file.h"
#include "editor/announcement.h"
#include "editor/document_outcomes.h"
#include "editor/editor_document.h"
#include "picture/codec.h"

namespace tessellon::editor {

using internal::Done;
using internal::Failed;

// --- Files ------------------------------------------------------------------

Outcome EditorDocument::New() {
  hostStore_.reset();
  const Announcement announcement(*this);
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
  // The save may replace the file the history's pictures lie in.
  undo_.TakeInFilePictures();
  MdbWriteOutcome written = WriteMdbFile(library_, path, options);
  switch (written.kind) {
    case MdbWriteOutcome::Written: {
      // Nothing shown refers to the file the save replaced: the card can
      // be unmounted, and another program's save is noticed, never read.
      TakePicturesFromSavedFile(library_, written);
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

}  // namespace tessellon::editor
