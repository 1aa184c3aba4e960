// SPDX-License-Identifier: GPL-3.0-or-later
// The HTML catalogue: one page with a table row per game and, in a folder
// "images" beside the page, one PNG picture per game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch_progress.h"
#include "container/game.h"

namespace tessellon {

// A game that got no row and no picture file.
struct PassedOverGame {
  std::uint32_t index = 0;  // 0-based position in the library
  std::string name;         // UTF-8, for a person to read
  std::string reason;
  // The name holds a character a file name cannot (/ : \); otherwise the
  // picture could not be made or written and `reason` says why.
  bool nameNotFileName = false;
};

struct HtmlExportResult {
  // WriteFailure: the "images" folder is not a usable folder (nothing was
  // written), or the page could not be written; Stopped: an error (memory
  // ran out) ended the export part-way.
  BatchOutcome outcome;
  std::uint32_t picturesWritten = 0;  // also the number of rows
  // Every game without a row, with the reason, in library order: for the
  // caller to tell the user.
  std::vector<PassedOverGame> passedOver;
};

// Writes the catalogue of `library` to pagePath (replacing it) and its
// pictures to "images" in the page's folder (replacing files of the same
// names). Each file is complete before it replaces an old one, and a link
// found in "images" is replaced, never followed; "images" itself must be a
// folder (not a link). A game whose picture cannot be written, or whose name
// cannot be a file name inside "images", gets no row; the other rows keep
// their numbers.
// After each row, `progress` gets i * 100 / count for the game at 0-based
// position i, so the bar never shows 100. The library is not changed.
HtmlExportResult ExportHtmlCatalogue(const GameLibrary& library, const std::string& pagePath,
                                     const ProgressCallback& progress = {},
                                     const BatchOptions& options = {});

}  // namespace tessellon
