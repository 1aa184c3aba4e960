// SPDX-License-Identifier: GPL-3.0-or-later
// What can still be had from a game list that the reader refuses: the games
// at its start whose records are complete. A list cut short in copying, or
// written over by a failing card, usually loses its end, not its beginning.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "container/game.h"

namespace tessellon {

struct MdbSalvage {
  std::uint32_t listed = 0;  // the games the header lists
  GameLibrary library;       // the whole games at the start, in order; no file
};

// The games from the first on, up to the first whose entry or picture block
// the bytes do not hold completely or whose picture lacks its signature.
// Nothing when the header is not a list's (too short, no signature) or not
// even the first game is whole. The bytes are only read.
std::optional<MdbSalvage> SalvageWholeGames(std::span<const std::uint8_t> bytes);

}  // namespace tessellon
