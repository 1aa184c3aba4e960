// SPDX-License-Identifier: GPL-3.0-or-later
// The picture codec on arbitrary input. The first 16384 bytes (zero-padded)
// are a picture block: it must decode, and the decoded picture, reduced and
// encoded, must decode again to exactly the reduced picture. Bytes past the
// block, when there are any, are taken as raw red-green-blue pixels of a
// 120 x 112 picture (repeated to fill it), which reaches the merge passes
// with many colours; the same round trip must hold for it.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

#include "picture/codec.h"

namespace {

using namespace tessellon;

void Check(bool condition) {
  if (!condition) std::abort();
}

void RoundTrip(const Bitmap& picture) {
  Bitmap reduced = picture;
  const PaletteTable palette = *ReducePalette(reduced);
  Check(reduced.Width() == kPictureWidth && reduced.Height() == kPictureHeight);
  Check(palette[0] == 0);
  const int used = UsedPaletteCount(palette);
  std::set<TColor> colours;
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const TColor colour = reduced.Pixel(x, y);
      colours.insert(colour);
      // The repaint (vector search) agrees with NearestPaletteIndex (plain loop).
      const std::uint8_t index = NearestPaletteIndex(palette, picture.Pixel(x, y));
      Check(index >= 1 && index < used);
      Check(colour == palette[index]);
    }
  }
  Check(colours.size() <= 63);
  std::array<std::uint8_t, kPictureBlockSize> block;
  block.fill(0xA5);
  EncodePicture(reduced, palette, block);
  for (std::size_t i = 0; i < 4; ++i) Check(block[i] == 0);
  for (std::size_t i = kPictureDataLength; i < kPictureBlockSize; ++i) Check(block[i] == 0);
  Bitmap decoded;
  DecodePicture(block, decoded);
  Check(decoded == reduced);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, kPictureBlockSize> block{};
  std::memcpy(block.data(), data, size < block.size() ? size : block.size());
  Bitmap picture;
  DecodePicture(block, picture);
  Check(picture.Width() == kPictureWidth && picture.Height() == kPictureHeight);
  RoundTrip(picture);

  if (size > kPictureBlockSize) {
    const std::uint8_t* pixels = data + kPictureBlockSize;
    const std::size_t count = size - kPictureBlockSize;
    Bitmap raw(kPictureWidth, kPictureHeight);
    std::uint8_t* out = raw.Data();
    const std::size_t total = raw.Stride() * kPictureHeight;
    for (std::size_t i = 0; i < total; ++i) out[i] = pixels[i % count];
    RoundTrip(raw);
  }
  return 0;
}
