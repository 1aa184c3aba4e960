// SPDX-License-Identifier: GPL-3.0-or-later
// Copies of the lists that saves replaced, kept in the user's data folder
// rather than on the card, so that a lost or damaged card still has them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "container/safe_write.h"

namespace tessellon {

// At most this many copies, together at most this many bytes, per list; the
// largest list a file can count (about 1.07 GB) still fits once.
inline constexpr std::size_t kHistoryCopies = 10;
inline constexpr std::uint64_t kHistoryBytes = 2ull << 30;

struct HistoryBounds {
  std::size_t copies = kHistoryCopies;
  std::uint64_t bytes = kHistoryBytes;
};

// $XDG_DATA_HOME/tessellon/history, else ~/.local/share/tessellon/history;
// empty when neither variable names a folder.
std::string DefaultHistoryFolder();

// One kept copy.
struct HistoryEntry {
  std::string path;               // the copy itself
  std::int64_t savedSeconds = 0;  // when the save that replaced it ran (its copy's time)
  std::uint64_t size = 0;
};

// The copies kept under `root` of the list at `listPath`, newest first.
std::vector<HistoryEntry> ListHistory(const std::string& root, const std::string& listPath);

// Copies the file at `listPath` (when it is a regular file) into its
// history under `root` through a small buffer, then drops the oldest copies
// beyond the bounds; a file larger than the bytes bound is not kept. Nothing
// to copy is Written; a copy that cannot be made says why and leaves the
// history as it was.
SafeWriteResult KeepInHistory(const std::string& root, const std::string& listPath,
                              const HistoryBounds& bounds = {});

// The list a kept copy belongs to, as the history recorded it; empty when
// the copy lies in no list's history.
std::string HistoryListPath(const std::string& copyPath);

}  // namespace tessellon
