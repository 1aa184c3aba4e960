// SPDX-License-Identifier: GPL-3.0-or-later
// The picture block codec: 64-colour palette and 210 tiles of 8 x 8 pixels at
// 6 bits each, and the reduction of any picture to at most 63 colours.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "container/game.h"
#include "picture/bitmap.h"

namespace tessellon {

inline constexpr int kTileColumns = 15;
inline constexpr int kTileRows = 14;
inline constexpr int kTileCount = kTileColumns * kTileRows;  // 210
inline constexpr std::size_t kPaletteOffset = 8;
inline constexpr std::size_t kTilesOffset = 264;
inline constexpr std::size_t kTileBytes = 48;

struct TilePlace {
  std::uint8_t column;
  std::uint8_t row;
  constexpr bool operator==(const TilePlace&) const = default;
};

// The tile order's rule: cells of up to 4 x 4 tiles (cell columns start at
// tile columns 0, 4, 8, 12, the last 3 wide; cell rows at tile rows 0, 4, 8,
// 12, the last 2 high), cells taken column by column (top to bottom, then the
// next cell column), and within a cell the tiles column by column.
constexpr std::array<TilePlace, kTileCount> BuildTileOrder() {
  std::array<TilePlace, kTileCount> order{};
  int t = 0;
  for (int cellColumn = 0; cellColumn < kTileColumns; cellColumn += 4) {
    for (int cellRow = 0; cellRow < kTileRows; cellRow += 4) {
      const int columnEnd = cellColumn + 4 < kTileColumns ? cellColumn + 4 : kTileColumns;
      const int rowEnd = cellRow + 4 < kTileRows ? cellRow + 4 : kTileRows;
      for (int column = cellColumn; column < columnEnd; ++column) {
        for (int row = cellRow; row < rowEnd; ++row) {
          order[static_cast<std::size_t>(t++)] = {static_cast<std::uint8_t>(column),
                                                  static_cast<std::uint8_t>(row)};
        }
      }
    }
  }
  return order;
}

// Place (tile column, tile row) of tile number t, built from its rule at
// compile time. Both the decoder and the encoder use this one table.
inline constexpr std::array<TilePlace, kTileCount> TileOrder = BuildTileOrder();

// Entry 0 is reserved; entries 1..n hold the reduced colours (black stored as
// 1), the rest are 0. A value: BuildPalette returns it, the encoder takes it.
using PaletteTable = std::array<TColor, 64>;

// Sets the bitmap to 120 x 112 and writes every pixel from the block.
void DecodePicture(ConstPictureBytes block, Bitmap& bitmap);

// The palette of the top-left 120 x 112 pixels; nothing for a picture
// smaller than that.
std::optional<PaletteTable> BuildPalette(const Bitmap& bitmap);
// The nearest used entry by truncated distance; ties go to the lower index.
std::uint8_t NearestPaletteIndex(const PaletteTable& palette, TColor color);
// 1 + the highest non-zero entry among 1..63, or 1 when all are zero.
int UsedPaletteCount(const PaletteTable& palette);
// The merge passes of BuildPalette on a list of distinct colours, in place:
// afterwards it holds at most 63 colours (a list of 63 or fewer is left as
// it is). Exposed for tests and tools; BuildPalette is the normal entry.
// Passes that would never end are cut short by one rule: after a pass that
// removed nothing, the next pass's threshold is at least this pass's
// threshold + 1. Pictures whose passes end by themselves are not affected
// (reasoning in palette.cpp).
void MergeColourList(std::vector<TColor>& colours);

// BuildPalette, cut to 120 x 112, and repaint every pixel with its nearest
// palette colour. A picture smaller than 120 x 112 gets nothing and is left
// as it was.
std::optional<PaletteTable> ReducePalette(Bitmap& bitmap);
// ReducePalette's painting: cuts the bitmap to 120 x 112 and replaces every
// pixel by its NearestPaletteIndex entry of `palette`.
void PaintNearest(Bitmap& bitmap, const PaletteTable& palette);

// The outcome of storing a picture.
struct PictureStoreOutcome {
  enum Kind { Stored, TooSmall };
  Kind kind = Stored;
  std::string reason;  // when not Stored

  bool Ok() const { return kind == Stored; }
};

// Writes the whole block: signature, palette, tiles, zeros elsewhere. Reads
// only the top-left 120 x 112 pixels; a smaller bitmap is refused (TooSmall)
// before anything is written.
PictureStoreOutcome EncodePicture(const Bitmap& bitmap, const PaletteTable& palette,
                                  PictureBytes block);

}  // namespace tessellon
