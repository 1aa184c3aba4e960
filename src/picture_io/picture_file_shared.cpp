// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_io/picture_file_shared.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "container/file_names.h"
#include "container/safe_write.h"

namespace tessellon {

// Holds the steps that loading and saving pictures share around the decoders. On the way in, a
// path's extension selects a format, a placement becomes a request, and RequestedPart limits that
// request to the picture's real size. Results leave through two small builders, one for failures
// and one for decoded pictures. Saving hands finished bytes to an atomic write and turns its
// failures into readable reasons. The functions share no mutable state.
const char* PictureFormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Bmp:
      return "bmp";
    case PictureFormat::Jpeg:
      return "jpeg";
    case PictureFormat::Gif:
      return "gif";
    case PictureFormat::Png:
      return "png";
    case PictureFormat::Webp:
      return "webp";
  }
  return "";
}

PictureRequest RequestFor(Placement placement) {
  if (placement == Placement::Crop) return {PictureRequest::TopLeft, kPictureWidth, kPictureHeight};
  return {PictureRequest::Cover, kPictureWidth, kPictureHeight};
}

// The extension alone decides, ignoring case; the file is not opened, so its content may be in
// another format.
std::optional<PictureFormat> PictureFormatFromPath(const std::string& path) {
  static constexpr struct {
    std::string_view extension;
    PictureFormat format;
  } kFormats[] = {{".bmp", PictureFormat::Bmp},   {".jpg", PictureFormat::Jpeg},
                  {".jpeg", PictureFormat::Jpeg}, {".gif", PictureFormat::Gif},
                  {".png", PictureFormat::Png},   {".webp", PictureFormat::Webp}};
  const std::string_view extension = FileExtension(path);
  for (const auto& known : kFormats) {
    if (EqualIgnoringCase(extension, known.extension)) return known.format;
  }
  return std::nullopt;
}

PictureLoadResult PictureLoadFailure(PictureLoadResult::Kind kind, std::string reason) {
  PictureLoadResult result;
  result.kind = kind;
  result.reason = std::move(reason);
  return result;
}

PictureLoadResult DecodedPicture(Bitmap bitmap, int sourceWidth, int sourceHeight) {
  PictureLoadResult result;
  result.kind = PictureLoadResult::Ok;
  // The bitmap can be smaller than this size when a TopLeft request kept only a corner.
  result.sourceWidth = sourceWidth;
  result.sourceHeight = sourceHeight;
  result.bitmap = std::move(bitmap);
  return result;
}

PictureSize RequestedPart(const PictureRequest& request, int width, int height) {
  // Cover also carries a width and height, but they describe the box to fill, so they must not cut
  // the picture.
  if (request.kind != PictureRequest::TopLeft) return {width, height};
  // A zero or negative request is raised to 1 before the picture's own size caps it: 320 x 200
  // asked of a 100 x 500 picture gives 100 x 200.
  return {std::min(width, std::max(request.width, 1)),
          std::min(height, std::max(request.height, 1))};
}

PictureSaveResult WritePictureFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  // The sink's result is passed back, so a failed write reaches the atomic writer.
  const SafeWriteResult written =
      WriteFileAtomically(path, [&](const ByteSink& sink) { return sink(bytes); });
  if (written.kind == SafeWriteResult::CreateFailure)
    return {PictureSaveResult::CreateFailure, "cannot create the file: " + written.reason};
  if (written.kind == SafeWriteResult::WriteFailure)
    return {PictureSaveResult::WriteFailure, "cannot write the file: " + written.reason};
  return {};
}

}  // namespace tessellon
