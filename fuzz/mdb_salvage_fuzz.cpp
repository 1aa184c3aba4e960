// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a damaged MDB.DAT: what salvage offers is whole games
// from the start, never more than the header lists, and a list that saves
// and reads back as it is.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "container/mdb_file.h"
#include "container/mdb_salvage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessellon;
  const std::span<const std::uint8_t> input(data, size);
  const std::optional<MdbSalvage> salvage = SalvageWholeGames(input);
  if (!salvage) return 0;
  const GameLibrary& library = salvage->library;
  if (library.Count() == 0 || library.Count() > salvage->listed) std::abort();
  // Every game given lies whole in the bytes.
  const std::optional<MdbHeaderInfo> header = InspectMdbHeader(input);
  if (!header || size < header->firstPictureOffset + kPictureBlockSize * library.Count() ||
      size < kHeaderSize + kEntrySize * library.Count()) {
    std::abort();
  }
  const std::vector<std::uint8_t> stored = SerializeMdb(library);
  GameLibrary again;
  if (!ParseMdb(stored, again).Ok() || again.Count() != library.Count()) std::abort();
  if (SerializeMdb(again) != stored) std::abort();
  // A list the reader takes whole is salvaged whole.
  GameLibrary whole;
  if (ParseMdb(input, whole).Ok() && whole.Count() != library.Count()) std::abort();
  return 0;
}
