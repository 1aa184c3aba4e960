// SPDX-License-Identifier: GPL-3.0-or-later
// The one way the program writes a file: never half-written, never through a
// link planted where a file of ours belongs, never over a file the user may
// not write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "container/reason_code.h"

namespace tessellon {

struct SafeWriteResult {
  enum Kind {
    Written,
    CreateFailure,  // nothing was written: the target may not be replaced or no file can be made
    WriteFailure,   // writing, syncing or replacing failed; the target is as it was
  };
  Kind kind = Written;
  std::string reason;  // the system's description, when not Written
  CodedReason coded;   // the same as a code

  bool Ok() const { return kind == Written; }
};

struct SafeWriteOptions {
  // A document the user named: a symbolic link is followed to its real file.
  // Files inside a folder the program fills (exported pictures) set this to
  // false, so that a link found there is replaced and never written through.
  bool followLinks = true;
  // Sync the data before the replace and the folder after it, and write into
  // an unnamed temporary. Files the next run makes again (exported pictures)
  // skip both; they are still replaced only when complete.
  bool durable = true;
  // Permission bits of a file that did not exist; -1: 0666 less the umask.
  int newFileMode = -1;
  // Remove the hidden temporaries an interrupted save of this same target
  // left. A caller writing many files into one folder sweeps it once with
  // RemoveStaleTemporariesIn instead.
  bool removeStaleTemporaries = true;
  // Runs once the target has passed its checks and before anything is
  // written; a failure it returns stops the write.
  std::function<SafeWriteResult()> prepare;
};

// Calls `produce` with a sink that appends bytes to an unnamed temporary file
// in the target's folder (a named hidden one where the file system has none);
// when `produce` returns true and every write succeeded, the file replaces
// the target in one rename. An existing target keeps its permission bits and,
// where the system permits, its owner and group; on a file system that keeps
// neither (FAT), losing them is not an error. Refused before anything is
// written: a target that is not a regular file, one the user may not write,
// and a document with other hard links (replacing it would silently split
// them). Hidden temporaries that an interrupted save of the same target left
// are removed. On every failure the target is as before and no temporary
// file is left.
using ByteSink = std::function<bool(std::span<const std::uint8_t>)>;
SafeWriteResult WriteFileAtomically(const std::string& path,
                                    const std::function<bool(const ByteSink&)>& produce,
                                    const SafeWriteOptions& options = {});

// Appends `length` bytes of the open file `source`, from `offset`, to what
// the sink has written (inside the kernel where the file systems allow).
using RangeCopy = std::function<bool(int source, std::uint64_t offset, std::uint64_t length)>;
// The same, with a producer that may also copy ranges of another open file.
SafeWriteResult WriteFileAtomically(
    const std::string& path, const std::function<bool(const ByteSink&, const RangeCopy&)>& produce,
    const SafeWriteOptions& options = {});

// 0666 less the process's umask: the mode a file that did not exist gets.
int DefaultNewFileMode();

// The prefix of the hidden temporary files made for `target` in its folder.
std::string TemporaryNamePrefix(const std::string& target);

// Removes every hidden temporary of this program's naming in `folder`.
void RemoveStaleTemporariesIn(const std::string& folder);

}  // namespace tessellon
