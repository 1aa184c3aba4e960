// SPDX-License-Identifier: GPL-3.0-or-later
// The main of a benchmark whose files live in a temporary folder of its own:
// run the benchmarks asked for, then remove the folder.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tessellon::bench {

inline int RunThenRemoveFolder(int argc, char** argv, const std::string& (*folder)()) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(folder(), ignored);
  return 0;
}

}  // namespace tessellon::bench
