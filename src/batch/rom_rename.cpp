// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/rom_rename.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "batch/folder_listing.h"
#include "batch/rom_games.h"
#include "container/file_names.h"

namespace tessellon {
namespace {

FileRenameOutcome Outcome(FileRenameOutcome::Kind kind, std::string reason = {}) {
  return {kind, std::move(reason)};
}

FileRenameOutcome FromErrno(int error, const std::string& from) {
  if (error == ENOENT) return Outcome(FileRenameOutcome::Missing, from + " is no longer there");
  return Outcome(FileRenameOutcome::Failed, std::strerror(error));
}

}  // namespace

// Some FAT drivers (fusefat among them) give each path an inode number of
// its own, so "sonic.bin" and "Sonic.bin" look like two files. When no entry
// is called exactly `to`, the file system found `to` by ignoring case, and
// it is `from` itself.
bool FolderRenamer::SameNameButCase(const std::string& from, const std::string& to) const {
  if (!EqualIgnoringCase(from, to)) return false;
  const int copy = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return false;
  DIR* folder = ::fdopendir(copy);
  if (folder == nullptr) {
    ::close(copy);
    return false;
  }
  bool exact = false;
  while (const dirent* entry = ::readdir(folder)) {
    if (to == entry->d_name) {
      exact = true;
      break;
    }
  }
  ::closedir(folder);
  return !exact;
}

FolderRenamer::FolderRenamer(const std::string& folder) {
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) error_ = std::strerror(errno);
}

FolderRenamer::~FolderRenamer() {
  if (fd_ >= 0) ::close(fd_);
}

bool FolderRenamer::Exists(const std::string& entry) const {
  struct stat info {};
  return ::fstatat(fd_, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

FileRenameOutcome FolderRenamer::Rename(const std::string& from, const std::string& to) const {
  if (fd_ < 0) return Outcome(FileRenameOutcome::Failed, error_);
  if (from == to) return Outcome(FileRenameOutcome::Done);
#ifdef RENAME_NOREPLACE
  if (::renameat2(fd_, from.c_str(), fd_, to.c_str(), RENAME_NOREPLACE) == 0) {
    return Outcome(FileRenameOutcome::Done);
  }
  const int error = errno;
#else
  // Without a rename that refuses to replace (the page's in-memory files),
  // the target is looked for first.
  const int error = ENOSYS;
#endif
  // EEXIST: `to` is taken, unless it is `from` itself under another case.
  // EINVAL: the file system (FUSE, some network ones) cannot refuse a
  // replacement itself, so it is looked for first.
  if (error != EEXIST && error != EINVAL && error != ENOSYS) return FromErrno(error, from);
  struct stat source {};
  if (::fstatat(fd_, from.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0) {
    return FromErrno(errno, from);
  }
  struct stat target {};
  if (::fstatat(fd_, to.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
    const bool sameFile = (target.st_dev == source.st_dev && target.st_ino == source.st_ino) ||
                          SameNameButCase(from, to);
    if (!sameFile) return Outcome(FileRenameOutcome::Exists, to + " already exists");
  } else if (errno != ENOENT) {
    return FromErrno(errno, to);
  }
  if (::renameat(fd_, from.c_str(), fd_, to.c_str()) != 0) return FromErrno(errno, from);
  return Outcome(FileRenameOutcome::Done);
}

std::string FindRomEntry(const std::string& folder, std::string_view fileName) {
  if (fileName.empty()) return {};
  for (std::string& entry : SelectRomEntries(ListFolder(folder), LetterCase::Any).roms) {
    if (WithoutExtension(entry) == fileName) return std::move(entry);
  }
  return {};
}

std::string EntryTakenIgnoringCase(const std::string& folder, std::string_view entry,
                                   std::string_view except) {
  for (const std::string& name : ListFolder(folder).names) {
    if (name != except && EqualIgnoringCase(name, entry)) return name;
  }
  return {};
}

std::string RenamedEntry(std::string_view entry, std::string_view name) {
  std::string renamed(name);
  renamed += FileExtension(entry);
  return renamed;
}

}  // namespace tessellon
