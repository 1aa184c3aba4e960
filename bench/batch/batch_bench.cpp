// SPDX-License-Identifier: GPL-3.0-or-later
// The picture import of 200 JPEG files of 640 x 480 against decoding the same
// files one after another on one thread; the HTML export of 913 games against
// PNG compression alone of the same 913 pictures. Each pair is timed within
// the same iterations, so a busy machine slows both alike.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/html_export.h"
#include "batch/import_pictures.h"
#include "container/list_ops.h"
#include "folder_bench_main.h"
#include "picture/codec.h"
#include "picture_io/picture_file.h"

namespace {

using namespace tessellon;
using Clock = std::chrono::steady_clock;

constexpr int kImportFiles = 200;
constexpr std::size_t kExportGames = 913;

const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = "/tmp/tessellon-batch-bench-XXXXXX";
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

// Photo-like: smooth gradients with a seed-dependent texture, so that JPEG
// has real work and the reduction sees thousands of colours.
Bitmap PhotoLike(int width, int height, std::uint32_t seed) {
  Bitmap picture(width, height);
  std::uint32_t state = seed * 2654435761u + 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      const int noise = static_cast<int>(state >> 28) - 8;
      auto channel = [&](int value) {
        return static_cast<std::uint8_t>(std::clamp(value + noise, 0, 255));
      };
      picture.SetPixel(x, y,
                       MakeColor(channel((x * 255) / width), channel((y * 255) / height),
                                 channel(static_cast<int>((x + y + seed * 37) % 256))));
    }
  }
  return picture;
}

const std::string& ImportFolder() {
  static const std::string folder = [] {
    const std::string path = Folder() + "/pictures";
    std::filesystem::create_directory(path);
    for (int i = 0; i < kImportFiles; ++i) {
      const std::string file = path + "/photo" + std::to_string(1000 + i) + ".jpg";
      if (!SavePictureFile(PhotoLike(640, 480, static_cast<std::uint32_t>(i)), file,
                           PictureFormat::Jpeg)
               .Ok()) {
        std::abort();
      }
    }
    return path;
  }();
  return folder;
}

std::vector<std::string> ImportFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(ImportFolder())) {
    files.push_back(entry.path().string());
  }
  return files;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Each iteration decodes every file on one thread, then imports the folder,
// so both see the same machine load and the ratio is fair on a busy machine.
void BM_ImportVsDecodeOneThread(benchmark::State& state) {
  const std::vector<std::string> files = ImportFiles();
  const std::string& folder = ImportFolder();
  const BatchOptions options{static_cast<unsigned>(state.range(0))};
  Clock::duration decoding{};
  Clock::duration importing{};
  for (auto _ : state) {
    const auto start = Clock::now();
    for (const std::string& file : files) {
      PictureLoadResult load = LoadPictureFile(file);
      if (load.kind != PictureLoadResult::Ok) state.SkipWithError("decode failed");
      benchmark::DoNotOptimize(load.bitmap.Data());
    }
    const auto middle = Clock::now();
    GameLibrary library;
    const PictureImportResult result =
        ImportPicturesFromFolder(library, folder, bench::PictureFiles(), {}, options);
    importing += Clock::now() - middle;
    decoding += middle - start;
    if (result.added != kImportFiles) state.SkipWithError("import incomplete");
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["decode_ms"] = Seconds(decoding) * 1000 / runs;
  state.counters["import_ms"] = Seconds(importing) * 1000 / runs;
  state.counters["import_vs_decode"] = Seconds(importing) / Seconds(decoding);
  state.counters["workers"] = WorkerCount(options);
}

const GameLibrary& ExportLibrary() {
  static const GameLibrary library = [] {
    GameLibrary made;
    for (std::size_t i = 0; i < kExportGames; ++i) {
      Bitmap picture = PhotoLike(kPictureWidth, kPictureHeight, static_cast<std::uint32_t>(i));
      const PaletteTable palette = *ReducePalette(picture);
      AddGame(made, "Game " + std::to_string(i));
      EncodePicture(picture, palette, made.Games.back().Picture());
    }
    return made;
  }();
  return library;
}

// Each iteration compresses the 913 decoded pictures to PNG in memory on one
// thread, then exports the library; with one worker the difference is the
// time spent outside PNG compression (decoding, rows, files, the page).
void BM_ExportVsPngCompression(benchmark::State& state) {
  const GameLibrary& library = ExportLibrary();
  std::vector<Bitmap> pictures(library.Games.size());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    DecodePicture(library.Games[i].Picture(), pictures[i]);
  }
  const std::string page = Folder() + "/site/index.html";
  std::filesystem::create_directories(Folder() + "/site");
  const BatchOptions options{static_cast<unsigned>(state.range(0))};
  std::vector<std::uint8_t> bytes;
  Clock::duration compressing{};
  Clock::duration exporting{};
  for (auto _ : state) {
    const auto start = Clock::now();
    for (const Bitmap& picture : pictures) {
      bytes.clear();
      if (!SavePictureBytes(picture, PictureFormat::Png, bytes).Ok()) {
        state.SkipWithError("PNG failed");
      }
      benchmark::DoNotOptimize(bytes.data());
    }
    const auto middle = Clock::now();
    const HtmlExportResult result = ExportHtmlCatalogue(library, page, {}, options);
    exporting += Clock::now() - middle;
    compressing += middle - start;
    if (!result.outcome.Ok() || result.picturesWritten != kExportGames) {
      state.SkipWithError("export incomplete");
    }
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["png_only_ms"] = Seconds(compressing) * 1000 / runs;
  state.counters["export_ms"] = Seconds(exporting) * 1000 / runs;
  state.counters["ms_per_game"] = Seconds(exporting) * 1000 / runs / kExportGames;
  if (WorkerCount(options) == 1) {
    // Only on one thread do the export's parts add up to its time.
    state.counters["outside_png_share"] =
        (Seconds(exporting) - Seconds(compressing)) / Seconds(exporting);
  }
  state.counters["workers"] = WorkerCount(options);
}

BENCHMARK(BM_ImportVsDecodeOneThread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(4);
BENCHMARK(BM_ExportVsPngCompression)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(4);

}  // namespace

int main(int argc, char** argv) {
  return tessellon::bench::RunThenRemoveFolder(argc, argv, Folder);
}
