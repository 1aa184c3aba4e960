// SPDX-License-Identifier: GPL-3.0-or-later
// What an editor command tells its caller: what happened, the system's
// reason where it gave one, warnings, and which rows of the game list changed.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "container/reason_code.h"

namespace tessellon::editor {

// One change to the game list, in the terms a list view needs. Rows are
// counted in the list as it stands after the change, except Removed, whose
// rows are those the list had before.
struct ListChange {
  enum Kind {
    Reset,     // anything may have changed: show the list anew
    Inserted,  // rows first..last are new
    Removed,   // rows first..last are gone
    Changed,   // rows first..last hold other games' data
    Moved,     // the row at `first` now stands at `to`; the rows between close up
  };
  Kind kind = Reset;
  int first = 0;
  int last = 0;
  int to = 0;

  bool operator==(const ListChange&) const = default;
};

enum class Status {
  Done,
  NotRun,  // the command's condition did not hold (no selected game, an empty list, ...)
  // Add, Insert: the list holds as many games as its file can count; nothing added
  ListFull,
  // Open
  InvalidFile,  // not an MDB.DAT
  ReadError,    // the file could not be read
  // Save
  NeedsPath,      // the list has no file yet: the caller asks for one and saves as
  WriteFailure,   // the file was created but writing it failed
  CreateFailure,  // the file could not be created; `reason` says why
  TooManyGames,   // more games than the file can count; `reason` says so
  ChangedOnDisk,  // another program changed the file since it was opened or saved; nothing written
  // Pictures
  PictureUnreadable,  // not a picture that can be read; `reason` says why
  PictureTooSmall,    // below 120 x 112
  // Imports
  FolderUnreadable,  // the folder could not be listed; `reason` says why
  ImportStopped,     // an error ended the import part-way; the games made before it were added
  // Card files
  FileRefused,  // a file could not be renamed (or renamed back); `reason` says why
};

enum class Warning {
  PictureCut,  // a larger picture was cut to its top-left 120 x 112 pixels
  // A rename with the ROM folder found no ROM file of the game: only the game changed.
  RomNotFound,
  // A proposed name had nothing the console can show: a placeholder was used.
  PlaceholderName,
  // The save was made, but the list it replaced could not be kept in the
  // history; `reason` says why.
  HistoryNotKept,
  // The list filled up: games beyond the most its file can count were left out.
  ListFull,
};

struct Outcome {
  Status status = Status::NotRun;
  std::string reason;
  // `reason` as a code, for a front end to say in its language; None where
  // only the English sentence says why.
  CodedReason coded;
  std::vector<Warning> warnings;
  std::vector<ListChange> changes;
  // ROM files on the card the command renamed along with their games.
  int filesRenamed = 0;

  bool Ok() const { return status == Status::Done; }
  bool Has(Warning warning) const {
    return std::find(warnings.begin(), warnings.end(), warning) != warnings.end();
  }
};

}  // namespace tessellon::editor
