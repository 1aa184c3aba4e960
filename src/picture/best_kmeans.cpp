// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/best_kmeans.h"

#include <algorithm>
#include <cmath>

#include "picture/best_kernels.h"

namespace tessellon::best {

Assignment Refine(const std::vector<Point>& points, const std::vector<float>& weights,
                  std::vector<Point>& palette, std::size_t fixed, int rounds, const Metric& metric,
                  Assignment start) {
  const std::size_t k = palette.size(), n = points.size();
  std::vector<Sums> clusters(k);
  if (start.colour.empty()) {
    start.colour.assign(n, -1);
    start.upper.assign(n, 0);
    start.lower.assign(n, 0);
  } else {
    for (std::size_t i = 0; i < n; ++i)
      clusters[static_cast<std::size_t>(start.colour[i])].Add(points[i], weights[i]);
  }
  std::vector<int>& assigned = start.colour;
  std::vector<float>& upper = start.upper;
  std::vector<float>& lower = start.lower;
  // The bounds are kept against what has moved since they were taken, so
  // that a move costs no pass over the points: a point's upper bound is
  // upper + drift[its colour], drift being how far that colour has moved in
  // all, and its lower bound lower - slack, slack being the sum of each
  // round's farthest move. The clusters' sums follow the points that change
  // colour (weights are floats, so a weight sum in double is exact and an
  // emptied cluster weighs exactly 0).
  std::vector<float> drift(k, 0.0f), half(k);
  float slack = 0;
  for (int round = 0; round < rounds; ++round) {
    const PointSearch search(palette, metric);
    // Half the distance to the nearest other colour: the runner-up of a
    // search for the colour itself, which finds itself first.
    for (std::size_t c = 0; c < k; ++c) half[c] = std::sqrt(search.Find(palette[c]).second) / 2;
    bool changed = false;
    for (std::size_t i = 0; i < n; ++i) {
      const int colour = assigned[i];
      if (colour >= 0) {
        const auto c = static_cast<std::size_t>(colour);
        const float bound = std::max(lower[i] - slack, half[c]);
        if (upper[i] + drift[c] <= bound) continue;
        const float away = Distance(points[i], palette[c], metric);
        upper[i] = away - drift[c];
        if (away <= bound) continue;
      }
      const Nearest nearest = search.Find(points[i]);
      const auto found = static_cast<std::size_t>(nearest.index);
      upper[i] = std::sqrt(nearest.first) - drift[found];
      lower[i] = std::sqrt(nearest.second) + slack;
      if (nearest.index == colour) continue;
      if (colour >= 0) clusters[static_cast<std::size_t>(colour)].Remove(points[i], weights[i]);
      clusters[found].Add(points[i], weights[i]);
      assigned[i] = nearest.index;
      changed = true;
    }
    if (!changed && round > 0) break;
    float farthest = 0;
    for (std::size_t c = 0; c < std::min(k, fixed); ++c) {
      if (clusters[c].weight == 0) continue;  // an emptied colour stays where it was
      const Point mean = clusters[c].Mean();
      const float moved = Distance(mean, palette[c], metric);
      drift[c] += moved;
      farthest = std::max(farthest, moved);
      palette[c] = mean;
    }
    slack += farthest;
  }
  // The bounds as they are, for whoever goes on from here.
  for (std::size_t i = 0; i < n; ++i) {
    upper[i] += drift[static_cast<std::size_t>(assigned[i])];
    lower[i] -= slack;
  }
  return start;
}

Assignment FromCells(const Assignment& cellAssignment, const Cells& cells,
                     const std::vector<Point>& points, const std::vector<Point>& palette,
                     const Metric& metric) {
  Assignment colours;
  colours.colour.resize(points.size());
  colours.upper.resize(points.size());
  colours.lower.resize(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::size_t cell = cells.cellOfColour[i];
    const int colour = cellAssignment.colour[cell];
    colours.colour[i] = colour;
    colours.upper[i] = Distance(points[i], palette[static_cast<std::size_t>(colour)], metric);
    colours.lower[i] = std::max(
        0.0f, cellAssignment.lower[cell] - Distance(points[i], cells.points[cell], metric));
  }
  return colours;
}

}  // namespace tessellon::best
