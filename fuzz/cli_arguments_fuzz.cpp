// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary words (separated by NUL bytes) through tessellon-cli's option
// parsing as a command takes it: the options, the picture choices, the end
// of the options and the indices. A bad word must be a UsageError; nothing
// else may escape, and what is left after the options ends is never an
// option unless "--" made it a plain argument.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace tessellon::cli {
// The program's main file gives the reader; no command runs here.
std::shared_ptr<const PictureReader> HostPictureReader() {
  return std::make_shared<NoPictureReader>();
}
}  // namespace tessellon::cli

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessellon::cli;
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back().push_back(static_cast<char>(data[i]));
    }
  }
  if (args.size() > 64) return 0;
  bool doubleDash = false;
  for (const std::string& arg : args) doubleDash = doubleDash || arg == "--";
  try {
    TakeValueOption(args, "-o");
    TakeFlag(args, "--force");
    TakeFlag(args, "--verbose");
    TakeSaveOptions(args);
    TakeValueOption(args, "--rom-dir");
    TakePictureChoices(args);
    EndOptions(args);
    for (const std::string& arg : args) {
      const bool negative = arg.find_first_not_of("0123456789", 1) == std::string::npos;
      if (!doubleDash && arg.size() > 1 && arg[0] == '-' && !negative) std::abort();
      try {
        ParseIndex(arg);
      } catch (const UsageError& error) {
        if (error.message.empty()) std::abort();
      }
    }
  } catch (const UsageError& error) {
    if (error.message.empty()) std::abort();
  }
  return 0;
}
