// SPDX-License-Identifier: GPL-3.0-or-later
// Internal to Best: its first palette, grown by cutting the cloud of
// weighted points box by box where a cut takes most off the error.
#pragma once

#include <vector>

#include "picture/best_point.h"

namespace tessellon::best {

// The first palette: the point cloud is cut, box by box, always where a cut
// takes the most off the weighted squared error: of all boxes, each across
// its axis of largest error at one of 64 even steps.
// At most `colours` colours; fewer when no cut gains anything.
std::vector<Point> SplitPalette(const std::vector<Point>& points, const std::vector<float>& weights,
                                int colours, const Metric& metric);

}  // namespace tessellon::best
