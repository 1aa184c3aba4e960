// SPDX-License-Identifier: GPL-3.0-or-later
// The imports that fill the document: pictures, games from ROMs, the ROM
// file list and games handed over whole, each one undo step within the
// room the file has left.
#include <algorithm>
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
using internal::MakeStep;

// --- Imports ----------------------------------------------------------------

std::uint32_t EditorDocument::RoomForGames() const {
  // The comparison guards the subtraction: with more games than the maximum, the unsigned result
  // would wrap to a huge room instead of 0.
  return Count() < kMaxGamesInFile ? kMaxGamesInFile - Count() : 0;
}

// Refused before the list changes: a game more could not be counted in the
// file, so the list could no longer be saved.
Outcome EditorDocument::ListIsFull() {
  return Failed(Status::ListFull,
                "A list can hold at most " + std::to_string(kMaxGamesInFile) + " games",
                CodedReason::Of(ReasonCode::ListFull));
}

// Adds the games behind the last row as one undo step and moves them out of the caller's vector.
// An empty vector records no step.
Outcome EditorDocument::AppendImported(std::vector<Game>& games) {
  // Copied before SetCurrent moves the selection, so the step holds the one from before the
  // import.
  const Selection before = selection_;
  Outcome outcome;
  if (!games.empty()) {
    // Start row and number of games are read before the move and the replay change them: with 10
    // games in the list and 3 new ones, the step starts at row 10 and spans 3.
    UndoStep step = MakeStep(UndoStep::RowsIn, before, static_cast<int>(Count()),
                             static_cast<int>(games.size()));
    step.held = std::move(games);
    // Replaying the step is what puts the games into the library; there is no separate insertion
    // here.
    std::vector<ListChange> changes = ReplayStep(step, library_);
    SetCurrent(0);
    return Record(std::move(step), std::move(changes));
  }
  // Also with nothing new, the list shows its first game, as after any import.
  SetCurrent(0);
  TakeStoredEdit();
  // Still the default outcome, whose status is NotRun, so Ok() is false when nothing was added.
  return outcome;
}

// The run fills a library of its own, so the document's list stays as it is until the run has
// returned.
Outcome EditorDocument::Import(const BatchOptions& options, const ImportRun& run) {
  GameLibrary made;
  BatchOptions withChoices = options;
  // The document's picture choices and remaining room replace whatever the caller put in these two
  // options.
  withChoices.pictures = choices_;
  withChoices.room = RoomForGames();
  BatchOutcome ran = run(made, withChoices);
  // Returns before anything is appended, so list, selection and history stay as they were.
  if (ran.kind == BatchOutcome::FolderUnreadable) {
    return Failed(Status::FolderUnreadable, std::move(ran.reason));
  }
  Outcome appended = AppendImported(made.Games);
  // The games made before the stop are already in the list and keep their undo step; only status
  // and reason are overwritten, while the row changes stay for the caller.
  if (ran.kind == BatchOutcome::Stopped) {
    appended.status = Status::ImportStopped;
    appended.reason = std::move(ran.reason);
  }
  return appended;
}

void EditorDocument::WarnOfPlaceholders(Outcome& outcome, bool placeholders) {
  // An import that was stopped or added nothing is not Ok, so it gets no such warning.
  if (placeholders && outcome.Ok()) outcome.warnings.push_back(Warning::PlaceholderName);
}

PictureImportOutcome EditorDocument::ImportPictures(const std::string& folder,
                                                    const ProgressCallback& progress,
                                                    const BatchOptions& options) {
  const Announcement announcement(*this);
  PictureImportOutcome imported;
  imported.outcome = Import(options, [&](GameLibrary& made, const BatchOptions& withChoices) {
    PictureImportResult ran =
        ImportPicturesFromFolder(made, folder, *reader_, progress, withChoices);
    // Moves only the details part out of the result; `ran.outcome` stays whole for the return
    // below. The details are filled even when Import then reports a failure.
    imported.details = static_cast<PictureImportDetails&&>(ran);
    return std::move(ran.outcome);
  });
  WarnOfPlaceholders(imported.outcome, !imported.details.placeholderNames.empty());
  return imported;
}

RomGamesOutcome EditorDocument::ImportGames(const std::string& romFolder,
                                            const std::optional<std::string>& pictureFolder,
                                            const ProgressCallback& progress,
                                            const BatchOptions& options) {
  const Announcement announcement(*this);
  RomGamesOutcome imported;
  // Read before the import, while the count still equals the row the first new game will take.
  imported.firstRow = Count();
  imported.outcome = Import(options, [&](GameLibrary& made, const BatchOptions& withChoices) {
    RomGamesResult ran =
        ImportGamesFromRoms(made, romFolder, pictureFolder, *reader_, {}, progress, withChoices);
    // Two folders may be read: details.failedFolder names the one that failed.
    imported.details = static_cast<RomGamesDetails&&>(ran);
    return std::move(ran.outcome);
  });
  WarnOfPlaceholders(imported.outcome, GaveAnyPlaceholderName(imported.details));
  return imported;
}

RomImportOutcome EditorDocument::ImportRoms(const std::string& folder) {
  const Announcement announcement(*this);
  RomImportOutcome imported;
  imported.outcome = Import({}, [&](GameLibrary& made, const BatchOptions& withChoices) {
    // Of the options only the room is passed on.
    RomImportResult ran = ImportRomList(made, folder, withChoices.room);
    imported.details = static_cast<RomImportDetails&&>(ran);
    return std::move(ran.outcome);
  });
  WarnOfPlaceholders(imported.outcome, !imported.details.placeholderNames.empty());
  return imported;
}
Outcome EditorDocument::AppendGames(std::vector<Game> games) {
  const Announcement announcement(*this);
  // Worked out before appending, which uses up the room it is compared with.
  const bool overfull = games.size() > RoomForGames();
  // The games at the front are kept: with room for 2, a vector of 5 loses its last 3.
  if (overfull) games.resize(RoomForGames());
  Outcome appended = AppendImported(games);
  // Added whatever the status: with no room left the outcome is NotRun, and this warning tells
  // why.
  if (overfull) appended.warnings.push_back(Warning::ListFull);
  return appended;
}

}  // namespace tessellon::editor
