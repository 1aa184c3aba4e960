// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history against the commands it takes back: undoing a delete-all
// of 10,000 games compared with the delete-all itself, and what the history
// keeps and allocates for it compared with the deleted records; a command
// recorded on a long history compared with the same on a short one.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include "container/list_ops.h"
#include "editor/editor_document.h"

namespace {

// Every byte the program asks for, so a benchmark can tell what a command allocated.
std::atomic<std::size_t> allocatedBytes{0};

}  // namespace

// Not inlined: where GCC 12 inlines one of the pair it sees malloc or free
// meet the other operator and warns of a mismatch the pair rules out.
[[gnu::noinline]] void* operator new(std::size_t size) {
  allocatedBytes.fetch_add(size, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace tessellon {
namespace {

constexpr std::size_t kGames = 10000;
constexpr double kRecordBytes = static_cast<double>(kGames * sizeof(Game));

editor::EditorDocument TenThousandGames() {
  GameLibrary library;
  library.Games.reserve(kGames);
  for (std::size_t i = 0; i < kGames; ++i) AddGame(library, "Game " + std::to_string(i));
  return editor::EditorDocument(std::move(library));
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The baseline: the delete-all itself (the undo that restores the list is not timed).
void BM_DeleteAll(benchmark::State& state) {
  editor::EditorDocument document = TenThousandGames();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    document.DeleteAll();
    state.SetIterationTime(Seconds(start));
    document.Undo();
    if (document.Count() != kGames) state.SkipWithError("the games did not come back");
  }
}
BENCHMARK(BM_DeleteAll)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Undo of that delete-all; the counters say what the history holds for the
// step and what the delete-all allocated, as parts of the deleted records' size.
void BM_UndoDeleteAll(benchmark::State& state) {
  editor::EditorDocument document = TenThousandGames();
  double held = 0;
  double allocated = 0;
  for (auto _ : state) {
    const std::size_t before = allocatedBytes.load();
    document.DeleteAll();
    allocated = static_cast<double>(allocatedBytes.load() - before) / kRecordBytes;
    held = static_cast<double>(document.UndoHeldBytes()) / kRecordBytes;
    const Clock::time_point start = Clock::now();
    document.Undo();
    state.SetIterationTime(Seconds(start));
    if (document.Count() != kGames) state.SkipWithError("the games did not come back");
  }
  state.counters["held_per_record_byte"] = held;
  state.counters["allocated_per_record_byte"] = allocated;
}
BENCHMARK(BM_UndoDeleteAll)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One rename recorded on a history that already holds range(0) steps; the
// baseline is the short history: recording a step costs the same however
// long the history is.
void BM_RenameOnHistory(benchmark::State& state) {
  editor::EditorDocument document = TenThousandGames();
  document.Select(0);
  for (int64_t i = 0; i < state.range(0); ++i) document.Rename("Step " + std::to_string(i));
  for (auto _ : state) {
    document.Rename("Timed");
    state.PauseTiming();
    document.Undo();
    state.ResumeTiming();
  }
  if (document.UndoHeldBytes() == 0) state.SkipWithError("the history kept nothing");
}
BENCHMARK(BM_RenameOnHistory)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessellon

BENCHMARK_MAIN();
