// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as an MDB.DAT: whatever parses must serialize and parse
// again to the same games. All in memory: no file, no sync per input.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "container/mdb_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessellon;
  const std::span<const std::uint8_t> input(data, size);
  GameLibrary library;
  const MdbReadOutcome read = ParseMdb(input, library);
  InspectMdbHeader(input);
  CheckMdbChecksums(input);
  if (!read.Ok()) {
    if (library.Count() != 0 || read.reason.empty()) std::abort();
    return 0;
  }
  const std::vector<std::uint8_t> stored = SerializeMdb(library);
  if (stored.size() != MdbFileSize(library.Count())) std::abort();
  GameLibrary again;
  if (!ParseMdb(stored, again).Ok() || again.Count() != library.Count()) std::abort();
  for (std::size_t i = 0; i < library.Games.size(); ++i) {
    // Bytes 0-3 of each block hold the key left by unscrambling; the rest must survive.
    const auto& a = library.Games[i];
    const auto& b = again.Games[i];
    if (!std::equal(a.Entry().begin() + 4, a.Entry().end(), b.Entry().begin() + 4) ||
        !std::equal(a.Picture().begin() + 4, a.Picture().end(), b.Picture().begin() + 4)) {
      std::abort();
    }
  }
  return 0;
}
