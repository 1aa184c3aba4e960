// SPDX-License-Identifier: GPL-3.0-or-later
// A game list built in memory for the container's tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "container/game.h"
#include "container/list_ops.h"

namespace tessellon::testing {

// `count` games named "Game 0", "Game 1", ..., each with a picture of its
// own: the picture data after the signature follow from each byte's place,
// the game's number and `seed`, so that no two games of one list share a
// picture and another seed gives other pictures.
inline GameLibrary SampleLibrary(std::size_t count, std::uint8_t seed = 0) {
  GameLibrary library;
  for (std::size_t i = 0; i < count; ++i) {
    AddGame(library, "Game " + std::to_string(i));
    auto picture = library.Games[i].Picture();
    for (std::size_t b = 8; b < kPictureDataLength; ++b) {
      picture[b] = static_cast<std::uint8_t>(b * 7 + i + seed);
    }
  }
  return library;
}

}  // namespace tessellon::testing
