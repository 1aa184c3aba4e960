// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/file_identity.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "container/input_file.h"

namespace tessellon {
namespace {

FileIdentity FromStat(const struct stat& info) {
  FileIdentity identity;
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.inode = static_cast<std::uint64_t>(info.st_ino);
  identity.size = static_cast<std::uint64_t>(info.st_size);
  identity.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  identity.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  identity.changedSeconds = static_cast<std::int64_t>(info.st_ctim.tv_sec);
  identity.changedNanoseconds = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
  return identity;
}

// Magic numbers of statfs's f_type for the file systems whose times a write
// in place may leave unmoved.
constexpr long kFuseMagic = 0x65735546;
constexpr long kMsdosMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;

bool TrustedType(const struct statfs& system) {
  const long type = static_cast<long>(system.f_type);
  return type != kFuseMagic && type != kMsdosMagic && type != kExfatMagic;
}

constexpr std::size_t kFingerprintChunk = 1 << 20;

// FNV-1a's constants, taken eight bytes at a time: a word mixes in as one.
constexpr std::uint64_t kFingerprintSeed = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFingerprintPrime = 0x100000001b3ull;

// Another program may replace the file a few times in a row; after this
// many turns the lock on the last file seen is kept.
constexpr int kMaxLockTurns = 100;

}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  FileIdentity identity = FromStat(info);
  struct statfs system {};
  identity.timesTrusted = ::statfs(path.c_str(), &system) == 0 && TrustedType(system);
  return identity;
}

std::optional<FileIdentity> IdentifyDescriptor(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::nullopt;
  FileIdentity identity = FromStat(info);
  identity.timesTrusted = TimesTrusted(fd);
  return identity;
}

bool TimesTrusted(int fd) {
  struct statfs system {};
  return ::fstatfs(fd, &system) == 0 && TrustedType(system);
}

std::optional<std::uint64_t> FileFingerprint(const std::string& path) {
  const InputFile file(path);
  if (!file.Ok()) return std::nullopt;
  std::vector<std::uint8_t> chunk(kFingerprintChunk);
  std::uint64_t hash = kFingerprintSeed;
  for (std::uint64_t offset = 0;;) {
    const long long got = file.ReadAt(chunk.data(), chunk.size(), offset);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    const std::size_t size = static_cast<std::size_t>(got);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, chunk.data() + i, 8);
      hash = (hash ^ word) * kFingerprintPrime;
      hash ^= hash >> 29;
    }
    for (; i < size; ++i) hash = (hash ^ chunk[i]) * kFingerprintPrime;
    offset += size;
  }
  return hash;
}

FileLock::FileLock(const std::string& path, void (*waiting)(const std::string& path)) {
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
