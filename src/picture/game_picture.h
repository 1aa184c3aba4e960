// SPDX-License-Identifier: GPL-3.0-or-later
// Adding a game together with its picture.
#pragma once

#include <string_view>

#include "container/game.h"
#include "picture/bitmap.h"
#include "picture/codec.h"

namespace tessellon {

// Appends a game with the filtered 8-bit name (SanitizeGameName, NameToEntry)
// whose picture block EncodePicture writes from `picture` with `palette`.
// `picture` is meant to be the 120 x 112 picture that ReducePalette has just
// reduced, and `palette` what that ReducePalette returned. A picture below
// 120 x 112 is refused and the library left unchanged.
PictureStoreOutcome AddGameWithPicture(GameLibrary& library, std::string_view name,
                                       const Bitmap& picture, const PaletteTable& palette);

}  // namespace tessellon
