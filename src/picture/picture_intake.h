// SPDX-License-Identifier: GPL-3.0-or-later
// The one way a picture from outside (a file, the clipboard, a folder
// import, the command line) becomes a game picture: placed into the
// 120 x 112 box, then reduced to at most 63 colours, ready for
// EncodePicture. Every caller gets the user's choices through here.
#pragma once

#include "container/reason_code.h"
#include "picture/bitmap.h"
#include "picture/codec.h"
#include "picture/colour_reduction.h"
#include "picture/picture_reader.h"
#include "picture/placement.h"

namespace tessellon {

// How incoming pictures are treated. The defaults are the editor's classic
// behaviour: top-left crop and the merge-pass reduction.
struct PictureChoices {
  Placement placement = Placement::Crop;
  TColor background = 0;  // what Fit leaves uncovered
  ColourReduction reduction = ColourReduction::Classic;
  bool dither = false;  // Best only

  bool operator==(const PictureChoices&) const = default;
};

struct PictureIntake {
  enum Kind {
    Taken,     // `picture` is 120 x 112 and reduced; `palette` is its palette
    TooSmall,  // Crop of a picture below 120 x 112, or an empty picture; nothing was done
  };
  Kind kind = TooSmall;
  // Crop dropped the part beyond 120 x 112: worth a warning.
  bool cut = false;
  // The picture's size as it came in (in its file, when the reader decoded
  // only part of it).
  int sourceWidth = 0;
  int sourceHeight = 0;
  Bitmap picture;          // 120 x 112, every pixel a palette colour, when Taken
  PaletteTable palette{};  // what EncodePicture stores `picture` with

  bool Ok() const { return kind == Taken; }
};

// Takes `picture` in by `choices`. `sourceWidth` x `sourceHeight` is the
// picture's size in its file when `picture` holds only its top-left part
// (for Crop); 0 means the bitmap's own size. Never throws but std::bad_alloc.
// With the default choices the result is byte-exact with cutting to the
// top-left part and ReducePalette. With Fit, the margins keep the background
// colour exactly (black as red 1) whichever reduction runs. Encoding
// `picture` with `palette` stores exactly the picture shown.
PictureIntake TakeInPicture(const Bitmap& picture, const PictureChoices& choices = {},
                            int sourceWidth = 0, int sourceHeight = 0);

// A picture file taken in for a game: read by the host's reader (only as
// much of it as the placement needs), then TakeInPicture. The one way a
// picture file becomes a game picture, for the editing panel and every
// import alike.
struct PictureFileIntake {
  enum Kind {
    Taken,
    Unreadable,      // not readable as a picture (or memory ran out)
    NotRegularFile,  // a folder, FIFO, device or socket
    TooSmall,        // below 120 x 112 where the placement needs that much
  };
  Kind kind = Unreadable;
  std::string reason;    // for a person to read, unless Taken
  PictureIntake intake;  // when Taken; also when TooSmall, for the picture's size
  CodedReason coded;     // `reason` as a code
  bool Ok() const { return kind == Taken; }
};
// Never throws.
PictureFileIntake TakeInPictureFile(const PictureReader& reader, const std::string& path,
                                    const PictureChoices& choices);
// The same for pixels that are already in memory (a paste, a drop): only
// TooSmall and Unreadable (memory ran out) can go wrong. Never throws.
PictureFileIntake TakeInPixels(const Bitmap& picture, const PictureChoices& choices,
                               int sourceWidth = 0, int sourceHeight = 0);

}  // namespace tessellon
