// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/placement.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "picture/linear_light.h"

namespace tessellon {
namespace {

// The source pixels that make up each output pixel along one axis, with
// their weights: output i reads source pixels first[i], first[i] + 1, ...
// with weights[start[i]] .. weights[start[i + 1] - 1]. Flat, so that even a
// very long axis costs one float per source pixel it reads.
struct AxisTaps {
  std::vector<int> first;
  std::vector<std::size_t> start;
  std::vector<float> weights;

  int Outputs() const { return static_cast<int>(first.size()); }
  int Count(int i) const {
    return static_cast<int>(start[static_cast<std::size_t>(i) + 1] -
                            start[static_cast<std::size_t>(i)]);
  }
  const float* Weights(int i) const { return &weights[start[static_cast<std::size_t>(i)]]; }
};

double Lanczos3(double x) {
  x = std::fabs(x);
  if (x < 1e-9) return 1.0;
  if (x >= 3.0) return 0.0;
  const double pix = std::numbers::pi * x;
  return 3.0 * std::sin(pix) * std::sin(pix / 3.0) / (pix * pix);
}

// The source axis of `sourceLength` pixels is scaled to `scaledLength`
// pixels, of which outputs `offset` .. `offset + outputs - 1` are wanted.
AxisTaps MakeAxisTaps(int sourceLength, std::int64_t scaledLength, std::int64_t offset,
                      int outputs) {
  AxisTaps taps;
  taps.first.resize(static_cast<std::size_t>(outputs));
  taps.start.resize(static_cast<std::size_t>(outputs) + 1);
  const double scale = static_cast<double>(scaledLength) / sourceLength;
  std::vector<double> row;  // the weights of one output, before they are normalised
  for (int i = 0; i < outputs; ++i) {
    row.clear();
    const double position = static_cast<double>(offset + i);
    int first;
    if (scale < 1.0) {
      // Shrinking: the average over the source span the output pixel covers.
      const double begin = position / scale, end = (position + 1.0) / scale;
      first = std::clamp(static_cast<int>(std::floor(begin)), 0, sourceLength - 1);
      const int to = std::clamp(static_cast<int>(std::ceil(end)), first + 1, sourceLength);
      for (int j = first; j < to; ++j) {
        row.push_back(
            std::max(0.0, std::min(end, j + 1.0) - std::max(begin, static_cast<double>(j))));
      }
    } else {
      // Enlarging: Lanczos-3 around the output pixel's centre; taps beyond
      // the edge repeat the edge pixel.
      const double centre = (position + 0.5) / scale - 0.5;
      const int base = static_cast<int>(std::floor(centre));
      first = std::clamp(base - 2, 0, sourceLength - 1);
      for (int j = base - 2; j <= base + 3; ++j) {
        const auto k = static_cast<std::size_t>(std::clamp(j, 0, sourceLength - 1) - first);
        if (k >= row.size()) row.resize(k + 1, 0.0);
        row[k] += Lanczos3(centre - j);
      }
    }
    double total = 0;
    for (const double weight : row) total += weight;
    if (total <= 0) {  // cannot happen for a real span; keeps the division safe
      row.assign(1, 1.0);
      total = 1;
    }
    taps.first[static_cast<std::size_t>(i)] = first;
    taps.start[static_cast<std::size_t>(i)] = taps.weights.size();
    for (const double weight : row) taps.weights.push_back(static_cast<float>(weight / total));
  }
  taps.start[static_cast<std::size_t>(outputs)] = taps.weights.size();
  return taps;
}

// One pixel's linear red, green and blue (and a lane of padding), so that a
// tap is one multiply-add of four lanes rather than three of one.
using Linear4 = float __attribute__((vector_size(16)));

// One row of 8-bit pixels in linear light. The table reads are what this
// waits on, so four pixels' twelve codes are fetched in two loads rather
// than twelve (the byte order of x86 and WebAssembly).
static_assert(std::endian::native == std::endian::little);
void ToLinear(const std::uint8_t* in, std::vector<Linear4>& line,
              const std::array<float, 256>& toLinear) {
  const auto pixel = [&](std::uint64_t codes) {
    return Linear4{toLinear[codes & 0xFF], toLinear[(codes >> 8) & 0xFF],
                   toLinear[(codes >> 16) & 0xFF], 0.0f};
  };
  std::size_t x = 0;
  for (; x + 4 <= line.size(); x += 4, in += 12) {
    std::uint64_t low;
    std::uint32_t high;
    std::memcpy(&low, in, sizeof low);
    std::memcpy(&high, in + 8, sizeof high);
    line[x] = pixel(low);
    line[x + 1] = pixel(low >> 24);
    line[x + 2] = pixel((low >> 48) | (std::uint64_t{high} << 16));
    line[x + 3] = pixel(high >> 8);
  }
  for (; x < line.size(); ++x, in += 3) line[x] = pixel(in[0] | in[1] << 8 | in[2] << 16);
}

// Filters one row of linear pixels along `columns` into `out`. Each output
// is a chain of additions that waits on the one before, so four outputs are
// summed side by side; each still adds its taps in their order, so every sum
// is exactly that of one output at a time.
void FilterRow(const Linear4* line, const AxisTaps& columns, Linear4* out) {
  const int outputs = columns.Outputs();
  const auto pixels = [&](int x) { return line + columns.first[static_cast<std::size_t>(x)]; };
  int x = 0;
  for (; x + 4 <= outputs; x += 4) {
    const float* w[4] = {columns.Weights(x), columns.Weights(x + 1), columns.Weights(x + 2),
                         columns.Weights(x + 3)};
    const Linear4* p[4] = {pixels(x), pixels(x + 1), pixels(x + 2), pixels(x + 3)};
    const int n[4] = {columns.Count(x), columns.Count(x + 1), columns.Count(x + 2),
                      columns.Count(x + 3)};
    const int common = std::min(std::min(n[0], n[1]), std::min(n[2], n[3]));
    Linear4 t0{}, t1{}, t2{}, t3{};
    for (int k = 0; k < common; ++k) {
      t0 += w[0][k] * p[0][k];
      t1 += w[1][k] * p[1][k];
      t2 += w[2][k] * p[2][k];
      t3 += w[3][k] * p[3][k];
    }
    for (int k = common; k < n[0]; ++k) t0 += w[0][k] * p[0][k];
    for (int k = common; k < n[1]; ++k) t1 += w[1][k] * p[1][k];
    for (int k = common; k < n[2]; ++k) t2 += w[2][k] * p[2][k];
    for (int k = common; k < n[3]; ++k) t3 += w[3][k] * p[3][k];
    out[x] = t0;
    out[x + 1] = t1;
    out[x + 2] = t2;
    out[x + 3] = t3;
  }
  for (; x < outputs; ++x) {
    const float* weights = columns.Weights(x);
    const Linear4* pixel = pixels(x);
    Linear4 total{};
    for (int k = 0, n = columns.Count(x); k < n; ++k) total += weights[k] * pixel[k];
    out[x] = total;
  }
}

// Writes the scaled window (columns.Outputs() x rows.Outputs() pixels) into
// `target` at (left, top). Separable: each source row the vertical pass
// reads is taken to linear light and filtered horizontally once, into a ring
// of as many rows as one output row reads (outputs read rows in order), so
// that even a very tall picture needs only a few rows of memory.
void Resample(const Bitmap& source, const AxisTaps& columns, const AxisTaps& rows, Bitmap& target,
              int left, int top) {
  const std::array<float, 256>& toLinear = detail::SrgbToLinearTable();
  const int outWidth = columns.Outputs();
  int ringRows = 1;
  for (int y = 0; y < rows.Outputs(); ++y) ringRows = std::max(ringRows, rows.Count(y));
  const auto width = static_cast<std::size_t>(outWidth);
  std::vector<Linear4> ring(static_cast<std::size_t>(ringRows) * width);
  std::vector<Linear4> line(static_cast<std::size_t>(source.Width()));
  const auto ringRow = [&](int sourceRow) {
    return &ring[static_cast<std::size_t>(sourceRow % ringRows) * width];
  };
  int filteredTo = 0;  // source rows below this one have been filtered
  std::vector<Linear4> sum(width);
  std::vector<float> channels(width * 3);
  for (int y = 0; y < rows.Outputs(); ++y) {
    const int first = rows.first[static_cast<std::size_t>(y)];
    const int count = rows.Count(y);
    for (int r = std::max(filteredTo, first); r < first + count; ++r) {
      ToLinear(source.Data() + static_cast<std::size_t>(r) * source.Stride(), line, toLinear);
      FilterRow(line.data(), columns, ringRow(r));
    }
    filteredTo = std::max(filteredTo, first + count);
    std::fill(sum.begin(), sum.end(), Linear4{});
    const float* weights = rows.Weights(y);
    for (int k = 0; k < count; ++k) {
      const Linear4* in = ringRow(first + k);
      for (std::size_t x = 0; x < width; ++x) sum[x] += weights[k] * in[x];
    }
    for (std::size_t x = 0; x < width; ++x) {
      channels[3 * x] = sum[x][0];
      channels[3 * x + 1] = sum[x][1];
      channels[3 * x + 2] = sum[x][2];
    }
    std::uint8_t* out = target.Data() + static_cast<std::size_t>(top + y) * target.Stride() +
                        static_cast<std::size_t>(left) * 3;
    detail::LinearToSrgb(channels.data(), channels.size(), out);
  }
}

PlacementResult Crop(const Bitmap& source) {
  PlacementResult result;
  if (source.Width() < kPictureWidth || source.Height() < kPictureHeight) return result;
  result.kind = PlacementResult::Placed;
  result.cut = source.Width() > kPictureWidth || source.Height() > kPictureHeight;
  result.bitmap = source;
  result.bitmap.Resize(kPictureWidth, kPictureHeight);
  return result;
}

}  // namespace

PlacementResult PlacePicture(const Bitmap& source, Placement placement, TColor background) {
  if (placement == Placement::Crop) return Crop(source);
  PlacementResult result;
  if (source.Empty()) return result;
  result.kind = PlacementResult::Placed;
  if (source.Width() == kPictureWidth && source.Height() == kPictureHeight) {
    result.bitmap = source;
    return result;
  }
  const double width = source.Width(), height = source.Height();
  const double scaleX = kPictureWidth / width, scaleY = kPictureHeight / height;
  if (placement == Placement::Fit) {
    const double scale = std::min(scaleX, scaleY);
    const auto fitWidth = std::clamp<std::int64_t>(std::llround(width * scale), 1, kPictureWidth);
    const auto fitHeight =
        std::clamp<std::int64_t>(std::llround(height * scale), 1, kPictureHeight);
    result.bitmap = Bitmap(kPictureWidth, kPictureHeight, background);
    result.margin = fitWidth < kPictureWidth || fitHeight < kPictureHeight;
    Resample(source, MakeAxisTaps(source.Width(), fitWidth, 0, static_cast<int>(fitWidth)),
             MakeAxisTaps(source.Height(), fitHeight, 0, static_cast<int>(fitHeight)),
             result.bitmap, static_cast<int>((kPictureWidth - fitWidth) / 2),
             static_cast<int>((kPictureHeight - fitHeight) / 2));
    return result;
  }
  const double scale = std::max(scaleX, scaleY);
  const std::int64_t fillWidth = std::max<std::int64_t>(std::llround(width * scale), kPictureWidth);
  const std::int64_t fillHeight =
      std::max<std::int64_t>(std::llround(height * scale), kPictureHeight);
  result.bitmap = Bitmap(kPictureWidth, kPictureHeight);
  Resample(
      source,
      MakeAxisTaps(source.Width(), fillWidth, (fillWidth - kPictureWidth) / 2, kPictureWidth),
      MakeAxisTaps(source.Height(), fillHeight, (fillHeight - kPictureHeight) / 2, kPictureHeight),
      result.bitmap, 0, 0);
  return result;
}

}  // namespace tessellon
