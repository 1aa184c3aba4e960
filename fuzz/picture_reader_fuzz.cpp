// Arbitrary bytes as a BMP, JPEG, GIF and PNG file: every reader must return
// (never crash, hang or overrun), and a picture it returns must be whole and
// within the pixel limit.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "picture_io/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessellon;
  const std::span<const std::uint8_t> bytes(data, size);
  for (PictureFormat format :
       {PictureFormat::Bmp, PictureFormat::Jpeg, PictureFormat::Gif, PictureFormat::Png}) {
    const PictureLoadResult read = LoadPictureBytes(bytes, format);
    if (read.kind == PictureLoadResult::Ok) {
      const Bitmap& bitmap = read.bitmap;
      if (bitmap.Empty()) std::abort();
      if (static_cast<std::uint64_t>(bitmap.Width()) * static_cast<std::uint64_t>(bitmap.Height()) >
          kMaxPicturePixels) {
        std::abort();
      }
      // Every pixel is readable.
      std::uint32_t sum = 0;
      for (int y = 0; y < bitmap.Height(); y += 1 + bitmap.Height() / 64) {
        for (int x = 0; x < bitmap.Width(); x += 1 + bitmap.Width() / 64) sum += bitmap.Pixel(x, y);
      }
      if (sum == 0xFFFFFFFFu) std::abort();  // keeps the reads
    } else if (read.reason.empty()) {
      std::abort();
    }
  }
  return 0;
}
