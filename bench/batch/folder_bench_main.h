// SPDX-License-Identifier: GPL-3.0-or-later
// The main of a benchmark whose files live in a temporary folder of its own:
// run the benchmarks asked for, then remove the folder.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "picture_io/file_picture_reader.h"

namespace tessellon::bench {

// The picture files the imports read, as the window and tessellon-cli read them.
inline const PictureReader& PictureFiles() {
  static const FilePictureReader reader;
  return reader;
}

inline int RunThenRemoveFolder(int argc, char** argv, const std::string& (*folder)()) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(folder(), ignored);
  return 0;
}

}  // namespace tessellon::bench
