// SPDX-License-Identifier: GPL-3.0-or-later
// The folder commands for the page's worker: the same imports and catalogue
// as the desktop's, run over folders that the worker copied from the
// browser's files into the module's memory file system. Games travel between
// the page and the worker as their plain records, one after the other.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/html_export.h"
#include "batch/import_pictures.h"
#include "batch/rom_games.h"
#include "container/codepage.h"
#include "container/game.h"
#include "container/mdb_file.h"
#include "editor/outcome.h"
#include "language/reports.h"
#include "web/web_values.h"

using emscripten::val;

namespace tessellon::web {
namespace {

// The module has no threads of its own: the worker it runs in is the thread.
constexpr unsigned kOneThread = 1;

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

// The report as the desktop words it, the placeholder-name warning after it
// when the import made such a name, and what stopped an import part-way.
void SetReport(val& result, std::string report, bool placeholders, const BatchOutcome& outcome,
               const LanguageTexts& texts) {
  editor::Outcome warned{.status = editor::Status::Done};
  if (placeholders) warned.warnings.push_back(editor::Warning::PlaceholderName);
  result.set("report", WithPlaceholderWarning(std::move(report), warned, texts));
  result.set("stopped", outcome.kind == BatchOutcome::Stopped);
  result.set("stopReason", outcome.kind == BatchOutcome::Stopped ? outcome.reason : "");
}

// The records of the commands' reports, one object each, as the page reads them.

val PassedOverEntryValue(const PassedOverEntry& entry) {
  return ObjectOf({{"entry", val(entry.entry)},
                   {"reason", val(static_cast<int>(entry.reason))},
                   {"detail", val(entry.detail)}});
}

val RomWithoutPictureValue(const RomWithoutPicture& rom) {
  return ObjectOf(
      {{"rom", val(rom.rom)}, {"picture", val(rom.picture)}, {"reason", val(rom.reason)}});
}

val AmbiguousPictureValue(const AmbiguousPicture& picture) {
  return ObjectOf({{"name", val(picture.name)},
                   {"chosen", val(picture.chosen)},
                   {"others", ArrayOf(picture.others)}});
}

val RenamedRomValue(const RenamedRom& rom) {
  return ObjectOf({{"change", val(static_cast<int>(rom.name.change))},
                   {"stored", val(Cp1251ToUtf8(rom.name.stored))},
                   {"rom", val(rom.rom)}});
}

val PassedOverRomValue(const PassedOverRom& rom) {
  return ObjectOf({{"rom", val(rom.rom)}, {"change", val(static_cast<int>(rom.reason))}});
}

val PassedOverGameValue(const PassedOverGame& game) {
  return ObjectOf({{"index", val(game.index)},
                   {"name", val(game.name)},
                   {"reason", val(game.reason)},
                   {"nameNotFileName", val(game.nameNotFileName)}});
}

// What both imports report first: whether their folders could be read and
// the games they made, to be appended to the page's list as one step.
val ImportResult(bool folderRead, const std::string& error, const GameLibrary& made,
                 std::uint32_t overLimit) {
  val result = val::object();
  result.set("folderRead", folderRead);
  result.set("error", error);
  result.set("games", GameRecords(made.Games));
  result.set("overLimit", overLimit);
  return result;
}

// A folder of pictures into new games (not yet in any list).
val ImportPictures(const std::string& folder, const val& choices, std::uint32_t room,
                   const val& onProgress, const val& language) {
  const std::shared_ptr<PictureReader> reader = UsePageDecodedPixels();
  GameLibrary made;
  const PictureImportResult imported = ImportPicturesFromFolder(
      made, folder, *reader, Reporter(onProgress), OptionsOf(choices, room));
  val result = ImportResult(imported.outcome.kind != BatchOutcome::FolderUnreadable,
                            imported.outcome.reason, made, imported.overLimit);
  result.set("added", imported.added);
  result.set("passedOver", ArrayOf(imported.passedOver, PassedOverEntryValue));
  result.set("upperCaseExtension", ArrayOf(imported.upperCaseExtension));
  const LanguageTexts texts = PageTexts(language);
  SetReport(result, PictureImportReport(imported, texts), !imported.placeholderNames.empty(),
            imported.outcome, texts);
  return result;
}

// A folder of ROM files into new games, each with the picture of its name
// from the picture folder (none: no pictures, only blank ones).
val ImportGames(const std::string& romFolder, const std::string& pictureFolder, const val& choices,
                std::uint32_t room, const val& onProgress, const val& language) {
  const std::shared_ptr<PictureReader> reader = UsePageDecodedPixels();
  GameLibrary made;
  const std::optional<std::string> pictures =
      pictureFolder.empty() ? std::nullopt : std::optional<std::string>(pictureFolder);
  const RomGamesResult imported = ImportGamesFromRoms(
      made, romFolder, pictures, *reader, {}, Reporter(onProgress), OptionsOf(choices, room));
  const bool read = imported.outcome.kind != BatchOutcome::FolderUnreadable;
  val result = ImportResult(
      read,
      read ? imported.outcome.reason : FolderReason(imported.failedFolder, imported.outcome.reason),
      made, imported.overLimit);
  result.set("addedWithPicture", imported.addedWithPicture);
  result.set("addedWithout", ArrayOf(imported.addedWithout, RomWithoutPictureValue));
  result.set("picturesNotUsed", ArrayOf(imported.picturesNotUsed));
  result.set("ambiguous", ArrayOf(imported.ambiguous, AmbiguousPictureValue));
  result.set("renamed", ArrayOf(imported.renamed, RenamedRomValue));
  result.set("passedOver", ArrayOf(imported.passedOver, PassedOverRomValue));
  const LanguageTexts texts = PageTexts(language);
  SetReport(result, RomGamesSummary(imported, texts), GaveAnyPlaceholderName(imported),
            imported.outcome, texts);
  return result;
}

// The catalogue of the list whose stored form the page registered as the
// File `fileId` ({start, size}: its first bytes and its size, as an open
// reads them), written to pagePath and its "images" folder. The pictures are
// read from the File one after the other, never all in the module at once.
val ExportCatalogue(const val& start, double size, int fileId, const std::string& pagePath,
                    const val& onProgress, const val& language) {
  GameLibrary library;
  const MdbListStart read =
      ReadMdbStart(BytesOf(start), static_cast<std::uint64_t>(size), library.Games);
  if (!read.outcome.Ok()) {
    val failed = val::object();
    failed.set("pageWritten", false);
    failed.set("error", read.outcome.reason);
    return failed;
  }
  const auto store =
      std::make_shared<ReaderStore>(PageFileReader(fileId), read.firstPicture, read.count);
  for (std::uint32_t i = 0; i < read.count; ++i) library.Games[i].SetStoredPicture(store, i);
  const HtmlExportResult exported =
      ExportHtmlCatalogue(library, pagePath, Reporter(onProgress), BatchOptions(kOneThread));
  val result = val::object();
  result.set("pageWritten", exported.outcome.Ok());
  result.set("error", exported.outcome.reason);
  result.set("picturesWritten", exported.picturesWritten);
  result.set("passedOver", ArrayOf(exported.passedOver, PassedOverGameValue));
  result.set("report", HtmlExportReport(exported, PageTexts(language)));
  return result;
}

}  // namespace

LanguageTexts PageTexts(const val& language) {
  const bool english = language["english"].as<bool>();
  LanguageTexts texts =
      LanguageTexts::FromFileText(language["text"].as<std::string>(),
                                  english ? BuiltInLanguage::English : BuiltInLanguage::Russian);
  if (english) UseEnglishReasons(texts);
  return texts;
}

EMSCRIPTEN_BINDINGS(tessellon_folders) {
  emscripten::function("importPictures", &ImportPictures);
  emscripten::function("importGames", &ImportGames);
  emscripten::function("exportCatalogue", &ExportCatalogue);
}

}  // namespace tessellon::web
