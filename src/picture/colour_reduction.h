// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of how a picture is brought down to the 63 colours a picture
// block can show. Classic is the editor's merge passes (ReducePalette),
// unchanged. Best is a quantizer that keeps what the eye sees: a palette
// grown by splitting the colour cloud where it is widest, refined by k-means
// in Oklab, each pixel then painted with its nearest palette colour.
#pragma once

#include <optional>

#include "picture/bitmap.h"
#include "picture/codec.h"

namespace tessellon {

enum class ColourReduction { Classic, Best };

// Reduces the top-left 120 x 112 pixels to at most 63 colours and cuts the
// bitmap to 120 x 112, like ReducePalette. Guarantees: every pixel is a
// palette colour and no pixel is black (black is what entry 1 cannot hold),
// so BuildPalette on the result finds exactly these colours and
// EncodePicture stores the picture as shown; the returned palette is that
// BuildPalette's. A picture of 63 colours or fewer keeps its colours (black
// becomes red 1). The same input gives the same output, always.
// `dither` spreads each pixel's error onto its neighbours (Floyd-Steinberg,
// serpentine, in linear light). A bitmap smaller than 120 x 112 gets nothing
// and is left as it was.
std::optional<PaletteTable> ReduceColoursBest(Bitmap& bitmap, bool dither = false);

// ReducePalette for Classic (which has no dithering), ReduceColoursBest for Best.
std::optional<PaletteTable> ReduceColours(Bitmap& bitmap, ColourReduction reduction,
                                          bool dither = false);

}  // namespace tessellon
