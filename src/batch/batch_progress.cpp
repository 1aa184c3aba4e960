// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/batch_progress.h"

#include <algorithm>
#include <thread>

#include "container/caught_error.h"

namespace tessellon {

BatchOutcome StopOnError(const std::function<void()>& work) noexcept {
  try {
    work();
    return {};
  } catch (...) {
    return {BatchOutcome::Stopped, CaughtErrorReason()};
  }
}

unsigned WorkerCount(const BatchOptions& options) {
  if (options.workers != 0) return options.workers;
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace tessellon
