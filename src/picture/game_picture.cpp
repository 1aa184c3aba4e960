// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/game_picture.h"

#include "container/names.h"

namespace tessellon {

PictureStoreOutcome AddGameWithPicture(GameLibrary& library, std::string_view name,
                                       const Bitmap& picture, const PaletteTable& palette) {
  // Filled as a local first, so a failed encode is dropped with it and Games never holds a
  // half-written entry.
  Game game;
  NameToEntry(SanitizeGameName(name), game.Entry());
  PictureStoreOutcome outcome = EncodePicture(picture, palette, game.Picture());
  // Must follow both writes above, since the appended entry is not touched again here.
  if (outcome.Ok()) library.Games.push_back(game);
  return outcome;
}

}  // namespace tessellon
