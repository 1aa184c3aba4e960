// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the files the program reads (MDB.DAT, lang.dat, the original kept
// beside a list) so that a FIFO, a device or a link to one can neither block
// the program nor feed it endless bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "container/reason_code.h"

namespace tessellon {

// A regular file open for reading; closed when the object goes.
class InputFile {
 public:
  // Opens without blocking (a FIFO with no writer would wait for ever), then
  // looks at what was really opened and refuses anything but a regular file.
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool Ok() const { return fd_ >= 0; }
  // Why the file could not be opened, in the system's words.
  const std::string& Reason() const { return reason_; }
  const CodedReason& Coded() const { return coded_; }
  int Descriptor() const { return fd_; }
  std::uint64_t Size() const { return size_; }
  // The permission bits of the opened file.
  unsigned Mode() const { return mode_; }

  // Reads up to `size` bytes at `offset`. Returns how many came (fewer only
  // at the end of the file), or -1 with errno set.
  long long ReadAt(std::uint8_t* buffer, std::size_t size, std::uint64_t offset) const;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  unsigned mode_ = 0;
  std::string reason_;
  CodedReason coded_;
};

struct FileBytesOutcome {
  enum Kind {
    Read,
    Unreadable,  // missing, not a regular file, or reading failed
    TooLarge,    // larger than allowed: nothing was read
  };
  Kind kind = Unreadable;
  std::string reason;  // the system's reason, unless Read
  CodedReason coded;   // `reason` as a code
  std::vector<std::uint8_t> bytes;

  bool Ok() const { return kind == Read; }
};

// The whole of a regular file of at most maxBytes bytes; a larger one is
// refused before anything is read.
FileBytesOutcome ReadWholeFile(const std::string& path, std::uint64_t maxBytes);

}  // namespace tessellon
