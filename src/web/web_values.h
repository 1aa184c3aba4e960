// SPDX-License-Identifier: GPL-3.0-or-later
// What the page's bindings share: bytes between the page's script and the
// module, and the picture reader over pixels the browser decoded.
#pragma once

#include <emscripten/val.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "container/game.h"
#include "container/mdb_file.h"
#include "language/language_texts.h"
#include "picture/picture_intake.h"
#include "picture/picture_reader.h"

namespace tessellon::web {

// A Uint8Array copied into the module's memory in one go.
std::vector<std::uint8_t> BytesOf(const emscripten::val& array);
// A Uint8Array of its own holding a copy of the bytes.
emscripten::val Uint8Copy(const std::uint8_t* data, std::size_t size);

// A JavaScript object of the named values, in their order.
inline emscripten::val ObjectOf(
    std::initializer_list<std::pair<const char*, emscripten::val>> fields) {
  emscripten::val object = emscripten::val::object();
  for (const auto& [name, value] : fields) object.set(name, value);
  return object;
}

// A JavaScript array of the items, each as it converts to a value (numbers,
// strings) or as `toValue` makes it (records).
template <typename Item>
emscripten::val ArrayOf(const std::vector<Item>& items) {
  emscripten::val array = emscripten::val::array();
  for (const Item& item : items) array.call<void>("push", item);
  return array;
}
template <typename Item, typename ToValue>
emscripten::val ArrayOf(const std::vector<Item>& items, ToValue toValue) {
  emscripten::val array = emscripten::val::array();
  for (const Item& item : items) array.call<void>("push", toValue(item));
  return array;
}

// Games as the page and its worker pass them: each game's entry, then its
// picture block, one game after the other (kGameSize bytes each).
emscripten::val GameRecords(const std::vector<Game>& games);
// Reads the list File the page registered in the module's listFiles as `id`.
ListFileReader PageFileReader(int id);
std::vector<Game> GamesOf(const emscripten::val& records);

// Makes picture files read the pixels the page handed in for their bytes
// and returns the reader that goes through our header check first.
std::shared_ptr<PictureReader> UsePageDecodedPixels();

// The page's language for reports: {text: its language file, english}. The
// English page keeps the core's own sentences as reasons.
LanguageTexts PageTexts(const emscripten::val& language);

// The page's placement and colour choices as the document takes them.
PictureChoices ChoicesOf(int placement, int background, int reduction, bool dither);

}  // namespace tessellon::web
