// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/batch_progress.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <thread>

#include "container/caught_error.h"

namespace tessellon {

std::string FolderReason(const std::string& folder, const std::string& reason) {
  return folder + ": " + reason;
}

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
    // The CPUs this process may run on (taskset, a container's cpuset), not
    // those the machine has: more threads than that only share them, each
    // with a picture in memory.
#ifdef __linux__
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace tessellon
