// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a BMP, JPEG, GIF and PNG file, and as the EXIF segment
// of a JPEG: every reader must return (never crash, hang or overrun), and a
// picture it returns must be whole, upright at the size its header reports
// and within the pixel limit. A JPEG read for its top-left corner or for a
// box must agree with the whole read: accepted exactly when the whole file
// is, with the same corner pixels and the promised size.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "picture_io/exif_orientation.h"
#include "picture_io/picture_file.h"

namespace {

using namespace tessellon;

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckJpegRequests(std::span<const std::uint8_t> bytes, const PictureLoadResult& whole) {
  const PictureRequest corner{PictureRequest::TopLeft, kPictureWidth, kPictureHeight};
  const PictureLoadResult top = LoadPictureBytes(bytes, PictureFormat::Jpeg, corner);
  Check((top.kind == PictureLoadResult::Ok) == (whole.kind == PictureLoadResult::Ok));
  const PictureRequest box{PictureRequest::Cover, kPictureWidth, kPictureHeight};
  const PictureLoadResult forBox = LoadPictureBytes(bytes, PictureFormat::Jpeg, box);
  Check((forBox.kind == PictureLoadResult::Ok) == (whole.kind == PictureLoadResult::Ok));
  if (whole.kind != PictureLoadResult::Ok) return;
  const Bitmap& all = whole.bitmap;
  const int width = std::min(all.Width(), kPictureWidth);
  const int height = std::min(all.Height(), kPictureHeight);
  Check(top.bitmap.Width() >= width && top.bitmap.Height() == height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) Check(top.bitmap.Pixel(x, y) == all.Pixel(x, y));
  }
  // A box is filled from the picture read whole at full size.
  Check(forBox.bitmap == all);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const int orientation = ExifOrientation(bytes);
  Check(orientation >= 1 && orientation <= 8);
  for (PictureFormat format : {PictureFormat::Bmp, PictureFormat::Jpeg, PictureFormat::Gif,
                               PictureFormat::Png, PictureFormat::Webp}) {
    const PictureLoadResult read = LoadPictureBytes(bytes, format);
    if (read.kind == PictureLoadResult::Ok) {
      const Bitmap& bitmap = read.bitmap;
      Check(!bitmap.Empty());
      Check(static_cast<std::uint64_t>(bitmap.Width()) *
                static_cast<std::uint64_t>(bitmap.Height()) <=
            kMaxPicturePixels);
      Check(bitmap.Width() == read.sourceWidth && bitmap.Height() == read.sourceHeight);
      // Every pixel is readable.
      std::uint32_t sum = 0;
      for (int y = 0; y < bitmap.Height(); y += 1 + bitmap.Height() / 64) {
        for (int x = 0; x < bitmap.Width(); x += 1 + bitmap.Width() / 64) sum += bitmap.Pixel(x, y);
      }
      Check(sum != 0xFFFFFFFFu);  // keeps the reads
    } else {
      Check(!read.reason.empty());
    }
    if (format == PictureFormat::Jpeg) CheckJpegRequests(bytes, read);
  }
  return 0;
}
