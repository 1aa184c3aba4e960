// Replacing a file without ever leaving it half-written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace tessellon {

struct SafeWriteResult {
  enum Kind { Written, CreateFailure, WriteFailure };
  Kind kind = Written;
  std::string reason;
};

// Calls `produce` with a sink that appends bytes to a temporary file in the
// target's folder; when `produce` returns true and every write succeeded, the
// file is synced and renamed over the target. A symbolic link is followed to
// its real file, whose permission bits the new file keeps. A target that
// exists but is not a regular file is refused. On every failure the target is
// as before and the temporary file is gone.
using ByteSink = std::function<bool(std::span<const std::uint8_t>)>;
SafeWriteResult WriteFileAtomically(const std::string& path,
                                    const std::function<bool(const ByteSink&)>& produce);

}  // namespace tessellon
