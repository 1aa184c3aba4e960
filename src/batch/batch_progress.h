// SPDX-License-Identifier: GPL-3.0-or-later
// What the batch commands tell their caller while they run, and how many
// threads they may use. Shared by the imports and the export.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "batch/picture_match.h"
#include "picture/picture_intake.h"

namespace tessellon {

// How a batch command ended: a kind and the system's reason. The commands
// report every failure this way; none of them throws.
struct BatchOutcome {
  enum Kind {
    Done,              // every item was gone through (some may have been passed over)
    FolderUnreadable,  // a folder could not be listed: nothing was made
    WriteFailure,      // what the command writes (a page, its folder) could not be written
    Stopped,           // an error (memory ran out) ended it part-way; what was made stays
  };
  Kind kind = Done;
  std::string reason;

  bool Ok() const { return kind == Done; }
};

// Runs `work`, turning an exception that leaves it into a Stopped outcome,
// so that no batch command lets one reach its caller.
// "folder: reason": how every front end names a folder that could not be read.
std::string FolderReason(const std::string& folder, const std::string& reason);

BatchOutcome StopOnError(const std::function<void()>& work) noexcept;

struct BatchProgress {
  std::uint32_t percent = 0;  // the position of the progress bar, 0 to 100
  std::uint32_t done = 0;     // items finished so far
  std::uint32_t total = 0;    // items the command will go through
};

// Called on the thread that started the command, always in item order, so a
// window may repaint from it and a terminal may redraw a bar.
using ProgressCallback = std::function<void(const BatchProgress&)>;

struct BatchOptions {
  BatchOptions(unsigned workerCount = 0, const PictureChoices& choices = {})
      : workers(workerCount), pictures(choices) {}

  // Threads that read, reduce and write pictures; 0 = one per CPU the process
  // may use (its affinity), 1 = all work on the calling thread. The result is
  // the same for every value.
  unsigned workers = 0;
  // How each incoming picture is placed and reduced.
  PictureChoices pictures;
  // Games the list can still take (a list holds at most 65535); an import
  // adds no more and counts the rest as over the limit.
  std::uint32_t room = 65535;
  // How pictures are paired with games by name (the region order).
  PictureMatchOptions matching;
};

// The number of worker threads that `options` asks for on this machine.
unsigned WorkerCount(const BatchOptions& options);

}  // namespace tessellon
