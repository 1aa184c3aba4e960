#include "container/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tessellon {
namespace {

std::string SystemReason(int error) { return std::strerror(error); }

// Follows a chain of symbolic links to the file that is really written.
// A dangling link resolves to the path it names.
bool ResolveTarget(const std::string& path, std::string& resolved, std::string& reason) {
  resolved = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat info {};
    if (lstat(resolved.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = readlink(resolved.c_str(), buffer.data(), PATH_MAX);
    if (length < 0) {
      reason = SystemReason(errno);
      return false;
    }
    std::string link(buffer.data(), static_cast<std::size_t>(length));
    if (!link.empty() && link.front() != '/') {
      const auto slash = resolved.rfind('/');
      link = (slash == std::string::npos ? std::string() : resolved.substr(0, slash + 1)) + link;
    }
    resolved = link;
  }
  reason = SystemReason(ELOOP);
  return false;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode a newly created file gets (0666 less the umask). The umask is read
// from /proc rather than set and restored, which would briefly open a window
// in which files that other threads create get no mask at all.
mode_t DefaultFileMode() {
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
  return 0666 & ~mask;
}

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

}  // namespace

SafeWriteResult WriteFileAtomically(const std::string& path,
                                    const std::function<bool(const ByteSink&)>& produce) {
  if (path.empty()) return {SafeWriteResult::CreateFailure, SystemReason(ENOENT)};
  std::string target;
  std::string reason;
  if (!ResolveTarget(path, target, reason)) return {SafeWriteResult::CreateFailure, reason};

  mode_t mode = DefaultFileMode();
  struct stat existing {};
  if (stat(target.c_str(), &existing) == 0) {
    if (!S_ISREG(existing.st_mode)) {
      return {SafeWriteResult::CreateFailure, "Not a regular file: " + path};
    }
    mode = existing.st_mode & 07777;
  } else if (errno != ENOENT) {
    return {SafeWriteResult::CreateFailure, SystemReason(errno)};
  }

  std::string temp = FolderOf(target) + "/." + BaseNameOf(target) + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return {SafeWriteResult::CreateFailure, SystemReason(errno)};

  int error = 0;
  const ByteSink sink = [fd, &error](std::span<const std::uint8_t> bytes) {
    if (error != 0) return false;
    if (!WriteAll(fd, bytes)) {
      error = errno != 0 ? errno : EIO;
      return false;
    }
    return true;
  };
  bool ok = produce(sink) && error == 0;
  if (ok && fchmod(fd, mode) != 0) error = errno, ok = false;
  if (ok && fsync(fd) != 0) error = errno, ok = false;
  if (close(fd) != 0 && ok) error = errno, ok = false;
  if (ok && rename(temp.c_str(), target.c_str()) != 0) error = errno, ok = false;
  if (!ok) {
    unlink(temp.c_str());
    return {SafeWriteResult::WriteFailure, SystemReason(error != 0 ? error : EIO)};
  }
  // Make the rename itself durable; a failure here no longer endangers any data.
  const int dir = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return {SafeWriteResult::Written, {}};
}

}  // namespace tessellon
