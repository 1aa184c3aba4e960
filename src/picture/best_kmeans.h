// SPDX-License-Identifier: GPL-3.0-or-later
// Internal to Best: Lloyd's k-means on weighted points, which moves the first
// palette to where its colours serve the picture best, skipping the searches
// that bounds prove unneeded.
#pragma once

#include <cstddef>
#include <vector>

#include "picture/best_census.h"
#include "picture/best_point.h"

namespace tessellon::best {

// Lloyd's k-means on the weighted points, from the split palette; colours
// from `fixed` on stay where they are. Searches are skipped with Hamerly's
// bounds: each point keeps an upper bound on the distance to its colour and
// a lower bound on the distance to any other; while the first is below the
// second (or below half the distance from its colour to the nearest other
// colour) its colour cannot have changed. Returns each point's colour in the
// last round (a guess for the moved palette when the rounds ran out) with
// its bounds, which hold for the palette as it is left. `start`, when given,
// is such an assignment to go on from.
struct Assignment {
  std::vector<int> colour;
  std::vector<float> upper, lower;
};

Assignment Refine(const std::vector<Point>& points, const std::vector<float>& weights,
                  std::vector<Point>& palette, std::size_t fixed, int rounds, const Metric& metric,
                  Assignment start = {});

// The cells' assignment handed to the colours in them: the same colour, the
// exact distance to it, and the cell's lower bound less the colour's
// distance from its cell's point (the triangle inequality keeps it a bound).
Assignment FromCells(const Assignment& cellAssignment, const Cells& cells,
                     const std::vector<Point>& points, const std::vector<Point>& palette,
                     const Metric& metric);

}  // namespace tessellon::best
