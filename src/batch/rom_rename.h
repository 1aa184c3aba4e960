// SPDX-License-Identifier: GPL-3.0-or-later
// Renaming files inside one folder of a card without ever replacing one.
#pragma once

#include <string>
#include <string_view>

namespace tessellon {

struct FileRenameOutcome {
  enum Kind {
    Done,
    Exists,   // another file already has the new name: nothing changed
    Missing,  // the file is no longer there (moved or renamed meanwhile)
    Failed,   // the system refused (read-only card, ...): `reason` says why
  };
  Kind kind = Failed;
  std::string reason;
  bool Ok() const { return kind == Done; }
};

// The folder stays open while the object lives, so that thousands of
// renames do not look the folder up again each time.
class FolderRenamer {
 public:
  explicit FolderRenamer(const std::string& folder);
  ~FolderRenamer();
  FolderRenamer(const FolderRenamer&) = delete;
  FolderRenamer& operator=(const FolderRenamer&) = delete;

  bool Ok() const { return fd_ >= 0; }
  const std::string& Error() const { return error_; }

  // Renames entry `from` to `to`. An existing `to` is never replaced; on a
  // file system without letter case (FAT) a change of case alone is allowed,
  // as both names are the one file.
  FileRenameOutcome Rename(const std::string& from, const std::string& to) const;
  bool Exists(const std::string& entry) const;

 private:
  bool SameNameButCase(const std::string& from, const std::string& to) const;

  int fd_ = -1;
  std::string error_;
};

// The ROM file a game named `fileName` starts: the entry named `fileName`
// with ".bin" or ".gen" in any case. The first of them in listing order, or
// empty when there is none.
std::string FindRomEntry(const std::string& folder, std::string_view fileName);

// Another entry of `folder` than `except` that is `entry` when letter case is
// left aside, as FAT leaves it; empty when there is none.
std::string EntryTakenIgnoringCase(const std::string& folder, std::string_view entry,
                                   std::string_view except);

// `entry` with its name before the extension replaced by `name`; the
// extension keeps its letter case.
std::string RenamedEntry(std::string_view entry, std::string_view name);

}  // namespace tessellon
