// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/file_identity.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessellon {
namespace {

FileIdentity FromStat(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::uint64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
          static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

// Another program may replace the file a few times in a row; after this
// many turns the lock on the last file seen is kept.
constexpr int kMaxLockTurns = 100;

}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FromStat(info);
}

std::optional<FileIdentity> IdentifyDescriptor(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return FromStat(info);
}

FileLock::FileLock(const std::string& path, void (*waiting)(const std::string& path)) {
  Take(path, waiting, true);
}

FileLock::FileLock(const std::string& path, NoWait) { Take(path, nullptr, false); }

void FileLock::Take(const std::string& path, void (*waiting)(const std::string& path), bool wait) {
  bool told = false;
  for (int turn = 0; turn < kMaxLockTurns; ++turn) {
    // O_NONBLOCK: a FIFO must not make the open wait; the reader refuses it later.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      if (errno != ENOENT) reason_ = std::strerror(errno);
      return;
    }
    int locked = ::flock(fd, LOCK_EX | LOCK_NB);
    if (locked != 0 && errno == EWOULDBLOCK) {
      if (!wait) {
        busy_ = true;
        ::close(fd);
        return;
      }
      if (waiting != nullptr && !told) waiting(path);
      told = true;
      do {
        locked = ::flock(fd, LOCK_EX);
      } while (locked != 0 && errno == EINTR);
    }
    if (locked != 0) {
      // A file system without locks (some network mounts): go on unlocked.
      ::close(fd);
      return;
    }
    // The holder may have replaced the file: lock the one the path names now.
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        (held.st_dev != named.st_dev || held.st_ino != named.st_ino)) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    return;
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tessellon
