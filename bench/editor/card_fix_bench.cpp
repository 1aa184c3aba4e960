// SPDX-License-Identifier: GPL-3.0-or-later
// The fix of a card of 10,000 ROM files whose names the rules change (each
// ROM renamed to its game's name) against the check of the same card. Both
// are timed within the same iterations; Undo puts the files back between
// iterations and is timed too.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../batch/folder_bench_main.h"
#include "batch/card_fix.h"
#include "container/list_ops.h"
#include "editor/editor_document.h"

namespace {

using namespace tessellon;
using Clock = std::chrono::steady_clock;

// TESSELLON_BENCH_ROMS sets another count: creating 10,000 files through
// fusefat alone takes many minutes.
const std::size_t kRoms = [] {
  const char* count = std::getenv("TESSELLON_BENCH_ROMS");
  return static_cast<std::size_t>(count ? std::atoi(count) : 10000);
}();

const std::string& Folder() {
  static const std::string folder = [] {
    // TESSELLON_BENCH_DIR puts the card elsewhere: a tmpfs, a mounted FAT image.
    const char* base = std::getenv("TESSELLON_BENCH_DIR");
    std::string pattern = std::string(base ? base : "/tmp") + "/tessellon-card-fix-bench-XXXXXX";
    return std::string(mkdtemp(pattern.data()));
  }();
  return folder;
}

// "Game. N.bin" on the card (the full stop is not allowed), "Game N" in the
// list: ASCII names, so that the card may also be a FAT image through FUSE.
GameLibrary MakeCard() {
  GameLibrary library;
  for (std::size_t i = 0; i < kRoms; ++i) {
    const std::string n = std::to_string(i);
    std::ofstream rom(Folder() + "/Game. " + n + ".bin");
    if (!rom) std::abort();
    AddGame(library, "Game " + n);
  }
  return library;
}

// The plan's renames, one renameat2 each, forward or back.
void BareRenames(const CardFixPlan& plan, bool back) {
  const int folder = ::open(plan.romFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) std::abort();
  for (const CardFixAction& action : plan.actions) {
    const std::string& from = back ? action.newRom : action.rom;
    const std::string& to = back ? action.rom : action.newRom;
    // FUSE file systems refuse the no-replace flag: a plain rename there.
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) != 0 &&
        (errno != EINVAL || ::renameat(folder, from.c_str(), folder, to.c_str()) != 0)) {
      std::abort();
    }
  }
  ::close(folder);
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_FixOf10000RenamesVsCheck(benchmark::State& state) {
  editor::EditorDocument document(MakeCard());
  Clock::duration check{};
  Clock::duration fix{};
  Clock::duration undo{};
  Clock::duration planned{};
  Clock::duration renames{};
  std::uint32_t progressCalls = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    const RomCheckResult result = document.CheckRoms(Folder());
    check += Clock::now() - start;
    if (result.findings.size() != 2 * kRoms) state.SkipWithError("unexpected findings");

    start = Clock::now();
    const CardFixPlan plan = PlanCardFix(document.Library(), result, Folder());
    planned += Clock::now() - start;
    const editor::CardFixOutcome fixed =
        document.ApplyCardFix(plan, [&](const BatchProgress&) { ++progressCalls; });
    fix += Clock::now() - start;
    if (!fixed.outcome.Ok() || fixed.lines.size() != kRoms) state.SkipWithError("fix incomplete");

    start = Clock::now();
    if (!document.Undo().Ok()) state.SkipWithError("undo refused");
    undo += Clock::now() - start;

    // The floor: the same renames as bare system calls, and back untimed.
    start = Clock::now();
    BareRenames(plan, false);
    renames += Clock::now() - start;
    BareRenames(plan, true);
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["check_ms"] = Ms(check) / runs;
  state.counters["fix_ms"] = Ms(fix) / runs;
  state.counters["undo_ms"] = Ms(undo) / runs;
  state.counters["plannedms"] = Ms(planned) / runs;
  state.counters["fix_per_check"] = Ms(fix) / Ms(check);
  state.counters["renames_ms"] = Ms(renames) / runs;
  state.counters["renames_per_check"] = Ms(renames) / Ms(check);
  benchmark::DoNotOptimize(progressCalls);
}
BENCHMARK(BM_FixOf10000RenamesVsCheck)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return tessellon::bench::RunThenRemoveFolder(argc, argv, Folder);
}
