// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of how a picture is brought down to the 63 colours a picture
// block can show. Classic is the editor's merge passes (ReducePalette). Best
// is a quantizer that keeps what the eye sees: a palette grown by cutting
// the colour cloud where a cut takes most off its error, refined by k-means
// on the picture's own colours in channel-weighted sRGB, with pixels in flat areas
// (where an error shows) counting more than pixels on edges and in texture;
// each pixel then takes its nearest palette colour (by the squared sRGB
// difference, green counted 4 times, red 3 and blue 2; the lowest entry on a
// tie).
#pragma once

#include <cstdint>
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
// `dither` spreads the error where it shows (Floyd-Steinberg, serpentine, in
// sRGB, capped, running on through smooth ramps and fading on edges; each
// pixel mixes only palette colours near its own, a pixel whose colour the
// palette holds keeps it, and flat areas (3 x 3 of one colour) keep their
// nearest colour and pass nothing on), on a palette built for mixing: its
// colours go where the picture changes fast, smooth areas being mixed from
// the colours around them. `kept` (Fit's margin)
// is a palette colour exactly, black as red 1. A bitmap smaller than
// 120 x 112 gets nothing and is left as it was.
std::optional<PaletteTable> ReduceColoursBest(Bitmap& bitmap, bool dither = false,
                                              std::optional<TColor> kept = std::nullopt);

// ReducePalette for Classic (which has no dithering), ReduceColoursBest for
// Best. With `kept`, Classic's palette gets that colour back (black as red 1)
// when the merge passes folded it into another, and every pixel of that
// colour keeps it; without it, Classic is ReducePalette byte for byte.
std::optional<PaletteTable> ReduceColours(Bitmap& bitmap, ColourReduction reduction,
                                          bool dither = false,
                                          std::optional<TColor> kept = std::nullopt);

}  // namespace tessellon
