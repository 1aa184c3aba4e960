// SPDX-License-Identifier: GPL-3.0-or-later
// Internal to Best: the nearest whole palette colour of each colour of the
// picture, found exactly (the same on every machine) by measuring only the
// few palette colours near a guess, and the guesses from the cells.
#pragma once

#include <vector>

#include "picture/best_census.h"
#include "picture/best_point.h"

namespace tessellon::best {

// The nearest whole palette colour of each colour of the picture, starting
// from a guess for each. Both sides are whole numbers, so every distance is
// exact and the answer is the same on every machine. With d the distance
// from a colour to its guess g, a palette colour more than 2d from g is more
// than d from the colour (triangle inequality): strictly farther than g. So
// each guess gets one list of the palette colours within 2r of it, r the
// largest d among the colours that guessed it (g itself included), and each
// colour measures only its guess's list, four at a time; the lowest index
// wins a tie. A guess outside the palette lists every colour.
// `before`, when given, is a palette of the same length among which each
// guess is exactly the nearest (by the same rule): then only the colours that
// moved since can take a colour from a guess that did not move, and such a
// guess lists only itself and them.
std::vector<int> NearestOfColours(const std::vector<Point>& points,
                                  const std::vector<TColor>& colours,
                                  const std::vector<int>& guesses, const Metric& metric,
                                  const std::vector<TColor>* before = nullptr);

// A guess for each colour of the picture: the palette colour nearest to its cell.
std::vector<int> GuessesByCell(const Cells& cells, const std::vector<TColor>& colours,
                               const Metric& metric);

}  // namespace tessellon::best
