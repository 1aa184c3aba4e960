#include "picture/picture_intake.h"

#include <utility>

namespace tessellon {

PictureIntake TakeInPicture(Bitmap picture, const PicturePlacement& placement) {
  PictureIntake intake;
  intake.sourceWidth = picture.Width();
  intake.sourceHeight = picture.Height();
  switch (placement.mode) {
    case PicturePlacement::Mode::CropTopLeft:
      if (picture.Width() < kPictureWidth || picture.Height() < kPictureHeight) return intake;
      intake.cut = picture.Width() > kPictureWidth || picture.Height() > kPictureHeight;
      picture.Resize(kPictureWidth, kPictureHeight);
      break;
  }
  intake.palette = ReducePalette(picture);
  intake.picture = std::move(picture);
  intake.kind = PictureIntake::Taken;
  return intake;
}

}  // namespace tessellon
