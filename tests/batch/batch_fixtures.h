// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures, picture files and games made in a few lines for the batch tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "container/game.h"
#include "container/list_ops.h"
#include "container/names.h"
#include "picture/bitmap.h"
#include "picture/codec.h"
#include "picture_io/file_picture_reader.h"
#include "picture_io/picture_file.h"

namespace tessellon::testing {

// A picture with structure everywhere: four flat quarters of the 120 x 112
// corner plus a seed-dependent noise outside and along a band, so that
// different seeds give different pictures and crops show.
inline Bitmap PatternPicture(int width, int height, std::uint32_t seed) {
  Bitmap picture(width, height);
  std::uint32_t state = seed * 2654435761u + 12345u;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      TColor color;
      if (x >= kPictureWidth || y >= kPictureHeight) {
        color = MakeColor(255, 255, 0);  // never inside the stored corner
      } else if (y >= 100) {
        // Many close colours: the reduction has work to do, yet its threshold
        // stays far below the distance between the four quarters.
        // (64 of them, so that GIF files still hold every colour exactly.)
        color = MakeColor(static_cast<std::uint8_t>(90 + (state >> 29) * 2),
                          static_cast<std::uint8_t>(90 + ((state >> 26) & 7) * 2),
                          static_cast<std::uint8_t>(seed));
      } else {
        color =
            MakeColor(x < 60 ? 200 : 20, y < 50 ? 40 : 160, static_cast<std::uint8_t>(seed * 7));
      }
      picture.SetPixel(x, y, color);
    }
  }
  return picture;
}

// The picture files the imports under test read: the window's and the
// command line's reader.
inline const PictureReader& PictureFiles() {
  static const FilePictureReader reader;
  return reader;
}

inline void WritePicture(const std::string& path, const Bitmap& picture, PictureFormat format) {
  const PictureSaveResult saved = SavePictureFile(picture, path, format);
  if (!saved.Ok()) throw std::runtime_error("cannot write fixture " + path + ": " + saved.reason);
}

// A game whose stored name is `rawName` byte for byte (names read from a
// file can hold anything) and whose picture comes from `seed`.
inline Game MakeGame(std::string_view rawName, std::uint32_t seed) {
  Bitmap picture = PatternPicture(kPictureWidth, kPictureHeight, seed);
  const PaletteTable palette = *ReducePalette(picture);
  GameLibrary one;
  AddGame(one, "");
  EncodePicture(picture, palette, one.Games.back().Picture());
  Game game = one.Games.front();
  NameToEntry(rawName, game.Entry());
  return game;
}

}  // namespace tessellon::testing
