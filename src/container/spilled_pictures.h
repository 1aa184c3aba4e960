// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures moved out of memory into a temporary file, for games that must be
// kept but are seldom looked at (those the undo history holds).
#pragma once

#include <span>
#include <string>

#include "container/game.h"

namespace tessellon {

struct SpillOutcome {
  bool ok = true;
  std::string reason;  // the system's, when !ok

  bool Ok() const { return ok; }
};

// Moves the pictures that `games` hold in memory into one unnamed temporary
// file (in $TMPDIR, else /tmp); each game then keeps its picture there, as a
// game read from a list keeps its own in the list's file, and reads it back
// when it is needed. Copies kept of pictures that still lie in a file are
// dropped. The file has no name, so nothing is left behind: its space goes
// with the last game that refers to it. On failure the games are as they were.
SpillOutcome SpillPictures(std::span<Game> games);

}  // namespace tessellon
