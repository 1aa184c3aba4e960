// SPDX-License-Identifier: GPL-3.0-or-later
// ReducePalette + EncodePicture of a 120 x 112 picture in which every pixel
// has its own colour (13,440 colours), against decoding one 640 x 480
// baseline JPEG with the editor's picture reader (the goal: ratio <= 1.0);
// DecodePicture per block, against a plain copy of the block's bytes.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <array>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "distinct_colour_picture.h"
#include "picture/codec.h"
#include "picture_io/picture_file.h"

namespace {

using namespace tessellon;

// A 640 x 480 photo-like JPEG (gradients, shapes and noise), written by
// QImageWriter with its defaults: baseline, quality 75.
const std::vector<std::uint8_t>& Jpeg640x480() {
  static const std::vector<std::uint8_t> bytes = [] {
    QImage image(640, 480, QImage::Format_RGB32);
    std::mt19937 random(2);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const int noise = static_cast<int>(random() % 24);
        const int ring = ((x - 320) * (x - 320) + (y - 240) * (y - 240)) / 600 % 64;
        image.setPixel(x, y,
                       qRgb((x * 255 / 639 + noise) % 256, (y * 255 / 479 + ring) % 256,
                            (128 + ring * 2 - noise) % 256));
      }
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    if (!writer.write(image)) std::abort();
    return std::vector<std::uint8_t>(data.begin(), data.end());
  }();
  return bytes;
}

void BM_ReduceAndEncode13440Colours(benchmark::State& state) {
  const Bitmap& source = DistinctColourPicture();
  std::array<std::uint8_t, kPictureBlockSize> block{};
  for (auto _ : state) {
    Bitmap picture = source;
    const PaletteTable palette = *ReducePalette(picture);
    EncodePicture(picture, palette, block);
    benchmark::DoNotOptimize(block.data());
  }
}
BENCHMARK(BM_ReduceAndEncode13440Colours)->Unit(benchmark::kMicrosecond);

// Baseline: one 640 x 480 JPEG through LoadPictureBytes, as a picture file is read.
void BM_DecodeJpeg640x480(benchmark::State& state) {
  const std::vector<std::uint8_t>& jpeg = Jpeg640x480();
  for (auto _ : state) {
    const PictureLoadResult read = LoadPictureBytes(jpeg, PictureFormat::Jpeg);
    if (read.kind != PictureLoadResult::Ok) state.SkipWithError(read.reason.c_str());
    benchmark::DoNotOptimize(read.bitmap.Data());
  }
  state.counters["jpeg_bytes"] = static_cast<double>(jpeg.size());
}
BENCHMARK(BM_DecodeJpeg640x480)->Unit(benchmark::kMicrosecond);

std::array<std::uint8_t, kPictureBlockSize> RandomBlock() {
  std::array<std::uint8_t, kPictureBlockSize> block{};
  std::mt19937 random(3);
  for (auto& byte : block) byte = static_cast<std::uint8_t>(random());
  return block;
}

void BM_DecodePicture(benchmark::State& state) {
  const auto block = RandomBlock();
  Bitmap picture;
  for (auto _ : state) {
    DecodePicture(block, picture);
    benchmark::DoNotOptimize(picture.Data());
  }
  state.SetItemsProcessed(state.iterations());  // blocks
}
BENCHMARK(BM_DecodePicture)->Unit(benchmark::kMicrosecond);

// Baseline: copying the 40,320 bytes of a decoded picture.
void BM_CopyPictureBytes(benchmark::State& state) {
  const Bitmap source(kPictureWidth, kPictureHeight, MakeColor(1, 2, 3));
  Bitmap target(kPictureWidth, kPictureHeight);
  for (auto _ : state) {
    std::memcpy(target.Data(), source.Data(), source.Stride() * kPictureHeight);
    benchmark::DoNotOptimize(target.Data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyPictureBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
