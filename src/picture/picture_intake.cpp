// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/picture_intake.h"

#include <string>
#include <utility>

#include "container/caught_error.h"

namespace tessellon {

// Turns a picture, given as pixels or as a file path, into a placed, colour-reduced picture with
// its palette, or into a refusal with a reason. A path goes through the reader first, then joins
// the pixel route, which places the picture, reduces its colours in place and takes the palette
// from that same reduction. The kind becomes Taken only after all steps succeed, while the source
// size is filled in first so that a refusal can still report it.
PictureIntake TakeInPicture(const Bitmap& picture, const PictureChoices& choices, int sourceWidth,
                            int sourceHeight) {
  PictureIntake intake;
  intake.sourceWidth = sourceWidth > 0 ? sourceWidth : picture.Width();
  intake.sourceHeight = sourceHeight > 0 ? sourceHeight : picture.Height();
  if (choices.placement == Placement::Crop &&
      (intake.sourceWidth < kPictureWidth || intake.sourceHeight < kPictureHeight)) {
    return intake;
  }
  PlacementResult placed = PlacePicture(picture, choices.placement, choices.background);
  if (placed.kind != PlacementResult::Placed) return intake;
  intake.cut = choices.placement == Placement::Crop &&
               (intake.sourceWidth > kPictureWidth || intake.sourceHeight > kPictureHeight);
  const std::optional<PaletteTable> palette =
      ReduceColours(placed.bitmap, choices.reduction, choices.dither,
                    placed.margin ? std::optional<TColor>(choices.background) : std::nullopt);
  if (!palette) return intake;  // not reached: placement always gives a whole frame
  intake.kind = PictureIntake::Taken;
  intake.picture = std::move(placed.bitmap);
  intake.palette = *palette;
  return intake;
}

namespace {

// Why a picture file was not read, as a code.
CodedReason CodeOf(const PictureRead& read) {
  // A system error outranks the kind, so its number is kept even when the kind has a code of its
  // own.
  if (read.systemError != 0) return CodedReason::OfSystem(read.systemError);
  switch (read.kind) {
    case PictureRead::UnknownFormat:
      return CodedReason::Of(ReasonCode::PictureUnknownType);
    case PictureRead::TooLarge:
      return CodedReason::Of(ReasonCode::PictureTooLarge);
    case PictureRead::NotRegularFile:
      return CodedReason::Of(ReasonCode::NotRegularFile);
    case PictureRead::LoadError:
      return CodedReason::Of(ReasonCode::PictureUnreadable);
    case PictureRead::Ok:
      break;
  }
  return {};
}

}  // namespace

PictureFileIntake TakeInPixels(const Bitmap& picture, const PictureChoices& choices,
                               int sourceWidth, int sourceHeight) {
  PictureFileIntake taken;
  try {
    taken.intake = TakeInPicture(picture, choices, sourceWidth, sourceHeight);
  } catch (...) {
    // The kind and the code keep their defaults here; only the reason text tells what was thrown.
    taken.reason = CaughtErrorReason();
    return taken;
  }
  // Every refusal that did not throw ends here as too small. The size reported is the source's,
  // which may differ from the bitmap's: a 100 x 200 source under Crop gives "100 x 200, smaller
  // than 120 x 112".
  if (!taken.intake.Ok()) {
    taken.kind = PictureFileIntake::TooSmall;
    taken.coded = CodedReason::Of(ReasonCode::PictureTooSmall,
                                  static_cast<std::uint64_t>(taken.intake.sourceWidth),
                                  static_cast<std::uint64_t>(taken.intake.sourceHeight));
    taken.reason = std::to_string(taken.intake.sourceWidth) + " x " +
                   std::to_string(taken.intake.sourceHeight) + ", smaller than 120 x 112";
    return taken;
  }
  taken.kind = PictureFileIntake::Taken;
  return taken;
}

PictureFileIntake TakeInPictureFile(const PictureReader& reader, const std::string& path,
                                    const PictureChoices& choices) {
  PictureRead load;
  try {
    load = reader.Read(path, choices.placement);
  } catch (...) {
    return {PictureFileIntake::Unreadable, CaughtErrorReason(), {}, {}};
  }
  if (load.kind != PictureRead::Ok) {
    // The braces evaluate left to right, so the reason is already moved out when CodeOf runs;
    // CodeOf must therefore read only the system error and the kind.
    return {load.kind == PictureRead::NotRegularFile ? PictureFileIntake::NotRegularFile
                                                     : PictureFileIntake::Unreadable,
            load.reason.empty() ? "cannot be read as a picture" : std::move(load.reason),
            {},
            CodeOf(load)};
  }
  return TakeInPixels(load.bitmap, choices, load.sourceWidth, load.sourceHeight);
}

}  // namespace tessellon
