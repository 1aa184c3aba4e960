// SPDX-License-Identifier: GPL-3.0-or-later
// DecodePicture, EncodePicture and TileOrder: the picture block's layout both ways.
#include "picture/codec.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "container/list_ops.h"
#include "container/names.h"

namespace tessellon {
namespace {

using Block = std::array<std::uint8_t, kPictureBlockSize>;

// Starts from BlankPictureBlock's result instead of zeros, so the decoding tests change only the
// palette and tile bytes they are about. ZeroPaletteWritesZeroData also takes it as the exact
// output expected for a palette of zeros.
Block BlankBlock() {
  Block block{};
  BlankPictureBlock(block);
  return block;
}

// A palette whose entry k (1..63) is a distinct colour with no black.
PaletteTable DistinctPalette() {
  // Entry 0 stays 0, so a pixel with index 0 decodes to black and stands apart from the other 63.
  // Red is 4k, from 4 to 252, which alone keeps the entries distinct and non-zero; entry 63 comes
  // out as red 252, green 3, blue 27.
  PaletteTable palette{};
  for (std::size_t k = 1; k < 64; ++k) {
    palette[k] = MakeColor(static_cast<std::uint8_t>(4 * k), static_cast<std::uint8_t>(255 - 4 * k),
                           static_cast<std::uint8_t>(k * 37 % 256));
  }
  return palette;
}

// Stores each entry as green, red, a skipped byte, blue, from offset 8 up to 263, just before the
// tiles. The third byte keeps what the block held; PaletteByteOrder shows that decoding ignores
// it.
void WritePalette(Block& block, const PaletteTable& palette) {
  for (std::size_t k = 0; k < 64; ++k) {
    block[8 + 4 * k] = GreenOf(palette[k]);
    block[9 + 4 * k] = RedOf(palette[k]);
    block[11 + 4 * k] = BlueOf(palette[k]);
  }
}

// Decodes one packed row and returns its eight palette indices. Each entry's red equals its own
// number, so the red channel of a decoded pixel is the index itself. The six bytes go to the first
// row of tile 0, which shows at pixels (0,0) to (7,0).
std::array<int, 8> DecodeRow(std::array<std::uint8_t, 6> bytes) {
  Block block = BlankBlock();
  PaletteTable palette{};
  for (std::size_t k = 0; k < 64; ++k) palette[k] = MakeColor(static_cast<std::uint8_t>(k), 1, 2);
  WritePalette(block, palette);
  std::copy(bytes.begin(), bytes.end(), block.begin() + kTilesOffset);
  Bitmap bitmap;
  DecodePicture(block, bitmap);
  std::array<int, 8> row{};
  for (int x = 0; x < 8; ++x) row[static_cast<std::size_t>(x)] = RedOf(bitmap.Pixel(x, 0));
  return row;
}

TEST(TileOrder, PlacesTilesInTheConsoleOrder) {
  // Tile number at each place, tile rows top to bottom.
  const int table[14][15] = {
      {0, 4, 8, 12, 56, 60, 64, 68, 112, 116, 120, 124, 168, 172, 176},
      {1, 5, 9, 13, 57, 61, 65, 69, 113, 117, 121, 125, 169, 173, 177},
      {2, 6, 10, 14, 58, 62, 66, 70, 114, 118, 122, 126, 170, 174, 178},
      {3, 7, 11, 15, 59, 63, 67, 71, 115, 119, 123, 127, 171, 175, 179},
      {16, 20, 24, 28, 72, 76, 80, 84, 128, 132, 136, 140, 180, 184, 188},
      {17, 21, 25, 29, 73, 77, 81, 85, 129, 133, 137, 141, 181, 185, 189},
      {18, 22, 26, 30, 74, 78, 82, 86, 130, 134, 138, 142, 182, 186, 190},
      {19, 23, 27, 31, 75, 79, 83, 87, 131, 135, 139, 143, 183, 187, 191},
      {32, 36, 40, 44, 88, 92, 96, 100, 144, 148, 152, 156, 192, 196, 200},
      {33, 37, 41, 45, 89, 93, 97, 101, 145, 149, 153, 157, 193, 197, 201},
      {34, 38, 42, 46, 90, 94, 98, 102, 146, 150, 154, 158, 194, 198, 202},
      {35, 39, 43, 47, 91, 95, 99, 103, 147, 151, 155, 159, 195, 199, 203},
      {48, 50, 52, 54, 104, 106, 108, 110, 160, 162, 164, 166, 204, 206, 208},
      {49, 51, 53, 55, 105, 107, 109, 111, 161, 163, 165, 167, 205, 207, 209},
  };
  // The table is indexed by place and TileOrder by tile number, so this checks the inverse
  // mapping. Each number from 0 to 209 stands in the table once, so all 210 entries get checked.
  // Tiles run down groups four high, then across: tile 4 is at column 1, row 0, tile 16 starts the
  // next group down at row 4, and tile 48 starts the last group, only two high, at row 12.
  for (int row = 0; row < 14; ++row) {
    for (int column = 0; column < 15; ++column) {
      const TilePlace place = TileOrder[static_cast<std::size_t>(table[row][column])];
      EXPECT_EQ(place.column, column) << "tile " << table[row][column];
      EXPECT_EQ(place.row, row) << "tile " << table[row][column];
    }
  }
}

// A tile's 48 bytes in the block show as one 8 x 8 square of the picture:
// tiles at the ends of the console's bands, placed by hand.
TEST(DecodePicture, EachTilesBytesShowAtItsPlace) {
  struct Case {
    std::size_t tile;
    int column;
    int row;
  };
  const Case cases[] = {{0, 0, 0},   {1, 0, 1},    {4, 1, 0},    {48, 0, 12},
                        {55, 3, 13}, {168, 12, 0}, {179, 14, 3}, {209, 14, 13}};
  Block block = BlankBlock();
  const PaletteTable palette = DistinctPalette();
  WritePalette(block, palette);
  Bitmap before;
  // The tile bytes are still blank here, so this is the reference that the marked copies are
  // compared with.
  DecodePicture(block, before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tile);
    // A fresh copy for each case keeps the marks of earlier tiles out of the comparison.
    Block marked = block;
    // A tile takes 8 rows of 6 bytes. Tile 209 starts at 264 + 48 * 209 = 10296 and ends just
    // before 10344. Filling it with 0xFF sets all its 6-bit indices to 63.
    const std::size_t start = kTilesOffset + 48 * c.tile;
    std::fill(marked.begin() + static_cast<long>(start),
              marked.begin() + static_cast<long>(start + 48), 0xFF);
    Bitmap after;
    DecodePicture(marked, after);
    int changed = 0;
    for (int y = 0; y < 112; ++y) {
      for (int x = 0; x < 120; ++x) {
        const bool inTile = x / 8 == c.column && y / 8 == c.row;
        EXPECT_EQ(after.Pixel(x, y), inTile ? palette[63] : before.Pixel(x, y)) << x << "," << y;
        changed += after.Pixel(x, y) != before.Pixel(x, y) ? 1 : 0;
      }
    }
    // Guards the check above against passing by accident: if the marked colour equalled the one
    // already shown, the pixels could match without the tile having any visible effect.
    EXPECT_EQ(changed, 64);
  }
}

TEST(RowLayout, DecodesKnownRowsToTheirPixels) {
  // Each byte pair is a 16-bit word, high byte first, and the words run from low to high, giving X
  // = 0x1C61440C2040. Pixel k is bits 6k to 6k + 5 of X. Pixel 2 straddles the first two words:
  // 0x2040 >> 12 gives 2, and the low two bits of 0x440C add nothing.
  EXPECT_EQ(DecodeRow({0x20, 0x40, 0x44, 0x0C, 0x1C, 0x61}),
            (std::array<int, 8>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(DecodeRow({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
            (std::array<int, 8>{63, 63, 63, 63, 63, 63, 63, 63}));
  EXPECT_EQ(DecodeRow({0x10, 0, 0, 0, 0, 0}), (std::array<int, 8>{0, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(DecodeRow({0, 0, 0, 0, 0x04, 0}), (std::array<int, 8>{0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(RowLayout, EncodesPixelsToTheKnownRows) {
  const PaletteTable palette = DistinctPalette();
  // Filling with entry 1 makes every pixel that isn't set below encode as index 1, which the check
  // of row 2 relies on.
  Bitmap bitmap(120, 112, palette[1]);
  // Tile 0: row 0 holds indices 1 to 8 (the encoder never chooses index 0),
  // row 1 index 63 everywhere, row 2 (like the rest) index 1 everywhere.
  for (int x = 0; x < 8; ++x) bitmap.SetPixel(x, 0, palette[static_cast<std::size_t>(x + 1)]);
  for (int x = 0; x < 8; ++x) bitmap.SetPixel(x, 1, palette[63]);
  Block block{};
  EncodePicture(bitmap, palette, block);
  // 1..8: X = sum (k+1) << 6k.
  std::uint64_t x = 0;
  // The cast to 64 bits must come before the shift: pixel 7 is shifted by 42, beyond a 32-bit int.
  for (int k = 0; k < 8; ++k) x |= static_cast<std::uint64_t>(k + 1) << (6 * k);
  const std::array<std::uint8_t, 6> expected0 = {
      static_cast<std::uint8_t>(x >> 8),  static_cast<std::uint8_t>(x),
      static_cast<std::uint8_t>(x >> 24), static_cast<std::uint8_t>(x >> 16),
      static_cast<std::uint8_t>(x >> 40), static_cast<std::uint8_t>(x >> 32)};
  // Offsets 264, 270 and 276 are the first three rows of tile 0, six bytes each.
  EXPECT_TRUE(std::equal(expected0.begin(), expected0.end(), block.begin() + 264));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(block[270 + static_cast<std::size_t>(i)], 0xFF);
  // A row of index 1 everywhere: 10 41 41 04 04 10.
  const std::array<std::uint8_t, 6> ones = {0x10, 0x41, 0x41, 0x04, 0x04, 0x10};
  EXPECT_TRUE(std::equal(ones.begin(), ones.end(), block.begin() + 276));
}

TEST(DecodePicture, ZeroBlockIsBlack) {
  Block block{};
  // The 5 x 5 size and the colour must both be gone afterwards: decoding replaces the bitmap's
  // size as well as its pixels. The header is all zeros here, so decoding doesn't depend on the
  // characters that the encoder puts there.
  Bitmap bitmap(5, 5, MakeColor(1, 2, 3));
  DecodePicture(block, bitmap);
  EXPECT_EQ(bitmap, Bitmap(120, 112, 0));
}

TEST(DecodePicture, PaletteByteOrder) {
  Block block = BlankBlock();
  // Entry 0 = 12 34 99 56, used by every pixel.
  block[8] = 0x12;
  block[9] = 0x34;
  block[10] = 0x99;
  block[11] = 0x56;
  Bitmap bitmap;
  DecodePicture(block, bitmap);
  EXPECT_EQ(bitmap.Pixel(0, 0), MakeColor(0x34, 0x12, 0x56));
  // All tile indices are 0 in a blank block, so entry 0 must colour the whole picture. Entry 0 is
  // thus an ordinary colour when decoding, although the encoder avoids it.
  EXPECT_EQ(bitmap, Bitmap(120, 112, MakeColor(0x34, 0x12, 0x56)));
}

TEST(DecodePicture, IgnoresHeaderAndTail) {
  std::mt19937 random(7);
  Block block{};
  for (auto& byte : block) byte = static_cast<std::uint8_t>(random());
  Bitmap first;
  DecodePicture(block, first);
  // XOR with a non-zero constant changes every byte for certain, where fresh random values could
  // repeat the old ones. The loop below does the same from kPictureDataLength to the end of the
  // block.
  for (std::size_t i = 0; i < 8; ++i) block[i] ^= 0x5A;
  for (std::size_t i = kPictureDataLength; i < kPictureBlockSize; ++i) block[i] ^= 0xA5;
  Bitmap second;
  DecodePicture(block, second);
  EXPECT_EQ(first, second);
}

TEST(DecodePicture, FirstRowOfTileOneIsPixelsRowEight) {
  Block block = BlankBlock();
  PaletteTable palette = DistinctPalette();
  WritePalette(block, palette);
  Bitmap before;
  DecodePicture(block, before);
  // Offset 312 is 264 + 48, the start of tile 1. That tile lies below tile 0, not to its right, so
  // its first six bytes are pixels 0 to 7 of picture row 8.
  for (std::size_t i = 312; i < 318; ++i) block[i] = 0xFF;
  Bitmap after;
  DecodePicture(block, after);
  for (int y = 0; y < 112; ++y) {
    for (int x = 0; x < 120; ++x) {
      if (y == 8 && x < 8) {
        EXPECT_EQ(after.Pixel(x, y), palette[63]);
      } else {
        EXPECT_EQ(after.Pixel(x, y), before.Pixel(x, y)) << x << "," << y;
      }
    }
  }
}

TEST(DecodePicture, EveryPlaceOfEveryTile) {
  // Tile t holds index (t % 63) + 1 everywhere; each pixel shows its tile.
  Block block = BlankBlock();
  const PaletteTable palette = DistinctPalette();
  WritePalette(block, palette);
  for (std::size_t t = 0; t < 210; ++t) {
    // Runs through 1 to 63 and starts over: tile 62 gets index 63 and tile 63 gets index 1 again.
    // Index 0 is left out, so a tile that stayed black would show up.
    const std::uint64_t index = t % 63 + 1;
    std::uint64_t row = 0;
    for (int k = 0; k < 8; ++k) row |= index << (6 * k);
    for (std::size_t r = 0; r < 8; ++r) {
      // Packs the row by hand, independently of EncodePicture, so that an error shared by encoder
      // and decoder can't cancel out. Each pair of bytes has its high byte first.
      std::uint8_t* b = &block[264 + 48 * t + 6 * r];
      b[0] = static_cast<std::uint8_t>(row >> 8);
      b[1] = static_cast<std::uint8_t>(row);
      b[2] = static_cast<std::uint8_t>(row >> 24);
      b[3] = static_cast<std::uint8_t>(row >> 16);
      b[4] = static_cast<std::uint8_t>(row >> 40);
      b[5] = static_cast<std::uint8_t>(row >> 32);
    }
  }
  Bitmap bitmap;
  DecodePicture(block, bitmap);
  for (std::size_t t = 0; t < 210; ++t) {
    // The expected place comes from TileOrder itself, so this test ties the decoder to that table,
    // while PlacesTilesInTheConsoleOrder checks the table against numbers written out by hand.
    const TilePlace place = TileOrder[t];
    for (int k = 0; k < 64; ++k) {
      EXPECT_EQ(bitmap.Pixel(8 * place.column + k % 8, 8 * place.row + k / 8), palette[t % 63 + 1]);
    }
  }
}

TEST(EncodePicture, OneColourPicture) {
  const TColor colour = MakeColor(200, 100, 50);
  Bitmap bitmap(120, 112, colour);
  const PaletteTable palette = *BuildPalette(bitmap);
  Block block{};
  // Filling with a non-zero value first reveals any byte the encoder leaves unwritten, such as
  // those in the unused palette entries and the tail that must come out as 0.
  block.fill(0xEE);
  EncodePicture(bitmap, palette, block);
  EXPECT_EQ(block[4], '0');
  EXPECT_EQ(block[7], '1');
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(block[i], 0);
  EXPECT_EQ(block[12], 100);  // entry 1: green, red, 0, blue
  EXPECT_EQ(block[13], 200);
  EXPECT_EQ(block[14], 0);
  EXPECT_EQ(block[15], 50);
  for (std::size_t i = 8; i < 12; ++i) EXPECT_EQ(block[i], 0);
  // Entries 2 to 63 fill bytes 16 to 263 and stay zero, since the picture has just one colour.
  for (std::size_t i = 16; i < 264; ++i) EXPECT_EQ(block[i], 0) << i;
  const std::array<std::uint8_t, 6> ones = {0x10, 0x41, 0x41, 0x04, 0x04, 0x10};
  // 210 tiles of 8 rows make 1680 rows, so every row of the picture must hold index 1.
  for (std::size_t row = 0; row < 1680; ++row) {
    ASSERT_TRUE(
        std::equal(ones.begin(), ones.end(), block.begin() + 264 + 6 * static_cast<long>(row)));
  }
  for (std::size_t i = kPictureDataLength; i < kPictureBlockSize; ++i) ASSERT_EQ(block[i], 0) << i;
}

// Black is the one colour here that doesn't survive the round trip: it is stored in entry 1 with
// red 1 and comes back as MakeColor(1, 0, 0). Tests that expect an exact round trip must avoid
// black or have it replaced beforehand.
TEST(EncodePicture, BlackIsStoredAsRedOne) {
  Bitmap bitmap(120, 112, 0);
  const PaletteTable palette = *BuildPalette(bitmap);
  Block block{};
  EncodePicture(bitmap, palette, block);
  EXPECT_EQ(block[12], 0);
  EXPECT_EQ(block[13], 1);
  EXPECT_EQ(block[14], 0);
  EXPECT_EQ(block[15], 0);
  Bitmap decoded;
  DecodePicture(block, decoded);
  EXPECT_EQ(decoded, Bitmap(120, 112, MakeColor(1, 0, 0)));
}

TEST(EncodePicture, ZeroPaletteWritesZeroData) {
  Bitmap bitmap(120, 112, MakeColor(9, 8, 7));
  Block block{};
  // The old contents must be overwritten completely, header and tail included, for the block to
  // equal a blank one. With no usable entry in the palette, the pixels fall back to index 0.
  block.fill(0x33);
  EncodePicture(bitmap, PaletteTable{}, block);
  Block expected = BlankBlock();
  EXPECT_EQ(block, expected);
}

TEST(EncodePicture, SamePaletteTwiceAndPaletteOfAnotherPicture) {
  Bitmap red(120, 112, MakeColor(255, 0, 0));
  Bitmap blue(120, 112, MakeColor(0, 0, 255));
  const PaletteTable redPalette = *BuildPalette(red);
  Block first{}, second{};
  EncodePicture(red, redPalette, first);
  EncodePicture(red, redPalette, second);
  EXPECT_EQ(first, second);
  const PaletteTable bluePalette = *BuildPalette(blue);
  // Reuses the block of the earlier encoding without clearing it. The only colour to choose is
  // blue, however far from red, because the encoder doesn't fall back to the black entry 0.
  EncodePicture(red, bluePalette, second);
  EXPECT_NE(first, second);
  Bitmap decoded;
  DecodePicture(second, decoded);
  EXPECT_EQ(decoded, blue) << "the red picture is stored with the blue palette";
}

TEST(EncodePicture, PixelsBeyondThePictureHaveNoEffect) {
  std::mt19937 random(3);
  Bitmap big(200, 150);
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 200; ++x)
      big.SetPixel(x, y,
                   MakeColor(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                             static_cast<std::uint8_t>(random() % 4)));
  }
  Bitmap cut = big;
  cut.Resize(120, 112);
  const PaletteTable palette = *BuildPalette(cut);
  // Compares the optional result directly with a palette, so an empty result fails the test too.
  EXPECT_EQ(BuildPalette(big), palette);
  Block fromBig{}, fromCut{};
  EncodePicture(big, palette, fromBig);
  EncodePicture(cut, palette, fromCut);
  EXPECT_EQ(fromBig, fromCut);
}

TEST(EncodePicture, RefusesSmallPictures) {
  Block block{};
  block.fill(7);
  // The first two are one pixel short in a single dimension, so width and height are checked
  // separately; the last is an empty bitmap.
  for (const Bitmap& small : {Bitmap(119, 112), Bitmap(120, 111), Bitmap()}) {
    const PictureStoreOutcome outcome = EncodePicture(small, PaletteTable{}, block);
    EXPECT_EQ(outcome.kind, PictureStoreOutcome::TooSmall);
    EXPECT_EQ(outcome.reason, "picture smaller than 120 x 112");
  }
  // Byte 100 is the green of entry 23 (8 + 4 * 23), which writing this zero palette would have
  // changed from 7 to 0.
  EXPECT_EQ(block[100], 7) << "nothing written";
}

TEST(EncodePicture, AtMost63ColoursComeBackExactly) {
  std::mt19937 random(11);
  std::vector<TColor> colours;
  // 63 is the limit because entry 0 isn't used for pixels. The | 1 keeps red odd, so no colour is
  // black, which would come back as red 1. The order of the three random() calls may differ
  // between compilers, but the result is compared only with its own source.
  for (int i = 0; i < 63; ++i)
    colours.push_back(MakeColor(static_cast<std::uint8_t>(random() | 1),
                                static_cast<std::uint8_t>(random()),
                                static_cast<std::uint8_t>(random())));
  Bitmap bitmap(120, 112);
  for (int y = 0; y < 112; ++y) {
    for (int x = 0; x < 120; ++x) bitmap.SetPixel(x, y, colours[random() % colours.size()]);
  }
  const PaletteTable palette = *BuildPalette(bitmap);
  Block block{};
  EncodePicture(bitmap, palette, block);
  Bitmap decoded;
  DecodePicture(block, decoded);
  EXPECT_EQ(decoded, bitmap);
}

// Draws one noise value per pixel, from 0 to 23, and uses it for all three channels, so a seed
// gives the same picture with every compiler. Channels wrap at 256, which puts hard jumps into the
// gradients: at x = 119, noise 18 turns red from 255 into 0.
Bitmap PhotoLike(std::uint32_t seed, int width = 120, int height = 112) {
  std::mt19937 random(seed);
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int noise = static_cast<int>(random() % 24);
      bitmap.SetPixel(x, y,
                      MakeColor(static_cast<std::uint8_t>((x * 2 + noise) % 256),
                                static_cast<std::uint8_t>((y * 2 + x + noise) % 256),
                                static_cast<std::uint8_t>((255 - y + noise / 2) % 256)));
    }
  }
  return bitmap;
}

TEST(EncodePicture, DecodeOfEncodeIsTheReducedPicture) {
  std::vector<Bitmap> pictures;
  for (std::uint32_t seed = 1; seed <= 4; ++seed) pictures.push_back(PhotoLike(seed));
  // Larger than the block's picture, so it also checks that the reduction cuts it to 120 x 112.
  pictures.push_back(PhotoLike(9, 300, 200));
  std::mt19937 random(5);
  Bitmap noise(120, 112);  // 13440 (nearly all distinct) random colours
  for (int y = 0; y < 112; ++y) {
    for (int x = 0; x < 120; ++x) noise.SetPixel(x, y, random() & 0xFFFFFF);
  }
  pictures.push_back(noise);
  Bitmap blackAndRed(120, 112, 0);  // black and red 1 share one colour in the block
  for (int x = 0; x < 120; ++x) blackAndRed.SetPixel(x, 5, MakeColor(1, 0, 0));
  pictures.push_back(blackAndRed);
  Bitmap gradient(120, 112);
  for (int y = 0; y < 112; ++y) {
    for (int x = 0; x < 120; ++x)
      gradient.SetPixel(x, y,
                        MakeColor(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0));
  }
  pictures.push_back(gradient);
  for (Bitmap& picture : pictures) {
    // ReducePalette changes the picture in place as well as returning the palette, so the
    // comparison at the end is with the reduced pixels, not the source. It holds only if the
    // reduction leaves colours the block can store exactly; in blackAndRed, black must already
    // have become red 1.
    const PaletteTable palette = *ReducePalette(picture);
    ASSERT_EQ(picture.Width(), 120);
    ASSERT_EQ(picture.Height(), 112);
    Block block{};
    EncodePicture(picture, palette, block);
    Bitmap decoded;
    DecodePicture(block, decoded);
    EXPECT_EQ(decoded, picture);
  }
}

}  // namespace
}  // namespace tessellon
