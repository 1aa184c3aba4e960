// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a folder of picture files into games at the end of the library.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_progress.h"
#include "container/file_names.h"
#include "container/game.h"
#include "picture/picture_intake.h"
#include "picture/picture_reader.h"

namespace tessellon {

inline constexpr std::string_view PictureImportExtensions[] = {".bmp", ".gif", ".jpg", ".jpeg",
                                                               ".png", ".webp"};
inline constexpr int kMinImportWidth = 120;
inline constexpr int kMinImportHeight = 112;

// True for an entry name that is not empty, "." or "..", with one of
// PictureImportExtensions by `rule`. The picture import takes exactly the
// lower case ones (photo.PNG does not pass); matching box art takes any case.
bool IsPictureFileName(std::string_view entry, LetterCase rule);

using PictureBlock = std::array<std::uint8_t, kPictureBlockSize>;

// A picture file turned into a picture block, or the reason it could not be.
struct MadePicture {
  PictureFileIntake::Kind kind = PictureFileIntake::Unreadable;
  std::string reason;    // unless Ok()
  PictureBlock block{};  // when Ok()
  bool Ok() const { return kind == PictureFileIntake::Taken; }
};

// Makes the picture block for one picture file. It runs on worker threads,
// several at once, so it keeps no state between calls; the same file must
// always give the same block, or the result would depend on the workers.
using PictureMaker = std::function<MadePicture(const std::string& path)>;

// The imports' way with a picture file: TakeInPictureFile, then encode.
// Never throws.
MadePicture MakeGamePicture(const PictureReader& reader, const std::string& path,
                            const PictureChoices& choices = {});

// An entry that was taken up but added no game.
struct PassedOverEntry {
  enum Reason {
    LoadFailed,      // not readable, not a valid picture of its type, a folder, ...
    TooSmall,        // less than 120 wide or 112 high
    NameTooLong,     // more than 55 characters before the extension
    NotRegularFile,  // a folder, FIFO, device or socket: not opened for reading
    NoName,          // nothing before the extension (".png"): a game needs a name
    HiddenFile,      // a name that starts with a dot, such as macOS's "._photo.png"
  };
  std::string entry;  // the entry name's bytes as the folder holds them
  Reason reason = LoadFailed;
  std::string detail;  // what went wrong, for a person to read
};

// The entries of a folder that the picture import takes up, in listing
// order, and what it leaves out: its counting pass. The import counts and
// imports from one reading, so the count cannot drift from what it imports;
// a window asks the same before it shows a progress window.
struct PictureEntries {
  BatchOutcome outcome;  // Done or FolderUnreadable
  std::vector<std::string> pictures;
  std::uint32_t ignored = 0;  // entries the filter left out
  // Entries left out (and counted in `ignored`) only because their extension
  // is not in lower case, such as photo.PNG.
  std::vector<std::string> upperCaseExtension;
  // Entries with a picture extension that no game is made of, by the name
  // rule of the card's ROM files (WhyNotARom): no name, or hidden.
  std::vector<PassedOverEntry> passedOver;
};
PictureEntries ListPictureEntries(const std::string& folder);

// What an import of pictures found, apart from how it ended.
struct PictureImportDetails {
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

struct PictureImportResult : PictureImportDetails {
  // FolderUnreadable: nothing changed; Stopped: the games made before the
  // error were added.
  BatchOutcome outcome;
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
