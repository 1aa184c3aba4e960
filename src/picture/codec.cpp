// SPDX-License-Identifier: GPL-3.0-or-later
// DecodePicture and EncodePicture: the picture block layout in both directions.
#include "picture/codec.h"

#include <algorithm>

#include "picture/nearest_search.h"

namespace tessellon {
namespace {

// Translates between a picture block and a bitmap. Both directions walk the tiles through
// TileOrder and treat each 8-pixel tile row as a 48-bit number of palette indices, so a change to
// the bit layout has to be made in both functions. Decoding looks each index up in the block's
// colour table; encoding searches the given palette for each pixel's index.
static_assert(TileOrder[0] == TilePlace{0, 0});
static_assert(TileOrder[1] == TilePlace{0, 1});
static_assert(TileOrder[4] == TilePlace{1, 0});
// Three full cells of 16 tiles come before tile 48. The cell it opens is only 2 tiles high, so it
// holds 8 tiles and the next cell column starts at 56.
static_assert(TileOrder[48] == TilePlace{0, 12});
static_assert(TileOrder[56] == TilePlace{4, 0});
static_assert(TileOrder[209] == TilePlace{14, 13});
static_assert(kTilesOffset + kTileCount * kTileBytes == kPictureDataLength);

constexpr std::size_t kRowBytes = 6;

}  // namespace

void DecodePicture(ConstPictureBytes block, Bitmap& bitmap) {
  // Colour table: entry k at 8 + 4k holds green, red, (ignored), blue.
  std::uint8_t colours[64][3];
  for (std::size_t k = 0; k < 64; ++k) {
    const std::uint8_t* entry = &block[kPaletteOffset + 4 * k];
    colours[k][0] = entry[1];
    colours[k][1] = entry[0];
    colours[k][2] = entry[3];
  }
  // Every pixel is overwritten below, so a bitmap already of this size keeps its buffer.
  if (bitmap.Width() != kPictureWidth || bitmap.Height() != kPictureHeight) {
    bitmap = Bitmap(kPictureWidth, kPictureHeight);
  }
  std::uint8_t* pixels = bitmap.Data();
  const std::size_t stride = bitmap.Stride();
  for (std::size_t t = 0; t < kTileCount; ++t) {
    const TilePlace place = TileOrder[t];
    const std::uint8_t* tile = &block[kTilesOffset + kTileBytes * t];
    for (std::size_t r = 0; r < 8; ++r) {
      const std::uint8_t* b = tile + kRowBytes * r;
      // Three 16-bit words, high byte first, make the 48-bit row; 6 bits per index.
      const std::uint64_t row =
          (static_cast<std::uint64_t>(b[0]) << 8 | b[1]) |
          (static_cast<std::uint64_t>(b[2]) << 24 | static_cast<std::uint64_t>(b[3]) << 16) |
          (static_cast<std::uint64_t>(b[4]) << 40 | static_cast<std::uint64_t>(b[5]) << 32);
      // For tile 48, at column 0 and row 12, the first row starts at y = 96, byte 96 * 360 =
      // 34560.
      std::uint8_t* out =
          pixels + (8 * std::size_t{place.row} + r) * stride + 8 * std::size_t{place.column} * 3;
      for (std::size_t k = 0; k < 8; ++k) {
        // The leftmost pixel sits in the lowest 6 bits; the mask keeps the index within the 64
        // colours whatever the block holds.
        const std::uint8_t* colour = colours[(row >> (6 * k)) & 63];
        out[3 * k] = colour[0];
        out[3 * k + 1] = colour[1];
        out[3 * k + 2] = colour[2];
      }
    }
  }
}

PictureStoreOutcome EncodePicture(const Bitmap& bitmap, const PaletteTable& palette,
                                  PictureBytes block) {
  if (bitmap.Width() < kPictureWidth || bitmap.Height() < kPictureHeight) {
    return {PictureStoreOutcome::TooSmall, "picture smaller than 120 x 112"};
  }
  BlankPictureBlock(block);
  for (std::size_t k = 0; k < 64; ++k) {
    std::uint8_t* entry = &block[kPaletteOffset + 4 * k];
    entry[0] = GreenOf(palette[k]);
    entry[1] = RedOf(palette[k]);
    entry[2] = 0;
    entry[3] = BlueOf(palette[k]);
  }

  const detail::NearestSearch search(palette);
  // After ReducePalette the picture holds only palette colours, so most
  // pixels repeat a colour just seen: remember the last few answers.
  constexpr std::size_t kCacheSize = 256;
  TColor cachedColour[kCacheSize];
  // Left unset: an index is read only once its slot's colour matches, which the fill below rules
  // out until the slot is written.
  std::uint8_t cachedIndex[kCacheSize];
  std::fill_n(cachedColour, kCacheSize, 0xFFFFFFFFu);  // no TColor from a pixel has bits 24-31
  auto indexOf = [&](TColor colour) {
    // The product wraps at 32 bits and its top 8 bits pick the slot, so the shift must match
    // kCacheSize. Colour 1 lands in slot 158. Colours sharing a slot evict each other, which costs
    // a new search but never gives a wrong index.
    const std::size_t slot = (colour * 2654435761u) >> 24;
    if (cachedColour[slot] != colour) {
      cachedColour[slot] = colour;
      cachedIndex[slot] = search.Find(colour);
    }
    return cachedIndex[slot];
  };

  for (std::size_t t = 0; t < kTileCount; ++t) {
    const TilePlace place = TileOrder[t];
    std::uint8_t* tile = &block[kTilesOffset + kTileBytes * t];
    for (int r = 0; r < 8; ++r) {
      const int y = 8 * place.row + r;
      std::uint64_t row = 0;
      for (int k = 0; k < 8; ++k) {
        // An index of 64 or more would spill into the next pixel's bits.
        row |= static_cast<std::uint64_t>(indexOf(bitmap.Pixel(8 * place.column + k, y)))
               << (6 * k);
      }
      std::uint8_t* b = tile + kRowBytes * static_cast<std::size_t>(r);
      for (int word = 0; word < 3; ++word) {
        // The lowest 16 bits go first, high byte before low: indices 1, 2 and then zeros make row
        // 129, stored as 0, 129, 0, 0, 0, 0.
        b[2 * word] = static_cast<std::uint8_t>(row >> (16 * word + 8));
        b[2 * word + 1] = static_cast<std::uint8_t>(row >> (16 * word));
      }
    }
  }
  return {};
}

}  // namespace tessellon
