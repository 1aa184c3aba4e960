// SPDX-License-Identifier: GPL-3.0-or-later
// Games that are one game twice: the same name as a person reads it, or the
// same picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "container/game.h"

namespace tessellon {

struct DuplicateGroup {
  enum Why {
    SameName,     // the names have one PictureMatchKey ("Sonic (USA)", "sonic")
    SamePicture,  // the pictures are the same, byte for byte
  };
  Why why = SameName;
  std::vector<std::uint32_t> games;  // ascending, two or more
};

// The groups of `library`, names first, each group in the order of its first
// game. Blank pictures (IsBlankPicture) are no reason to call games the
// same; a game may be in a name group and a picture group.
std::vector<DuplicateGroup> FindDuplicates(const GameLibrary& library);

}  // namespace tessellon
