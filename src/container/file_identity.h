// SPDX-License-Identifier: GPL-3.0-or-later
// Telling whether a file is still the one the program read or wrote, and
// keeping other programs of ours from changing a list while one changes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tessellon {

// What changes when any program replaces or rewrites a file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  // The change time moves on every write and, unlike the modification time,
  // no program can set it back.
  std::int64_t changedSeconds = 0;
  std::int64_t changedNanoseconds = 0;
  // False where a write in place may leave both times as they were (FAT and
  // exFAT, whose times are coarse, and anything mounted through FUSE): there
  // only the bytes themselves tell whether a file was changed.
  bool timesTrusted = true;

  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path (links followed); nothing when there is no
// such file or it cannot be looked at.
std::optional<FileIdentity> IdentifyFile(const std::string& path);
// The identity of an open file.
std::optional<FileIdentity> IdentifyDescriptor(int fd);

// Whether the times of the file system that holds the open file `fd` move
// with every write (see FileIdentity::timesTrusted).
bool TimesTrusted(int fd);

// A 64-bit hash of every byte of the regular file at path, read through a
// small buffer; nothing when it cannot be read. For file systems whose times
// cannot be trusted, where it is the only sign of a change in place.
std::optional<std::uint64_t> FileFingerprint(const std::string& path);

// An advisory lock (flock) on an existing file for a read-modify-write:
// every program that takes it on the same file waits for the one holding
// it. A save replaces the file with a new one, so after the wait the lock is
// taken again on whatever file the path names then. A missing file needs no
// lock (Ok, holding nothing); a file that cannot be opened is not Ok.
class FileLock {
 public:
  // `waiting` is called once when another program holds the lock.
  explicit FileLock(const std::string& path, void (*waiting)(const std::string& path) = nullptr);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Ok() const { return reason_.empty(); }
  const std::string& Reason() const { return reason_; }
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string reason_;
};

}  // namespace tessellon
