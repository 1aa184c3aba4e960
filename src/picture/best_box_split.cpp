// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/best_box_split.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace tessellon::best {
namespace {

struct Box {
  std::size_t begin, end;  // a range of the point order
  Moments moments;
  // The best cut of the box, planned when it is made: across `axis` at step
  // `cut` of 64 even steps from `low`, leaving `cutLeft` below the cut and
  // taking `gain` off the error.
  double gain = 0;
  int axis = 0, cut = 0;
  float low = 0, stepScale = 0;
  Moments cutLeft;
};

constexpr int kCutSteps = 64;

int StepOf(float value, const Box& box) {
  return std::min(kCutSteps - 1, static_cast<int>((value - box.low) * box.stepScale));
}

// Plans the cut of `box` across its axis of largest error that leaves the
// least error in its two halves.
void PlanCut(Box& box, const std::vector<Point>& points, const std::vector<Moments>& own,
             const std::vector<std::uint32_t>& order, const Metric& metric) {
  box.gain = 0;
  if (box.end - box.begin < 2) return;
  int axis = 0;
  for (int k = 1; k < 3; ++k) {
    if (box.moments.AxisError(k, metric) > box.moments.AxisError(axis, metric)) axis = k;
  }
  const float Point::*const channel = kAxes[axis];
  float low = points[order[box.begin]].*channel, high = low;
  for (std::size_t i = box.begin; i < box.end; ++i) {
    const float v = points[order[i]].*channel;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  if (high <= low) return;  // all points alike: nothing to cut
  box.axis = axis;
  box.low = low;
  box.stepScale = kCutSteps / (high - low);
  std::array<Moments, kCutSteps> steps;
  for (std::size_t i = box.begin; i < box.end; ++i) {
    const std::uint32_t point = order[i];
    steps[static_cast<std::size_t>(StepOf(points[point].*channel, box))].Add(own[point]);
  }
  const double error = box.moments.Error(metric);
  Moments left;
  for (int s = 1; s < kCutSteps; ++s) {
    const Moments& step = steps[static_cast<std::size_t>(s - 1)];
    // An empty step leaves the same halves as the cut before it.
    if (step.weight == 0) continue;
    left.Add(step);
    if (left.weight >= box.moments.weight) break;
    Moments right = box.moments;
    right.Remove(left);
    const double gain = error - (left.Error(metric) + right.Error(metric));
    if (gain > box.gain) {
      box.gain = gain;
      box.cut = s;
      box.cutLeft = left;
    }
  }
}

}  // namespace

std::vector<Point> SplitPalette(const std::vector<Point>& points, const std::vector<float>& weights,
                                int colours, const Metric& metric) {
  std::vector<std::uint32_t> order(points.size());
  // Each point's own weighted sums, worked out once: the cuts add them up
  // again and again.
  std::vector<Moments> own(points.size());
  Box whole{0, points.size(), {}, 0, 0, 0, 0, 0, {}};
  for (std::uint32_t i = 0; i < order.size(); ++i) {
    order[i] = i;
    own[i].Add(points[i], weights[i]);
    whole.moments.Add(own[i]);
  }
  PlanCut(whole, points, own, order, metric);
  std::vector<Box> boxes{whole};
  while (static_cast<int>(boxes.size()) < colours) {
    std::size_t chosen = 0;
    for (std::size_t i = 1; i < boxes.size(); ++i) {
      if (boxes[i].gain > boxes[chosen].gain) chosen = i;
    }
    Box& box = boxes[chosen];
    if (box.gain <= 0) break;
    const float Point::*const channel = kAxes[box.axis];
    const auto middle = std::partition(
        order.begin() + static_cast<std::ptrdiff_t>(box.begin),
        order.begin() + static_cast<std::ptrdiff_t>(box.end),
        [&](std::uint32_t point) { return StepOf(points[point].*channel, box) < box.cut; });
    Box upper{
        static_cast<std::size_t>(middle - order.begin()), box.end, box.moments, 0, 0, 0, 0, 0, {}};
    upper.moments.Remove(box.cutLeft);
    box.end = upper.begin;
    box.moments = box.cutLeft;
    PlanCut(box, points, own, order, metric);
    PlanCut(upper, points, own, order, metric);
    boxes.push_back(upper);
  }
  std::vector<Point> palette;
  for (const Box& box : boxes) palette.push_back(box.moments.Mean());
  return palette;
}

}  // namespace tessellon::best
