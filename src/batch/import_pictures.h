// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a folder of picture files into games at the end of the library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_progress.h"
#include "container/game.h"
#include "picture/picture_reader.h"

namespace tessellon {

// Exactly these extensions, lower case only: photo.PNG does not pass.
inline constexpr std::string_view PictureImportExtensions[] = {".bmp", ".gif", ".jpg", ".jpeg",
                                                               ".png"};
inline constexpr int kMinImportWidth = 120;
inline constexpr int kMinImportHeight = 112;

// True for an entry name the picture import takes up: not empty, not "." or
// "..", with one of PictureImportExtensions.
bool PassesPictureFilter(std::string_view entry);

// An entry that was taken up but added no game.
struct PassedOverEntry {
  enum Reason {
    LoadFailed,      // not readable, not a valid picture of its type, a folder, ...
    TooSmall,        // less than 120 wide or 112 high
    NameTooLong,     // more than 55 characters before the extension
    NotRegularFile,  // a folder, FIFO, device or socket: not opened for reading
  };
  std::string entry;  // the entry name's bytes as the folder holds them
  Reason reason = LoadFailed;
  std::string detail;  // what went wrong, for a person to read
};

struct PictureImportResult {
  bool folderRead = false;  // false: the folder could not be listed and nothing changed
  std::string error;        // the system's reason when !folderRead
  std::uint32_t total = 0;  // entries that pass the filter
  std::uint32_t done = 0;   // pictures that reached the name test: the progress count
  std::uint32_t added = 0;
  std::uint32_t ignored = 0;  // entries the filter left out
  std::vector<PassedOverEntry> passedOver;
  // Entries not imported because the list reached options.room games.
  std::uint32_t overLimit = 0;
  // Entries left out (and counted in `ignored`) only because their extension
  // is not in lower case, such as photo.PNG.
  std::vector<std::string> upperCaseExtension;
  // Entries whose name kept no character the console can show: their games
  // carry the placeholder name.
  std::vector<std::string> placeholderNames;
};

// Appends one game per usable picture file of `folder`, read by `reader`, in listing order:
// named after the file without its extension, holding the picture placed by
// options.pictures (crop, fit or fill) and reduced with its own palette. After each picture that
// reaches the name test, `progress` gets done * 100 / total. Entries that
// fail are passed over and reported in the result. Existing games and
// Modified are never touched.
PictureImportResult ImportPicturesFromFolder(GameLibrary& library, const std::string& folder,
                                             const PictureReader& reader,
                                             const ProgressCallback& progress = {},
                                             const BatchOptions& options = {});

// A short text for a reason, for reports.
const char* PassedOverReasonText(PassedOverEntry::Reason reason);

}  // namespace tessellon
