// SPDX-License-Identifier: GPL-3.0-or-later
// The record a command leaves beside a list while the card's ROM files and
// the list disagree: every file it renames, and what the list needs so that
// its games find them again. Written and synced before the first rename,
// removed once the list is saved; one that is found afterwards means the
// command stopped part-way, and it is enough to finish the command or to
// take it back, whatever moment it stopped at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "container/game.h"
#include "container/safe_write.h"
#include "picture/picture_intake.h"
#include "picture/picture_reader.h"

namespace tessellon {

struct CardJournalOp {
  enum Kind {
    MoveFile,    // `folder`/`from` becomes `folder`/`to`
    RenameGame,  // the first game named `from` (8-bit) is named `to`, when `rom` is there
    AppendGame,  // a game named `to` is appended, with the picture file `picture` (a path) when
                 // set, when `rom` is there
    RemoveGame,  // the last game named `from` goes
  };
  Kind kind = MoveFile;
  std::string folder;   // the ROM folder
  std::string from;     // an entry (MoveFile) or a stored name
  std::string to;       // an entry (MoveFile) or a stored name
  std::string rom;      // the entry of `folder` a game change needs; empty: none needed
  std::string picture;  // AppendGame: the picture file's path; empty for a blank picture

  bool operator==(const CardJournalOp&) const = default;
};

struct CardJournal {
  // The list as it was on disk when the journal began: a digest of its
  // header and entries (0 for no file), which any save of the list changes.
  std::uint64_t listDigest = 0;
  // How the pictures of added games are made.
  PictureChoices choices;
  std::vector<CardJournalOp> ops;

  bool operator==(const CardJournal&) const = default;
  bool ChangesList() const;
};

// Where the journal of the list at `listPath` lives: beside it.
std::string CardJournalPath(const std::string& listPath);

std::string SerializeCardJournal(const CardJournal& journal);

struct CardJournalRead {
  enum Kind {
    None,        // no journal: nothing was left part-way
    Read,        // `journal` holds it
    Damaged,     // a file is there but is no whole journal; `reason` says why
    Unreadable,  // it could not be read; `reason` is the system's
  };
  Kind kind = None;
  std::string reason;
  CardJournal journal;
};
// Reads a journal's text. Every field is checked before it is kept; the
// text must end with the closing line, so a cut journal is Damaged.
CardJournalRead ParseCardJournal(std::string_view text);
CardJournalRead ReadCardJournal(const std::string& listPath);

// Writes the journal of the list at `listPath` and syncs it and its folder.
SafeWriteResult WriteCardJournal(const std::string& listPath, const CardJournal& journal);
// Removes it and syncs the folder; empty on success (or when there was
// none), else the system's reason.
std::string RemoveCardJournal(const std::string& listPath);

// The digest CardJournal::listDigest keeps; 0 when there is no such file,
// nothing when it cannot be read.
std::optional<std::uint64_t> ListDigest(const std::string& listPath);

// What became of one file of a journal when it was settled.
struct SettledFile {
  std::string folder;
  std::string entry;   // where the file should be now
  std::string reason;  // empty when it is there
};

// Moves the journal's files forward (finish: each ends at `to`) or back in
// the opposite order (roll back: each ends at `from`). A file already where
// it should be counts as done; one whose other name is taken, or that is at
// neither name, is left and reported.
std::vector<SettledFile> SettleCardFiles(const std::vector<CardJournalOp>& ops, bool forward);

// Carries the journal's game changes out on `library`, in order, making the
// pictures of added games with `reader`; a game change whose ROM file is
// missing is passed over (its rename did not happen). Modified is not
// touched. True when the library changed.
bool ReplayCardGames(const CardJournal& journal, GameLibrary& library, const PictureReader& reader);

}  // namespace tessellon
