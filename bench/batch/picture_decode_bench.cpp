// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding no more than is kept: 200 box-art sized JPEG files (500 x 700)
// decoded whole on one thread, against decoding them for a 120 x 112 box
// (Fit, Fill: whole too) and cut to the top-left corner (Crop) on all cores, and
// against the picture import with Crop and with Fit (Fit also on one thread:
// the work that more cores would divide). Everything is timed within the
// same iterations, so a busy machine slows all alike; the ratios are the
// figures that count.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QImage>
#include <QImageWriter>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/import_pictures.h"
#include "batch/ordered_work.h"
#include "folder_bench_main.h"
#include "picture_io/picture_file.h"

namespace {

using namespace tessellon;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 200;

// Box art: gradients, bands of colour, a patterned panel and some grain,
// written at quality 85 as cameras and image editors do.
QImage BoxArt(int width, int height, std::uint32_t seed) {
  QImage image(width, height, QImage::Format_RGB32);
  std::uint32_t state = seed * 2654435761u + 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      const int grain = static_cast<int>(state >> 30) - 2;
      const bool band = (y / 40 + seed) % 5 == 0;
      const bool panel = x > width / 5 && x < width * 4 / 5 && y > height / 3 && y < height * 2 / 3;
      auto channel = [&](int value) { return std::clamp(value + grain, 0, 255); };
      const int r = band ? 230 : (x * 200) / width + static_cast<int>(seed % 50);
      const int g = panel ? ((x / 6 ^ y / 6) & 31) * 7 : (y * 180) / height;
      const int b = band ? 40 : static_cast<int>((x + y + seed * 37) % 256);
      image.setPixel(x, y, qRgb(channel(r), channel(g), channel(b)));
    }
  }
  return image;
}

const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = "/tmp/tessellon-decode-bench-XXXXXX";
    const std::string path = mkdtemp(pattern.data());
    for (int i = 0; i < kFiles; ++i) {
      const std::string file = path + "/box" + std::to_string(1000 + i) + ".jpg";
      QImageWriter writer(QString::fromStdString(file), "jpeg");
      writer.setQuality(85);
      if (!writer.write(BoxArt(500, 700, static_cast<std::uint32_t>(i)))) std::abort();
    }
    return path;
  }();
  return folder;
}

std::vector<std::string> Files() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(Folder()))
    files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Decodes every file for `request` on `workers` threads; false if one failed.
bool DecodeAll(const std::vector<std::string>& files, const PictureRequest& request,
               unsigned workers) {
  bool ok = true;
  batch_detail::RunInOrder<PictureLoadResult>(
      files.size(), workers, [&](std::size_t i) { return LoadPictureFile(files[i], request); },
      [&](std::size_t, PictureLoadResult load) {
        ok = ok && load.kind == PictureLoadResult::Ok;
        benchmark::DoNotOptimize(load.bitmap.Data());
      });
  return ok;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_DecodeOnlyWhatIsKept(benchmark::State& state) {
  const std::vector<std::string> files = Files();
  const unsigned cores = WorkerCount({});
  const PictureRequest fit{PictureRequest::Cover, kPictureWidth, kPictureHeight};
  const PictureRequest crop{PictureRequest::TopLeft, kPictureWidth, kPictureHeight};
  Clock::duration whole{}, fitOne{}, cropOne{}, fitAll{}, cropAll{}, import{}, fitImport{},
      fitImportOne{};
  for (auto _ : state) {
    auto timed = [&](Clock::duration& total, auto&& work) {
      const auto start = Clock::now();
      if (!work()) state.SkipWithError("a decode failed");
      total += Clock::now() - start;
    };
    timed(whole, [&] { return DecodeAll(files, {}, 1); });
    timed(fitOne, [&] { return DecodeAll(files, fit, 1); });
    timed(cropOne, [&] { return DecodeAll(files, crop, 1); });
    timed(fitAll, [&] { return DecodeAll(files, fit, cores); });
    timed(cropAll, [&] { return DecodeAll(files, crop, cores); });
    timed(import, [&] {
      GameLibrary library;
      return ImportPicturesFromFolder(library, Folder(), bench::PictureFiles()).added == kFiles;
    });
    timed(fitImport, [&] {
      GameLibrary library;
      const BatchOptions fitted(0, PictureChoices{Placement::Fit});
      return ImportPicturesFromFolder(library, Folder(), bench::PictureFiles(), {}, fitted).added ==
             kFiles;
    });
    // On one thread: the work itself, which more cores divide.
    timed(fitImportOne, [&] {
      GameLibrary library;
      const BatchOptions fitted(1, PictureChoices{Placement::Fit});
      return ImportPicturesFromFolder(library, Folder(), bench::PictureFiles(), {}, fitted).added ==
             kFiles;
    });
  }
  const double base = Seconds(whole);
  state.counters["whole_1thread_ms"] = base * 1000 / static_cast<double>(state.iterations());
  state.counters["fit_1thread_x"] = Seconds(fitOne) / base;
  state.counters["crop_1thread_x"] = Seconds(cropOne) / base;
  state.counters["fit_all_cores_x"] = Seconds(fitAll) / base;
  state.counters["crop_all_cores_x"] = Seconds(cropAll) / base;
  state.counters["crop_import_all_cores_x"] = Seconds(import) / base;
  state.counters["fit_import_all_cores_x"] = Seconds(fitImport) / base;
  state.counters["fit_import_1thread_x"] = Seconds(fitImportOne) / base;
  state.counters["cores"] = cores;
}

}  // namespace

BENCHMARK(BM_DecodeOnlyWhatIsKept)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char** argv) {
  return tessellon::bench::RunThenRemoveFolder(argc, argv, Folder);
}
