#include "picture/picture_intake.h"

#include <utility>

namespace tessellon {

PreparedPicture PreparePicture(const Bitmap& source, const PictureIntake& how) {
  PlacementResult placed = PlacePicture(source, how.placement, how.background);
  PreparedPicture prepared;
  if (placed.kind != PlacementResult::Placed) return prepared;
  prepared.kind = PreparedPicture::Ready;
  prepared.cut = placed.cut;
  prepared.bitmap = std::move(placed.bitmap);
  prepared.palette = ReduceColours(prepared.bitmap, how.reduction, how.dither);
  return prepared;
}

}  // namespace tessellon
