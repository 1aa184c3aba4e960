// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/batch_progress.h"

#include <algorithm>
#include <thread>

namespace tessellon {

// Returns a nonzero worker setting unchanged; 0 means one per hardware thread, or 1 if that count
// is unknown.
unsigned WorkerCount(const BatchOptions& options) {
  if (options.workers != 0) return options.workers;
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace tessellon
