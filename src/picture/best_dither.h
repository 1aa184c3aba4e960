// SPDX-License-Identifier: GPL-3.0-or-later
// Internal to Best: its dither, error diffusion where the error shows, on a
// palette built for mixing.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/best_census.h"
#include "picture/bitmap.h"
#include "picture/codec.h"

namespace tessellon::best {

// Error diffusion where the error shows, on a palette built for mixing:
// flat areas (3 x 3 of one colour) keep their nearest colour and pass
// nothing on, the error fades on edges and runs on through smooth ramps, and
// each choice stays among the colours near the pixel's own. Returns what
// BuildPalette finds in the painted picture.
// `nearest` is each census colour's nearest palette colour.
PaletteTable Dither(Bitmap& bitmap, const ColourCensus& census, const std::vector<int>& nearest,
                    const std::vector<TColor>& colours,
                    const std::vector<std::uint16_t>& largestSteps, const Metric& metric);

}  // namespace tessellon::best
