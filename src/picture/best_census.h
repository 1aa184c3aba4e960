// SPDX-License-Identifier: GPL-3.0-or-later
// Internal to Best: what it knows of a picture before choosing a palette.
// The census of its distinct colours (each pixel's colour, each colour's
// weight), the steps between neighbouring pixels that tell flat areas, ramps
// and edges apart, and the cells of nearby colours the palette is first
// built over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/best_point.h"
#include "picture/bitmap.h"

namespace tessellon::best {

// The picture's distinct colours, how much each counts, and which one each
// pixel has (pixels row by row from the top).
struct ColourCensus {
  std::vector<TColor> colours;
  std::vector<float> weights;  // pixels, each weighted by how visible its error is
  std::vector<std::uint16_t> pixelColour;
};

ColourCensus TakeCensus(const Bitmap& bitmap);

// The largest step (summed over the three channels) from each pixel to its
// four neighbours: 0 where they all match it, small on a smooth ramp, large
// on an edge.
std::vector<std::uint16_t> LargestSteps(const Bitmap& bitmap);

// How much each pixel counts for the palette, by the largest step to its
// four neighbours. Without a dither, how much an error there shows: in a
// flat area a wrong colour is a visible patch, on an edge or in fine texture
// the eye sees far less of it, so a pixel counts between 1 (busy
// surroundings) and 1.5 (flat). With a dither the other way round: a smooth
// area is mixed from the colours around its own, so the colours are better
// spent where the picture changes fast, which no mix can follow; a pixel
// counts between 0.2 (flat) and 1.
std::vector<float> PaletteWeights(const std::vector<std::uint16_t>& largestSteps, bool dither);

// Each colour's weight: the `visibility` of its pixels added up.
void WeighCensus(ColourCensus& census, const std::vector<float>& visibility);

// Pixels whose 3 x 3 surroundings (as far as the picture goes) are all of
// their own colour: flat areas, where a dither could only add noise.
std::vector<std::uint8_t> FlatPixels(const ColourCensus& census);

// The palette is built over cells of nearby colours (sRGB cut to a few bits
// per channel) rather than over every colour, which keeps the work bounded
// for pictures of thousands of colours; a cell's point is the weighted mean
// of its pixels, so the palette's colours are still true averages. Cells are
// as fine as kMaxCells allows; the pixels' own colours are used again for
// the last step and for painting.
struct Cells {
  std::vector<Point> points;
  std::vector<float> weights;
  std::vector<std::uint16_t> cellOfColour;  // for each colour of the census
};

// The cells of the census's colours (`points`, in the census's order).
Cells GroupIntoCells(const ColourCensus& census, const std::vector<Point>& points);

}  // namespace tessellon::best
