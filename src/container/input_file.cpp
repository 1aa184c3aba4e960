// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace tessellon {

// Opens a path once and then judges the descriptor, so the file that was checked is the one read
// later. The constructor ends with either an open descriptor, its size and mode, or a reason and
// fd_ still -1; callers check Ok before ReadAt. ReadWholeFile builds on this and turns each
// failure into an outcome.
InputFile::InputFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    coded_ = CodedReason::OfSystem(errno);
    reason_ = SystemErrorText(coded_.systemError);
    return;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    // errno is taken before close, which may overwrite it.
    coded_ = CodedReason::OfSystem(errno);
    reason_ = SystemErrorText(coded_.systemError);
    close(fd);
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    coded_ = S_ISDIR(info.st_mode) ? CodedReason::OfSystem(EISDIR)
                                   : CodedReason::Of(ReasonCode::NotRegularFile);
    reason_ = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
    close(fd);
    return;
  }
  // Reads from a regular file never wait; clearing the flag only keeps the
  // descriptor ordinary for the code that uses it.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Set only once nothing can be refused: the failing paths above close fd themselves, and the
  // destructor must not close it again.
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(info.st_size);
  mode_ = info.st_mode & 07777;
}

InputFile::~InputFile() {
  if (fd_ >= 0) close(fd_);
}

long long InputFile::ReadAt(std::uint8_t* buffer, std::size_t size, std::uint64_t offset) const {
  std::size_t done = 0;
  while (done < size) {
    // One call may bring less than asked. If 4096 of 10000 bytes come, the next asks for 5904 at
    // offset + 4096.
    const ssize_t got = pread(fd_, buffer + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      // A signal came before any byte was read, so the same piece is asked for again.
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(done);
}

FileBytesOutcome ReadWholeFile(const std::string& path, std::uint64_t maxBytes) {
  FileBytesOutcome outcome;
  const InputFile file(path);
  if (!file.Ok()) {
    outcome.reason = file.Reason();
    outcome.coded = file.Coded();
    return outcome;
  }
  if (file.Size() > maxBytes) {
    outcome.kind = FileBytesOutcome::TooLarge;
    outcome.reason = "The file is larger than " + std::to_string(maxBytes) + " bytes";
    return outcome;
  }
  try {
    outcome.bytes.resize(static_cast<std::size_t>(file.Size()));
  } catch (const std::bad_alloc&) {
    outcome.reason = std::strerror(ENOMEM);
    outcome.coded = CodedReason::OfSystem(ENOMEM);
    return outcome;
  }
  // Bounded by the size seen at open: bytes appended since then are not read.
  const long long got = file.ReadAt(outcome.bytes.data(), outcome.bytes.size(), 0);
  if (got < 0) {
    outcome.coded = CodedReason::OfSystem(errno);
    outcome.reason = std::strerror(outcome.coded.systemError);
    outcome.bytes.clear();
    return outcome;
  }
  // A file that shrank while being read is taken as far as it went.
  outcome.bytes.resize(static_cast<std::size_t>(got));
  outcome.kind = FileBytesOutcome::Read;
  return outcome;
}

}  // namespace tessellon
