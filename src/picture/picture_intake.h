// The one rule for a picture that becomes a game's picture, wherever it comes
// from (a file, the clipboard, a folder import, the command line): the size
// check, the cut to 120 x 112 and the palette reduction.
#pragma once

#include "picture/bitmap.h"
#include "picture/codec.h"

namespace tessellon {

// How an incoming picture is placed in the 120 x 112 frame. Only the top-left
// cut exists today; other placements and reductions belong here, so that every
// caller gets them at once.
struct PicturePlacement {
  enum class Mode {
    CropTopLeft,  // keep the top-left 120 x 112 pixels; smaller pictures are refused
  };
  Mode mode = Mode::CropTopLeft;
};

struct PictureIntake {
  enum Kind {
    Taken,     // `picture` is 120 x 112 and reduced; `palette` is its palette
    TooSmall,  // narrower than 120 or lower than 112; nothing was done
  };
  Kind kind = TooSmall;
  // The picture was larger than the frame and part of it was dropped.
  bool cut = false;
  int sourceWidth = 0;
  int sourceHeight = 0;
  Bitmap picture;
  PaletteTable palette{};

  bool Ok() const { return kind == Taken; }
};

// Takes `picture` in by `placement`. May throw what the reduction throws
// (out of memory); a size that does not fit is a result, not an error.
PictureIntake TakeInPicture(Bitmap picture, const PicturePlacement& placement = {});

}  // namespace tessellon
