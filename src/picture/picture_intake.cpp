// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/picture_intake.h"

#include <utility>

namespace tessellon {

// Settles the source size, places the picture, then reduces its colours in the placed bitmap; each
// early return leaves `kind` at its initial TooSmall, with the source size already filled in.
PictureIntake TakeInPicture(const Bitmap& picture, const PictureChoices& choices, int sourceWidth,
                            int sourceHeight) {
  PictureIntake intake;
  intake.sourceWidth = sourceWidth > 0 ? sourceWidth : picture.Width();
  intake.sourceHeight = sourceHeight > 0 ? sourceHeight : picture.Height();
  // Tested on the source size, not the bitmap's: a 119 x 200 source is refused.
  if (choices.placement == Placement::Crop &&
      (intake.sourceWidth < kPictureWidth || intake.sourceHeight < kPictureHeight)) {
    return intake;
  }
  PlacementResult placed = PlacePicture(picture, choices.placement, choices.background,
                                        intake.sourceWidth, intake.sourceHeight);
  if (placed.kind != PlacementResult::Placed) return intake;
  // For Crop, 120 x 113 sets this and 120 x 112 does not.
  intake.cut = choices.placement == Placement::Crop &&
               (intake.sourceWidth > kPictureWidth || intake.sourceHeight > kPictureHeight);
  // The background is passed on only when placement left a margin showing it.
  const std::optional<PaletteTable> palette =
      ReduceColours(placed.bitmap, choices.reduction, choices.dither,
                    placed.margin ? std::optional<TColor>(choices.background) : std::nullopt);
  if (!palette) return intake;  // not reached: placement always gives a whole frame
  intake.kind = PictureIntake::Taken;
  intake.picture = std::move(placed.bitmap);
  intake.palette = *palette;
  return intake;
}

}  // namespace tessellon
