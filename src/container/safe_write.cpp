// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/safe_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "container/file_names.h"

namespace tessellon {
namespace {

constexpr const char* kTemporaryMark = ".tessellon-";
constexpr std::size_t kRandomLength = 6;
// Long names are cut in the temporary's name so that it stays within NAME_MAX.
constexpr std::size_t kMaxBaseInTemporary = 200;

SafeWriteResult SystemFailure(SafeWriteResult::Kind kind, int error) {
  return {kind, SystemErrorText(error), CodedReason::OfSystem(error)};
}

// Errors by which a file system says it cannot keep permission bits or
// owners (FAT, some FUSE file systems); the file's data are unaffected.
bool CannotKeepAttributes(int error) {
  return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

// Follows a chain of symbolic links to the file that is really written.
// A dangling link resolves to the path it names.
bool ResolveTarget(const std::string& path, std::string& resolved, int& error) {
  resolved = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat info {};
    if (lstat(resolved.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = readlink(resolved.c_str(), buffer.data(), PATH_MAX);
    if (length < 0) {
      error = errno;
      return false;
    }
    std::string link(buffer.data(), static_cast<std::size_t>(length));
    if (!link.empty() && link.front() != '/') {
      const auto slash = resolved.rfind('/');
      link = (slash == std::string::npos ? std::string() : resolved.substr(0, slash + 1)) + link;
    }
    resolved = link;
  }
  error = ELOOP;
  return false;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

// The umask is read from /proc rather than set and restored, which would
// briefly open a window in which files that other threads create get no
// mask at all.
int DefaultNewFileMode() {
  mode_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(status);
  }
  return static_cast<int>(0666 & ~mask);
}

namespace {

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// Appends `length` bytes of `source` from `offset` to `fd` through a buffer.
bool CopyThroughBuffer(int source, std::uint64_t offset, std::uint64_t length, int fd) {
  constexpr std::uint64_t kChunk = std::uint64_t{1} << 20;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(kChunk, length)));
  while (length > 0) {
    const auto want = static_cast<std::size_t>(std::min(kChunk, length));
    const ssize_t got = pread(source, buffer.data(), want, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) {
      errno = EIO;  // the source is shorter than it was
      return false;
    }
    if (!WriteAll(fd,
                  std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got)))) {
      return false;
    }
    offset += static_cast<std::uint64_t>(got);
    length -= static_cast<std::uint64_t>(got);
  }
  return true;
}

// Appends `length` bytes of `source` from `offset` to `fd`: inside the kernel
// where it can copy between the two files, else through a buffer.
bool CopyRange(int source, std::uint64_t offset, std::uint64_t length, int fd) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // The kernel copies whole pages fast and pieces of pages slowly: it is used
  // only when both files stand at the same place within a page, from the
  // next page boundary on.
  constexpr std::uint64_t kPage = 4096;
  const off_t at = lseek(fd, 0, SEEK_CUR);
  if (at >= 0 && static_cast<std::uint64_t>(at) % kPage == offset % kPage) {
    const std::uint64_t head = std::min(length, (kPage - offset % kPage) % kPage);
    if (!CopyThroughBuffer(source, offset, head, fd)) return false;
    offset += head;
    length -= head;
    while (length > 0) {
      off_t from = static_cast<off_t>(offset);
      const ssize_t copied = copy_file_range(source, &from, fd, nullptr, length, 0);
      if (copied < 0) {
        if (errno == EINTR) continue;
        // A file system or kernel that cannot: the buffer does the rest.
        if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL) break;
        return false;
      }
      if (copied == 0) {
        errno = EIO;
        return false;
      }
      offset += static_cast<std::uint64_t>(copied);
      length -= static_cast<std::uint64_t>(copied);
    }
  }
#endif
  return CopyThroughBuffer(source, offset, length, fd);
}

// Bytes of a durable file written between two starts of its writeback.
constexpr std::uint64_t kWritebackStep = std::uint64_t{8} << 20;

// Starts the disk writing each finished stretch of a durable file while the
// rest is still being made, so that the closing fsync waits for the last
// stretch rather than the whole file. Only a hint: where the system has no
// such call, or refuses it, fsync does all the writing.
class EarlyWriteback {
 public:
  EarlyWriteback(int fd, bool enabled) : fd_(enabled ? fd : -1) {}

  void Wrote(std::uint64_t bytes) {
    written_ += bytes;
    if (fd_ < 0 || written_ - started_ < kWritebackStep) return;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    sync_file_range(fd_, static_cast<off_t>(started_), static_cast<off_t>(written_ - started_),
                    SYNC_FILE_RANGE_WRITE);
#endif
    started_ = written_;
  }

 private:
  int fd_;
  std::uint64_t written_ = 0;
  std::uint64_t started_ = 0;
};

// Random enough to keep two saves in one folder apart; mkstemp-style retries
// on a clash cover the rest.
std::string RandomSuffix() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t value =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(getpid()) << 32) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  for (std::size_t i = 0; i < kRandomLength; ++i) {
    value = value * 6364136223846793005ull + 1442695040888963407ull;
    suffix += kDigits[(value >> 33) % 36];
  }
  return suffix;
}

// Whether `name` is one of our temporaries; for one target when `prefix` is given.
bool IsTemporaryName(const std::string& name, const std::string& prefix) {
  if (!prefix.empty()) {
    return name.size() == prefix.size() + kRandomLength &&
           name.compare(0, prefix.size(), prefix) == 0;
  }
  const std::size_t mark = std::strlen(kTemporaryMark);
  return name.size() > 1 + mark + kRandomLength && name.front() == '.' &&
         name.compare(name.size() - kRandomLength - mark, mark, kTemporaryMark) == 0;
}

// Removes our hidden temporaries in folder: those of one target, or all.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    if (!IsTemporaryName(entry->d_name, prefix)) continue;
    struct stat info {};
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode)) {
      unlinkat(dirfd(dir), entry->d_name, 0);
    }
  }
  closedir(dir);
}

// Whether an unnamed file can later be given a name through /proc.
bool CanNameUnnamedFiles() {
  static const bool available = access("/proc/self/fd", X_OK) == 0;
  return available;
}

// A file being written: unnamed (O_TMPFILE) where the file system has such
// files, so that a crash leaves nothing behind; otherwise a hidden named one.
// Files written without syncs take the named kind, which costs fewer
// folder operations; the next run's sweep removes any a crash left.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& folder, const std::string& prefix)
      : folder_(folder), prefix_(prefix) {}
  ~TemporaryFile() {
    if (fd_ >= 0) close(fd_);
    if (!name_.empty()) unlink(name_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Returns 0 or the error.
  int Create(bool unnamed) {
    if (unnamed && CanNameUnnamedFiles()) {
      fd_ = open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
      if (fd_ >= 0) return 0;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = folder_ + "/" + prefix_ + RandomSuffix();
      fd_ = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd_ >= 0) {
        name_ = std::move(name);
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  int Descriptor() const { return fd_; }

  // Puts the complete file at `target` in one step; returns 0 or the error.
  int Replace(const std::string& target, bool targetExists) {
    if (name_.empty()) {
      // An unnamed file first gets a hidden name of its own (a link cannot
      // replace an existing file); when the target does not exist yet it
      // gets the target's name directly.
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      if (!targetExists) {
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          return CloseChecked();
        }
        if (errno != EEXIST) return errno;
      }
      for (int attempt = 0; name_.empty(); ++attempt) {
        std::string name = folder_ + "/" + prefix_ + RandomSuffix();
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          name_ = std::move(name);
        } else if (errno != EEXIST || attempt == 100) {
          return errno;
        }
      }
    }
    if (const int error = CloseChecked(); error != 0) return error;
    if (rename(name_.c_str(), target.c_str()) != 0) return errno;
    name_.clear();
    return 0;
  }

 private:
  int CloseChecked() {
    const int result = close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

  std::string folder_;
  std::string prefix_;
  std::string name_;  // empty while the file has no name
  int fd_ = -1;
};

}  // namespace

std::string TemporaryNamePrefix(const std::string& target) {
  const std::string base(FileNameOf(target).substr(0, kMaxBaseInTemporary));
  return "." + base + kTemporaryMark;
}

void RemoveStaleTemporariesIn(const std::string& folder) { RemoveStaleTemporaries(folder, {}); }

SafeWriteResult WriteFileAtomically(const std::string& path,
                                    const std::function<bool(const ByteSink&)>& produce,
                                    const SafeWriteOptions& options) {
  return WriteFileAtomically(
      path, [&produce](const ByteSink& sink, const RangeCopy&) { return produce(sink); }, options);
}

SafeWriteResult WriteFileAtomically(
    const std::string& path, const std::function<bool(const ByteSink&, const RangeCopy&)>& produce,
    const SafeWriteOptions& options) {
  if (path.empty()) return SystemFailure(SafeWriteResult::CreateFailure, ENOENT);
  std::string target = path;
  int linkError = 0;
  if (options.followLinks && !ResolveTarget(path, target, linkError)) {
    return SystemFailure(SafeWriteResult::CreateFailure, linkError);
  }

  mode_t mode = options.newFileMode >= 0 ? static_cast<mode_t>(options.newFileMode)
                                         : static_cast<mode_t>(DefaultNewFileMode());
  bool keepOwner = false;
  bool targetExists = false;
  struct stat existing {};
  if (lstat(target.c_str(), &existing) == 0) {
    targetExists = true;
    if (S_ISREG(existing.st_mode)) {
      // Replacing goes through the folder, which would let a user replace a
      // file the system forbids him to change.
      if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return SystemFailure(SafeWriteResult::CreateFailure, errno);
      }
      if (options.followLinks && existing.st_nlink > 1) {
        return {SafeWriteResult::CreateFailure,
                "The file has other names (hard links); replacing it would separate them, so "
                "save it under another name",
                CodedReason::Of(ReasonCode::HardLinks)};
      }
      mode = existing.st_mode & 07777;
      keepOwner = existing.st_uid != geteuid() || existing.st_gid != getegid();
    } else if (options.followLinks || !S_ISLNK(existing.st_mode)) {
      return {SafeWriteResult::CreateFailure, "Not a regular file: " + path,
              CodedReason::Of(ReasonCode::NotRegularFile)};
    }
  } else if (errno != ENOENT) {
    return SystemFailure(SafeWriteResult::CreateFailure, errno);
  }

  if (options.prepare) {
    SafeWriteResult prepared = options.prepare();
    if (!prepared.Ok()) return prepared;
  }

  const std::string folder = FolderOf(target);
  const std::string prefix = TemporaryNamePrefix(target);
  if (options.removeStaleTemporaries) RemoveStaleTemporaries(folder, prefix);

  TemporaryFile temp(folder, prefix);
  if (const int error = temp.Create(options.durable); error != 0) {
    return SystemFailure(SafeWriteResult::CreateFailure, error);
  }
  const int fd = temp.Descriptor();

  int error = 0;
  EarlyWriteback writeback(fd, options.durable);
  const ByteSink sink = [fd, &error, &writeback](std::span<const std::uint8_t> bytes) {
    if (error != 0) return false;
    if (!WriteAll(fd, bytes)) {
      error = errno != 0 ? errno : EIO;
      return false;
    }
    writeback.Wrote(bytes.size());
    return true;
  };
  const auto failed = [&error](int code) {
    return SystemFailure(SafeWriteResult::WriteFailure,
                         code != 0 ? code : (error != 0 ? error : EIO));
  };
  const RangeCopy copy = [fd, &error, &writeback](int source, std::uint64_t offset,
                                                  std::uint64_t length) {
    if (error != 0) return false;
    // In steps, so that the writeback of a long range starts as it goes.
    while (length > 0) {
      const std::uint64_t step = std::min(length, kWritebackStep);
      if (!CopyRange(source, offset, step, fd)) {
        error = errno != 0 ? errno : EIO;
        return false;
      }
      writeback.Wrote(step);
      offset += step;
      length -= step;
    }
    return true;
  };
  if (!produce(sink, copy) || error != 0) return failed(error);
  // The owner before the bits: a change of owner clears set-id bits.
  if (keepOwner && fchown(fd, existing.st_uid, existing.st_gid) != 0 &&
      !CannotKeepAttributes(errno)) {
    return failed(errno);
  }
  if (fchmod(fd, mode) != 0 && !CannotKeepAttributes(errno)) return failed(errno);
  if (options.durable && fsync(fd) != 0) return failed(errno);
  if (const int replaceError = temp.Replace(target, targetExists); replaceError != 0)
    return failed(replaceError);

  if (options.durable) {
    // Makes the rename itself durable. Some file systems cannot sync a
    // folder; the data are in place either way.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
  }
  return {};
}

}  // namespace tessellon
