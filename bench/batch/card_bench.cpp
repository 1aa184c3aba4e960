// SPDX-License-Identifier: GPL-3.0-or-later
// Games from 1,000 ROM files with 1,000 box-art JPEGs of 500 x 700 against
// the picture import of the same 1,000 pictures; the check of 10,000 games
// against 10,000 ROM files against listing that folder. Each pair is timed
// within the same iterations, so a busy machine slows both alike.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "batch/folder_listing.h"
#include "batch/import_pictures.h"
#include "batch/rom_check.h"
#include "batch/rom_games.h"
#include "container/list_ops.h"
#include "folder_bench_main.h"
#include "picture_io/picture_file.h"

namespace {

using namespace tessellon;
using Clock = std::chrono::steady_clock;

constexpr int kBoxArt = 1000;
constexpr int kCheckedGames = 10000;

const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = "/tmp/tessellon-card-bench-XXXXXX";
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

void Touch(const std::string& path) {
  std::ofstream file(path);
  if (!file) std::abort();
}

// Box-art-like: a vertical gradient, a darker title band and a few
// seed-placed blocks, with a little noise so JPEG and the reduction work.
Bitmap BoxArt(std::uint32_t seed) {
  constexpr int kWidth = 500;
  constexpr int kHeight = 700;
  Bitmap picture(kWidth, kHeight);
  std::uint32_t state = seed * 2654435761u + 7;
  const int blockX = static_cast<int>(seed * 37 % 400);
  const int blockY = static_cast<int>(seed * 91 % 500) + 150;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      state = state * 1664525u + 1013904223u;
      const int noise = static_cast<int>(state >> 29) - 4;
      int r = 40 + y * 180 / kHeight;
      int g = 20 + static_cast<int>(seed % 128) + x * 60 / kWidth;
      int b = 200 - y * 150 / kHeight;
      if (y < 120) r = g = b = 30 + static_cast<int>(seed % 50);
      if (x >= blockX && x < blockX + 100 && y >= blockY && y < blockY + 140) r = 230, g = 200;
      auto channel = [&](int v) {
        return static_cast<std::uint8_t>(std::clamp(v + noise, 0, 255));
      };
      picture.SetPixel(x, y, MakeColor(channel(r), channel(g), channel(b)));
    }
  }
  return picture;
}

// art/: "Game N.jpg"; roms/: "Game N (USA).bin", matched by the loose key.
void MakeBoxArtFolders() {
  static const bool made = [] {
    std::filesystem::create_directory(Folder() + "/art");
    std::filesystem::create_directory(Folder() + "/roms");
    for (int i = 0; i < kBoxArt; ++i) {
      const std::string name = "Game " + std::to_string(i);
      if (!SavePictureFile(BoxArt(static_cast<std::uint32_t>(i)),
                           Folder() + "/art/" + name + ".jpg", PictureFormat::Jpeg)
               .Ok()) {
        std::abort();
      }
      Touch(Folder() + "/roms/" + name + " (USA).bin");
    }
    return true;
  }();
  (void)made;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ImportGamesVsImportPictures(benchmark::State& state) {
  MakeBoxArtFolders();
  const std::string art = Folder() + "/art";
  const std::string roms = Folder() + "/roms";
  Clock::duration pictures{};
  Clock::duration games{};
  bool gamesFirst = false;
  // Box art is larger than the box: both imports fit it in, as users do.
  const BatchOptions fit(0, PictureChoices{Placement::Fit});
  for (auto _ : state) {
    // The order alternates, so neither side always finds the files freshly read.
    for (int side = 0; side < 2; ++side) {
      const auto start = Clock::now();
      GameLibrary library;
      if ((side == 0) == gamesFirst) {
        const RomGamesResult result =
            ImportGamesFromRoms(library, roms, art, bench::PictureFiles(), {}, {}, fit);
        games += Clock::now() - start;
        if (result.addedWithPicture != kBoxArt) state.SkipWithError("import-games incomplete");
      } else {
        const PictureImportResult result =
            ImportPicturesFromFolder(library, art, bench::PictureFiles(), {}, fit);
        pictures += Clock::now() - start;
        if (result.added != kBoxArt) state.SkipWithError("picture import incomplete");
      }
    }
    gamesFirst = !gamesFirst;
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["import_pictures_ms"] = Seconds(pictures) * 1000 / runs;
  state.counters["import_games_ms"] = Seconds(games) * 1000 / runs;
  state.counters["games_vs_pictures"] = Seconds(games) / Seconds(pictures);
  state.counters["workers"] = WorkerCount({});
}

const std::string& CheckFolder() {
  static const std::string folder = [] {
    const std::string path = Folder() + "/card";
    std::filesystem::create_directory(path);
    for (int i = 0; i < kCheckedGames; ++i) {
      Touch(path + "/Game " + std::to_string(i) + (i % 2 ? ".bin" : ".gen"));
    }
    return path;
  }();
  return folder;
}

// Nearly every game has its ROM; a few of each finding keep every path busy.
const GameLibrary& CheckedLibrary() {
  static const GameLibrary library = [] {
    GameLibrary made;
    for (int i = 0; i < kCheckedGames; ++i) {
      AddGame(made, (i % 500 == 0 ? "Missing " : "Game ") + std::to_string(i % 9990));
    }
    return made;
  }();
  return library;
}

void BM_CheckVsListing(benchmark::State& state) {
  const std::string& folder = CheckFolder();
  const GameLibrary& library = CheckedLibrary();
  Clock::duration listing{};
  Clock::duration checking{};
  std::size_t findings = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const FolderListing listed = ListFolder(folder);
    const auto middle = Clock::now();
    const RomCheckResult result = CheckAgainstRomFolder(library, folder);
    checking += Clock::now() - middle;
    listing += middle - start;
    if (listed.names.size() != kCheckedGames || !result.outcome.Ok()) {
      state.SkipWithError("listing failed");
    }
    findings = result.findings.size();
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["list_ms"] = Seconds(listing) * 1000 / runs;
  state.counters["check_ms"] = Seconds(checking) * 1000 / runs;
  state.counters["check_vs_list"] = Seconds(checking) / Seconds(listing);
  state.counters["findings"] = static_cast<double>(findings);
}

BENCHMARK(BM_ImportGamesVsImportPictures)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_CheckVsListing)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) {
  return tessellon::bench::RunThenRemoveFolder(argc, argv, Folder);
}
