#include "picture/game_picture.h"

#include "container/names.h"

namespace tessellon {

void AddGameWithPicture(GameLibrary& library, std::string_view name, const Bitmap& picture,
                        const PaletteTable& palette) {
  Game game;
  NameToEntry(SanitizeGameName(name), game.Entry());
  EncodePicture(picture, palette, game.Picture());
  library.Games.push_back(game);
}

}  // namespace tessellon
