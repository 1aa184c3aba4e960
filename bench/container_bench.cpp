// SPDX-License-Identifier: GPL-3.0-or-later
// ReadMdbFile and WriteMdbFile of a 913-game list against one plain read and
// one plain write (with the same fsync) of the same number of bytes; the name
// sort (SortOrder, then ApplyOrder) of 10,000 games.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "container/list_ops.h"
#include "container/mdb_file.h"

namespace {

using namespace tessellon;

// The folder is made once, on the first call, and the read and write benchmarks then share it.
// mkdtemp writes the final name over the X's in place, so the pattern has to be a modifiable
// string.
const std::string& Folder() {
  static const std::string folder = [] {
    std::string pattern = "/tmp/tessellon-bench-XXXXXX";
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

// The same count and seed give the same list again, since std::mt19937 has a fixed sequence. Names
// are 12 random lower-case letters, so the list comes out unsorted.
GameLibrary MakeLibrary(std::size_t count, std::uint32_t seed) {
  GameLibrary library;
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name;
    for (int k = 0; k < 12; ++k) name.push_back(static_cast<char>('a' + random() % 26));
    AddGame(library, name);
    auto picture = library.Games[i].Picture();
    // Random bytes start at offset 8; the first 8 stay as AddGame left them.
    for (std::size_t b = 8; b < kPictureDataLength; ++b) {
      picture[b] = static_cast<std::uint8_t>(random());
    }
  }
  return library;
}

// Written on the first call only, so both read benchmarks work on the same bytes.
const std::string& SampleFile() {
  static const std::string path = [] {
    const std::string file = Folder() + "/MDB.DAT";
    if (!WriteMdbFile(MakeLibrary(913, 1), file).Ok()) std::abort();
    return file;
  }();
  return path;
}

void BM_ReadMdbFile(benchmark::State& state) {
  GameLibrary library;
  const std::string& file = SampleFile();
  for (auto _ : state) {
    if (!ReadMdbFile(file, library).Ok()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(library.Games.data());
  }
  // Iterations times file size gives a bytes-per-second figure that can be set beside the
  // baseline's.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(MdbFileSize(913)));
}
BENCHMARK(BM_ReadMdbFile)->Unit(benchmark::kMillisecond);

// Baseline: the whole file into one buffer with one read call.
void BM_ReadBaseline(benchmark::State& state) {
  std::vector<char> buffer(MdbFileSize(913));
  for (auto _ : state) {
    const int fd = open(SampleFile().c_str(), O_RDONLY);
    // The signed cast lets one comparison catch both a short count and the -1 of a failed read,
    // which is also what a failed open leads to.
    if (read(fd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size())) {
      state.SkipWithError("short read");
    }
    close(fd);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}
BENCHMARK(BM_ReadBaseline)->Unit(benchmark::kMillisecond);

void BM_WriteMdbFile(benchmark::State& state) {
  const GameLibrary library = MakeLibrary(913, 2);
  const std::string path = Folder() + "/written.dat";
  for (auto _ : state) {
    if (!WriteMdbFile(library, path).Ok()) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(MdbFileSize(913)));
}
// Waiting for the disk uses almost no CPU time, so the rate is taken from the wall clock.
BENCHMARK(BM_WriteMdbFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the same number of bytes with one write call and the same fsync.
void BM_WriteBaseline(benchmark::State& state) {
  const std::vector<char> buffer(MdbFileSize(913), 'x');
  const std::string path = Folder() + "/plain.dat";
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (write(fd, buffer.data(), buffer.size()) != static_cast<ssize_t>(buffer.size())) {
      state.SkipWithError("short write");
    }
    // Inside the timed loop, so the wait for the device counts here too.
    fsync(fd);
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}
BENCHMARK(BM_WriteBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SortGames10000(benchmark::State& state) {
  const GameLibrary shuffled = MakeLibrary(10000, 3);
  for (auto _ : state) {
    state.PauseTiming();
    // ApplyOrder changes the list it is given, so each iteration needs a new unsorted copy;
    // otherwise every pass after the first would sort a sorted list. The copying is kept out of
    // the timing.
    GameLibrary library = shuffled;
    state.ResumeTiming();
    ApplyOrder(library, SortOrder(library));
    benchmark::DoNotOptimize(library.Games.data());
  }
}
BENCHMARK(BM_SortGames10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
