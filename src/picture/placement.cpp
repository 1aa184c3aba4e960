#include "picture/placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "picture/linear_light.h"

namespace tessellon {
namespace {

// The source pixels that make up each output pixel along one axis, with
// their weights: output i reads `count[i]` pixels from `first[i]`, weights at
// i * stride.
struct AxisTaps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> weights;
  int stride = 0;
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
  taps.count.resize(static_cast<std::size_t>(outputs));
  const double scale = static_cast<double>(scaledLength) / sourceLength;
  std::vector<std::vector<std::pair<int, double>>> rows(static_cast<std::size_t>(outputs));
  for (int i = 0; i < outputs; ++i) {
    std::vector<std::pair<int, double>>& row = rows[static_cast<std::size_t>(i)];
    const double position = static_cast<double>(offset + i);
    if (scale < 1.0) {
      // Shrinking: the average over the source span the output pixel covers.
      const double begin = position / scale, end = (position + 1.0) / scale;
      const int from = std::clamp(static_cast<int>(std::floor(begin)), 0, sourceLength - 1);
      const int to = std::clamp(static_cast<int>(std::ceil(end)), from + 1, sourceLength);
      for (int j = from; j < to; ++j) {
        const double overlap = std::min(end, j + 1.0) - std::max(begin, static_cast<double>(j));
        if (overlap > 0) row.emplace_back(j, overlap);
      }
      if (row.empty()) row.emplace_back(from, 1.0);
    } else {
      // Enlarging: Lanczos-3 around the output pixel's centre; taps beyond
      // the edge repeat the edge pixel.
      const double centre = (position + 0.5) / scale - 0.5;
      const int base = static_cast<int>(std::floor(centre));
      for (int j = base - 2; j <= base + 3; ++j) {
        const double weight = Lanczos3(centre - j);
        if (weight == 0.0) continue;
        const int source = std::clamp(j, 0, sourceLength - 1);
        if (!row.empty() && row.back().first == source) {
          row.back().second += weight;
        } else {
          row.emplace_back(source, weight);
        }
      }
    }
    taps.stride = std::max(taps.stride, static_cast<int>(row.size()));
  }
  taps.weights.assign(static_cast<std::size_t>(outputs) * static_cast<std::size_t>(taps.stride),
                      0.0f);
  for (int i = 0; i < outputs; ++i) {
    const auto& row = rows[static_cast<std::size_t>(i)];
    double total = 0;
    for (const auto& [index, weight] : row) total += weight;
    taps.first[static_cast<std::size_t>(i)] = row.front().first;
    taps.count[static_cast<std::size_t>(i)] = static_cast<int>(row.size());
    for (std::size_t k = 0; k < row.size(); ++k) {
      taps.weights[static_cast<std::size_t>(i) * static_cast<std::size_t>(taps.stride) + k] =
          static_cast<float>(row[k].second / total);
    }
  }
  return taps;
}

// Writes the scaled window (columns.first.size() x rows.first.size() pixels)
// into `target` at (left, top). Separable: source rows to linear light, the
// horizontal pass for the rows the vertical pass reads, then the vertical pass.
void Resample(const Bitmap& source, const AxisTaps& columns, const AxisTaps& rows, Bitmap& target,
              int left, int top) {
  const std::array<float, 256>& toLinear = detail::SrgbToLinearTable();
  const int outWidth = static_cast<int>(columns.first.size());
  const int outHeight = static_cast<int>(rows.first.size());
  int rowFrom = source.Height(), rowTo = 0;
  for (int y = 0; y < outHeight; ++y) {
    rowFrom = std::min(rowFrom, rows.first[static_cast<std::size_t>(y)]);
    rowTo = std::max(
        rowTo, rows.first[static_cast<std::size_t>(y)] + rows.count[static_cast<std::size_t>(y)]);
  }
  const std::size_t midStride = static_cast<std::size_t>(outWidth) * 3;
  std::vector<float> mid(static_cast<std::size_t>(rowTo - rowFrom) * midStride);
  std::vector<float> line(static_cast<std::size_t>(source.Width()) * 3);
  for (int y = rowFrom; y < rowTo; ++y) {
    const std::uint8_t* in = source.Data() + static_cast<std::size_t>(y) * source.Stride();
    for (std::size_t k = 0; k < line.size(); ++k) line[k] = toLinear[in[k]];
    float* out = &mid[static_cast<std::size_t>(y - rowFrom) * midStride];
    for (int x = 0; x < outWidth; ++x) {
      const float* weights =
          &columns.weights[static_cast<std::size_t>(x) * static_cast<std::size_t>(columns.stride)];
      const float* pixel =
          &line[static_cast<std::size_t>(columns.first[static_cast<std::size_t>(x)]) * 3];
      float red = 0, green = 0, blue = 0;
      for (int k = 0; k < columns.count[static_cast<std::size_t>(x)]; ++k, pixel += 3) {
        red += weights[k] * pixel[0];
        green += weights[k] * pixel[1];
        blue += weights[k] * pixel[2];
      }
      out[3 * x] = red;
      out[3 * x + 1] = green;
      out[3 * x + 2] = blue;
    }
  }
  std::vector<float> sum(midStride);
  for (int y = 0; y < outHeight; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    const float* weights =
        &rows.weights[static_cast<std::size_t>(y) * static_cast<std::size_t>(rows.stride)];
    const int first = rows.first[static_cast<std::size_t>(y)] - rowFrom;
    for (int k = 0; k < rows.count[static_cast<std::size_t>(y)]; ++k) {
      const float* in = &mid[static_cast<std::size_t>(first + k) * midStride];
      for (std::size_t i = 0; i < midStride; ++i) sum[i] += weights[k] * in[i];
    }
    std::uint8_t* out = target.Data() + static_cast<std::size_t>(top + y) * target.Stride() +
                        static_cast<std::size_t>(left) * 3;
    for (std::size_t i = 0; i < midStride; ++i) out[i] = detail::LinearToSrgb(sum[i]);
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
