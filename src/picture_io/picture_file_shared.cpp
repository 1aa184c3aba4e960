// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_io/picture_file_shared.h"

#include <algorithm>

#include "container/safe_write.h"

namespace tessellon {

// Maps a placement to a decode request and a path to a format, and turns the outcome of an atomic
// write into a save result that tells a failed create from a failed write. The functions share no
// state and need no order of calls. The format is judged from the name alone, without opening the
// file.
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
  }
  return "";
}

PictureRequest RequestFor(Placement placement) {
  if (placement == Placement::Crop) return {PictureRequest::TopLeft, kPictureWidth, kPictureHeight};
  // Cover lets a JPEG be decoded smaller: for 1000 x 1000, CoverScaleDenominator gives 8, since
  // 125 x 125 still covers 120 x 112.
  return {PictureRequest::Cover, kPictureWidth, kPictureHeight};
}

std::optional<PictureFormat> PictureFormatFromPath(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  // A dot before the last slash belongs to a folder: in "a.b/c" the dot is at 1 and the slash at
  // 3, so there is no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) {
    // Only ASCII letters are folded, so the result does not depend on the locale and other bytes
    // stay as they are.
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  if (extension == "bmp") return PictureFormat::Bmp;
  if (extension == "jpg" || extension == "jpeg") return PictureFormat::Jpeg;
  if (extension == "gif") return PictureFormat::Gif;
  if (extension == "png") return PictureFormat::Png;
  return std::nullopt;
}

PictureSaveResult WritePictureFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  const SafeWriteResult written =
      WriteFileAtomically(path, [&](const ByteSink& sink) { return sink(bytes); });
  if (written.kind == SafeWriteResult::CreateFailure)
    return {PictureSaveResult::CreateFailure, "cannot create the file: " + written.reason};
  if (written.kind == SafeWriteResult::WriteFailure)
    return {PictureSaveResult::WriteFailure, "cannot write the file: " + written.reason};
  // Any other kind counts as saved: the default result is Saved with an empty reason.
  return {};
}

}  // namespace tessellon
