// The one way a picture from outside (a file, the clipboard, a folder
// import) becomes a game picture: placed into the 120 x 112 box, then
// reduced to at most 63 colours, ready for EncodePicture.
#pragma once

#include "picture/bitmap.h"
#include "picture/codec.h"
#include "picture/colour_reduction.h"
#include "picture/placement.h"

namespace tessellon {

// How incoming pictures are treated. The defaults are the editor's classic
// behaviour: top-left crop and the merge-pass reduction.
struct PictureIntake {
  Placement placement = Placement::Crop;
  TColor background = 0;  // what Fit leaves uncovered
  ColourReduction reduction = ColourReduction::Classic;
  bool dither = false;  // Best only
};

struct PreparedPicture {
  enum Kind {
    Ready,
    TooSmall,  // Crop of a picture below 120 x 112, or an empty picture
  };
  Kind kind = TooSmall;
  Bitmap bitmap;           // 120 x 112, every pixel a palette colour, when Ready
  PaletteTable palette{};  // what EncodePicture stores `bitmap` with
  bool cut = false;        // Crop dropped the part beyond 120 x 112: worth a warning
};

// Never throws (but std::bad_alloc). With the default intake the result is
// byte-exact with cutting to the top-left part and ReducePalette. Encoding
// `bitmap` with `palette` stores exactly the picture shown.
PreparedPicture PreparePicture(const Bitmap& source, const PictureIntake& how);

}  // namespace tessellon
