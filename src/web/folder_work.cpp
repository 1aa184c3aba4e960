// SPDX-License-Identifier: GPL-3.0-or-later
// The folder commands for the page's worker: the same imports and catalogue
// as the desktop's, run over folders that the worker copied from the
// browser's files into the module's memory file system. Games travel between
// the page and the worker as their plain records, one after the other.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "batch/html_export.h"
#include "batch/import_pictures.h"
#include "batch/rom_games.h"
#include "container/codepage.h"
#include "container/game.h"
#include "web/web_values.h"

using emscripten::val;

namespace tessellon::web {
namespace {

// The module has no threads of its own: the worker it runs in is the thread.
constexpr unsigned kOneThread = 1;

val StringArray(const std::vector<std::string>& strings) {
  val array = val::array();
  for (const std::string& text : strings) array.call<void>("push", text);
  return array;
}

ProgressCallback Reporter(const val& onProgress) {
  return
      [onProgress](const BatchProgress& step) { onProgress(step.percent, step.done, step.total); };
}

BatchOptions OptionsOf(const val& choices, std::uint32_t room) {
  BatchOptions options(kOneThread,
                       ChoicesOf(choices["placement"].as<int>(), choices["background"].as<int>(),
                                 choices["reduction"].as<int>(), choices["dither"].as<bool>()));
  options.room = room;
  return options;
}

val RomNameOf(const RomGameName& name) {
  val result = val::object();
  result.set("change", static_cast<int>(name.change));
  result.set("stored", Cp1251ToUtf8(name.stored));
  return result;
}

// A folder of pictures into new games (not yet in any list).
val ImportPictures(const std::string& folder, const val& choices, std::uint32_t room,
                   const val& onProgress) {
  const std::shared_ptr<PictureReader> reader = UsePageDecodedPixels();
  GameLibrary made;
  const PictureImportResult imported = ImportPicturesFromFolder(
      made, folder, *reader, Reporter(onProgress), OptionsOf(choices, room));
  val result = val::object();
  result.set("folderRead", imported.outcome.kind != BatchOutcome::FolderUnreadable);
  result.set("error", imported.outcome.reason);
  result.set("games", GameRecords(made.Games));
  result.set("added", imported.added);
  result.set("overLimit", imported.overLimit);
  val passedOver = val::array();
  for (const PassedOverEntry& entry : imported.passedOver) {
    val item = val::object();
    item.set("entry", entry.entry);
    item.set("reason", static_cast<int>(entry.reason));
    item.set("detail", entry.detail);
    passedOver.call<void>("push", item);
  }
  result.set("passedOver", passedOver);
  result.set("upperCaseExtension", StringArray(imported.upperCaseExtension));
  return result;
}

// A folder of ROM files into new games, each with the picture of its name
// from the picture folder (none: no pictures, only blank ones).
val ImportGames(const std::string& romFolder, const std::string& pictureFolder, const val& choices,
                std::uint32_t room, const val& onProgress) {
  const std::shared_ptr<PictureReader> reader = UsePageDecodedPixels();
  GameLibrary made;
  const std::optional<std::string> pictures =
      pictureFolder.empty() ? std::nullopt : std::optional<std::string>(pictureFolder);
  const RomGamesResult imported = ImportGamesFromRoms(
      made, romFolder, pictures, *reader, {}, Reporter(onProgress), OptionsOf(choices, room));
  val result = val::object();
  const bool read = imported.outcome.kind != BatchOutcome::FolderUnreadable;
  result.set("folderRead", read);
  result.set("error", read ? imported.outcome.reason
                           : imported.failedFolder + ": " + imported.outcome.reason);
  result.set("games", GameRecords(made.Games));
  result.set("addedWithPicture", imported.addedWithPicture);
  result.set("overLimit", imported.overLimit);
  val without = val::array();
  for (const RomWithoutPicture& rom : imported.addedWithout) {
    val item = val::object();
    item.set("rom", rom.rom);
    item.set("picture", rom.picture);
    item.set("reason", rom.reason);
    without.call<void>("push", item);
  }
  result.set("addedWithout", without);
  result.set("picturesNotUsed", StringArray(imported.picturesNotUsed));
  val ambiguous = val::array();
  for (const AmbiguousPicture& picture : imported.ambiguous) {
    val item = val::object();
    item.set("name", picture.name);
    item.set("chosen", picture.chosen);
    item.set("others", StringArray(picture.others));
    ambiguous.call<void>("push", item);
  }
  result.set("ambiguous", ambiguous);
  val renamed = val::array();
  for (const RenamedRom& rom : imported.renamed) {
    val item = RomNameOf(rom.name);
    item.set("rom", rom.rom);
    renamed.call<void>("push", item);
  }
  result.set("renamed", renamed);
  val passedOver = val::array();
  for (const PassedOverRom& rom : imported.passedOver) {
    val item = val::object();
    item.set("rom", rom.rom);
    item.set("change", static_cast<int>(rom.reason));
    passedOver.call<void>("push", item);
  }
  result.set("passedOver", passedOver);
  return result;
}

// The catalogue of the games (their records, as the page's document gives
// them) written to pagePath and its "images" folder.
val ExportCatalogue(const val& records, const std::string& pagePath, const val& onProgress) {
  GameLibrary library;
  library.Games = GamesOf(records);
  const HtmlExportResult exported =
      ExportHtmlCatalogue(library, pagePath, Reporter(onProgress), BatchOptions(kOneThread));
  val result = val::object();
  result.set("pageWritten", exported.outcome.Ok());
  result.set("error", exported.outcome.reason);
  result.set("picturesWritten", exported.picturesWritten);
  val passedOver = val::array();
  for (const PassedOverGame& game : exported.passedOver) {
    val item = val::object();
    item.set("index", game.index);
    item.set("name", game.name);
    item.set("reason", game.reason);
    item.set("nameNotFileName", game.nameNotFileName);
    passedOver.call<void>("push", item);
  }
  result.set("passedOver", passedOver);
  return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(tessellon_folders) {
  emscripten::function("importPictures", &ImportPictures);
  emscripten::function("importGames", &ImportGames);
  emscripten::function("exportCatalogue", &ExportCatalogue);
}

}  // namespace tessellon::web
