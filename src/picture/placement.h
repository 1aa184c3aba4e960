// SPDX-License-Identifier: GPL-3.0-or-later
// Bringing a picture of any size into the 120 x 112 box. Crop keeps the
// top-left part and refuses a smaller picture; Fit and Fill scale the picture
// (in linear light, area averaging when shrinking, Lanczos-3 when
// enlarging) so that a photo or a box cover keeps its whole subject.
#pragma once

#include "picture/bitmap.h"

namespace tessellon {

enum class Placement {
  Crop,  // the top-left 120 x 112 pixels; smaller pictures are refused
  Fit,   // the whole picture, aspect kept, centred on the background colour
  Fill,  // covers the whole box, aspect kept, centre kept, the overflow cut
};

struct PlacementResult {
  enum Kind {
    Placed,
    TooSmall,  // Crop of a picture narrower than 120 or lower than 112, or any empty picture
  };
  Kind kind = TooSmall;
  Bitmap bitmap;        // 120 x 112 when Placed, empty otherwise
  bool cut = false;     // Crop only: the source was larger and its right or bottom part was dropped
  bool margin = false;  // Fit only: part of the box shows the background colour
};

// `source` is the picture as read (transparency already composed over white).
// Guarantees: a 120 x 112 source comes back pixel for pixel in every
// placement; Crop is byte-exact with cutting to the top-left part; Fit and
// Fill accept any non-empty size (1 x 1, 1 x 5000, ...), every scaled side
// being at least one pixel. `background` fills what Fit leaves uncovered.
PlacementResult PlacePicture(const Bitmap& source, Placement placement, TColor background = 0);

}  // namespace tessellon
