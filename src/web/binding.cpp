// SPDX-License-Identifier: GPL-3.0-or-later
// The page's view of the editor document: a thin layer that turns the
// document's commands and outcomes into calls and plain objects for the
// page's script. Files pass through the module's memory file system.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "batch/import_pictures.h"
#include "container/mdb_file.h"
#include "container/mdb_salvage.h"
#include "editor/editor_document.h"
#include "picture/codec.h"
#include "picture/picture_reader.h"
#include "picture_io/picture_file.h"
#include "picture_io/picture_file_shared.h"
#include "web/web_pictures.h"
#include "web/web_values.h"

using emscripten::val;

namespace tessellon::web {

// A Uint8Array copied into the module's memory in one go.
std::vector<std::uint8_t> BytesOf(const val& array) {
  std::vector<std::uint8_t> bytes(array["length"].as<std::size_t>());
  val(emscripten::typed_memory_view(bytes.size(), bytes.data())).call<void>("set", array);
  return bytes;
}

val Uint8Copy(const std::uint8_t* data, std::size_t size) {
  val view(emscripten::typed_memory_view(size, data));
  return val::global("Uint8Array").new_(view);
}

val GameRecords(const std::vector<Game>& games) {
  std::vector<std::uint8_t> bytes(games.size() * kGameSize);
  std::uint8_t* out = bytes.data();
  for (const Game& game : games) {
    const ConstEntryBytes entry = game.Entry();
    out = std::copy(entry.begin(), entry.end(), out);
    const ConstPictureBytes picture = game.Picture();
    out = std::copy(picture.begin(), picture.end(), out);
  }
  return Uint8Copy(bytes.data(), bytes.size());
}

std::vector<Game> GamesOf(const val& records) {
  const std::vector<std::uint8_t> bytes = BytesOf(records);
  std::vector<Game> games(bytes.size() / kGameSize);
  const std::uint8_t* in = bytes.data();
  for (Game& game : games) {
    std::copy_n(in, kEntrySize, game.Entry().begin());
    std::copy_n(in + kEntrySize, kPictureBlockSize, game.NewPicture().begin());
    in += kGameSize;
  }
  return games;
}

namespace {

using editor::EditorDocument;
using editor::Outcome;
using editor::Status;

const char* StatusName(Status status) {
  switch (status) {
    case Status::Done:
      return "done";
    case Status::NotRun:
      return "notRun";
    case Status::ListFull:
      return "listFull";
    case Status::InvalidFile:
      return "invalidFile";
    case Status::ReadError:
      return "readError";
    case Status::NeedsPath:
      return "needsPath";
    case Status::WriteFailure:
      return "writeFailure";
    case Status::CreateFailure:
      return "createFailure";
    case Status::TooManyGames:
      return "tooManyGames";
    case Status::PictureUnreadable:
      return "pictureUnreadable";
    case Status::PictureTooSmall:
      return "pictureTooSmall";
    case Status::FolderUnreadable:
      return "folderUnreadable";
    case Status::ChangedOnDisk:
      return "changedOnDisk";
    case Status::FileRefused:
      return "fileRefused";
  }
  return "notRun";
}

// RGBA for a canvas from a picture of red, green, blue.
val RgbaOf(const Bitmap& bitmap) {
  std::vector<std::uint8_t> rgba(std::size_t(bitmap.Width()) * bitmap.Height() * 4);
  const std::uint8_t* in = bitmap.Data();
  for (std::size_t i = 0, o = 0; o < rgba.size(); i += 3, o += 4) {
    rgba[o] = in[i];
    rgba[o + 1] = in[i + 1];
    rgba[o + 2] = in[i + 2];
    rgba[o + 3] = 255;
  }
  return Uint8Copy(rgba.data(), rgba.size());
}

// One mismatch of the ROM check, as the page's findings list reads it.
val RomCheckFindingValue(const RomCheckFinding& finding) {
  return ObjectOf({{"kind", val(static_cast<int>(finding.kind))},
                   {"name", val(finding.name)},
                   {"nameItWouldGet", val(finding.nameItWouldGet)},
                   {"games", ArrayOf(finding.games)}});
}

std::optional<PictureFormat> FormatNamed(const std::string& name) {
  return PictureFormatFromPath("x." + name);
}

// Pictures the page has decoded, by their bytes, for the reads that the
// document's imports make from the memory file system.
std::unordered_map<std::string, DecodedPixels>& Decoded() {
  static std::unordered_map<std::string, DecodedPixels> decoded;
  return decoded;
}

std::string KeyOf(std::span<const std::uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The document's picture files: the memory file system's bytes, judged by
// our header reader, with the pixels the page's decoder gave for them.
class WebPictureReader final : public PictureReader {
 public:
  PictureRead Read(const std::string& path, Placement placement) const override {
    PictureLoadResult loaded = LoadPictureFile(path, RequestFor(placement));
    PictureRead read;
    switch (loaded.kind) {
      case PictureLoadResult::Ok:
        read.kind = PictureRead::Ok;
        break;
      case PictureLoadResult::UnknownFormat:
        read.kind = PictureRead::UnknownFormat;
        break;
      case PictureLoadResult::TooLarge:
        read.kind = PictureRead::TooLarge;
        break;
      case PictureLoadResult::LoadError:
        read.kind = PictureRead::LoadError;
        break;
      case PictureLoadResult::NotRegularFile:
        read.kind = PictureRead::NotRegularFile;
        break;
    }
    read.bitmap = std::move(loaded.bitmap);
    read.sourceWidth = loaded.sourceWidth;
    read.sourceHeight = loaded.sourceHeight;
    read.reason = std::move(loaded.reason);
    return read;
  }
};

}  // namespace

std::shared_ptr<PictureReader> UsePageDecodedPixels() {
  SetPictureDecoder(
      [](std::span<const std::uint8_t> bytes, PictureFormat) -> std::optional<DecodedPixels> {
        auto found = Decoded().find(KeyOf(bytes));
        if (found == Decoded().end()) return std::nullopt;
        return found->second;
      });
  return std::make_shared<WebPictureReader>();
}

PictureChoices ChoicesOf(int placement, int background, int reduction, bool dither) {
  PictureChoices choices;
  choices.placement = static_cast<Placement>(placement);
  choices.background = static_cast<TColor>(background);
  choices.reduction = static_cast<ColourReduction>(reduction);
  choices.dither = dither;
  return choices;
}

class WebDocument {
 public:
  WebDocument() {
    // The file the page was given is the browser's; no copy of it is kept beside it.
    document_.SetSaveOptions({.keepOriginal = false});
    document_.UsePictureReader(UsePageDecodedPixels());
  }

  // --- Files ---
  // The file's bytes go straight to the parser: one copy into the module's
  // memory, none through a file system.
  val Open(const std::string& name, const val& bytes) {
    const std::vector<std::uint8_t> data = BytesOf(bytes);
    Outcome outcome = document_.Open(ListPath(name), data);
    LoadPanel();
    return Result(outcome);
  }

  // What a file the reader refused still holds: the whole games at its
  // start ({whole, listed}), or null when there are none.
  static val WholeGames(const val& bytes) {
    const std::optional<MdbSalvage> salvage = SalvageWholeGames(BytesOf(bytes));
    if (!salvage) return val::null();
    return ObjectOf({{"whole", val(salvage->library.Count())}, {"listed", val(salvage->listed)}});
  }

  // Opens the whole games of a damaged file without a file name, so that
  // nothing is saved over the damaged file by accident.
  val OpenWholeGames(const val& bytes) {
    const std::optional<MdbSalvage> salvage = SalvageWholeGames(BytesOf(bytes));
    if (!salvage) return Result(editor::Outcome{.status = Status::InvalidFile});
    Outcome outcome = document_.Open(std::string(), SerializeMdb(salvage->library));
    LoadPanel();
    return Result(outcome);
  }

  val New() {
    Outcome outcome = document_.New();
    LoadPanel();
    return Result(outcome);
  }

  // The stored form of the list as it stands.
  val ListBytes() const {
    const std::vector<std::uint8_t> data = SerializeMdb(document_.Library());
    return Uint8Copy(data.data(), data.size());
  }

  // Saves through the document (into the memory file system, removed at
  // once), so that the list counts as saved once the page has written it.
  val Save(const std::string& name) {
    const std::string path = ListPath(name);
    Outcome outcome = document_.SaveAs(path);
    std::remove(path.c_str());
    return Result(outcome);
  }

  // --- State ---
  int Count() const { return static_cast<int>(document_.Count()); }
  bool Modified() const { return document_.Modified(); }
  bool CanUndo() const { return document_.CanUndo(); }
  bool CanRedo() const { return document_.CanRedo(); }
  int Current() const { return document_.Current(); }
  val SelectedRows() const { return ArrayOf(document_.Selected().rows); }
  std::string Name(int row) const { return document_.Name(row); }
  val Picture(int row) const {
    if (!document_.IsRow(row)) return val::null();
    return RgbaOf(document_.TakePicture(row));
  }

  void Select(int row) {
    document_.Select(row);
    LoadPanel();
  }
  void SelectRows(int current, const val& rows) {
    document_.SelectRows(current, emscripten::convertJSArrayToNumberVector<int>(rows));
    LoadPanel();
  }

  // --- The list ---
  val Add() { return Command(document_.Add()); }
  val Insert() { return Command(document_.Insert()); }
  val Delete() { return Command(document_.Delete()); }
  val DeleteAll() { return Command(document_.DeleteAll()); }
  val MoveUp() { return Command(document_.MoveUp()); }
  val MoveDown() { return Command(document_.MoveDown()); }
  val MoveTop() { return Command(document_.MoveTop()); }
  val MoveBottom() { return Command(document_.MoveBottom()); }
  val Sort() { return Command(document_.Sort()); }
  val Undo() { return Command(document_.Undo()); }
  val Redo() { return Command(document_.Redo()); }
  // The name as typed (UTF-8) and the panel's picture into the current game.
  val Apply(const std::string& name) { return Command(document_.Apply(name, panel_)); }

  // --- Pictures ---
  void SetChoices(int placement, int background, int reduction, bool dither) {
    document_.SetChoices(ChoicesOf(placement, background, reduction, dither));
  }

  // What the header of a picture file says, before the browser decodes it.
  // The format a file name's extension names ("bmp", "jpeg", "gif", "png"),
  // in any letter case; empty for none.
  static std::string PictureFormatOf(const std::string& name) {
    const std::optional<PictureFormat> format = PictureFormatFromPath(name);
    return format ? PictureFormatName(*format) : "";
  }
  // Whether a dropped file of this name is a list to open rather than a picture.
  static bool IsListFile(const std::string& name) { return editor::IsListFileName(name); }
  // Whether the picture import takes up a folder entry of this name.
  static bool ImportsPicture(const std::string& name) {
    return IsPictureFileName(name, LetterCase::Exact);
  }

  static val PeekPicture(const std::string& format, const val& bytes) {
    val result = val::object();
    const std::optional<PictureFormat> known = FormatNamed(format);
    if (!known) {
      result.set("kind", "unknown");
      result.set("reason", kUnknownPictureType);
      return result;
    }
    const std::vector<std::uint8_t> data = BytesOf(bytes);
    const PictureHeader header = PeekPictureHeader(data, *known);
    result.set("kind", header.kind == PictureHeader::Ok         ? "ok"
                       : header.kind == PictureHeader::TooLarge ? "tooLarge"
                                                                : "damaged");
    result.set("reason", header.reason);
    result.set("width", header.width);
    result.set("height", header.height);
    return result;
  }

  // Takes decoded pixels (RGBA, not premultiplied) into the panel by the choices.
  val TakeInPixels(const val& rgba, int width, int height) {
    const std::vector<std::uint8_t> pixels = BytesOf(rgba);
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * height * 4) {
      Outcome failed;
      failed.status = Status::PictureUnreadable;
      return Result(failed);
    }
    const Bitmap bitmap = ComposeOverWhite(pixels.data(), width, width, height);
    editor::PictureOutcome taken = document_.TakeIn(bitmap, width, height);
    if (taken.outcome.Ok()) panel_ = std::move(taken.intake.picture);
    return Result(taken.outcome);
  }

  // Pixels the page decoded for a file that an import will read.
  static void AddDecoded(const val& bytes, const val& rgba, int width, int height) {
    DecodedPixels pixels{width, height, BytesOf(rgba)};
    Decoded()[KeyOf(BytesOf(bytes))] = std::move(pixels);
  }
  static void ClearDecoded() { Decoded().clear(); }

  // --- Folders ---
  // The games as plain records, one after the other, for the worker.
  val GameRecords() const { return web::GameRecords(document_.Library().Games); }
  // Games the worker made, appended as one step.
  val AppendGames(const val& records) { return Command(document_.AppendGames(GamesOf(records))); }
  // Room for games the list still has.
  int Room() const { return static_cast<int>(kMaxGamesInFile - document_.Count()); }

  val ImportRoms(const std::string& folder) {
    const editor::RomImportOutcome imported = document_.ImportRoms(folder);
    LoadPanel();
    val result = Result(imported.outcome);
    result.set("added", imported.result.added);
    result.set("overLimit", imported.result.overLimit);
    result.set("nameTooLong", ArrayOf(imported.result.nameTooLong));
    return result;
  }

  // The mismatches between the list and a folder's ROM files, names as UTF-8.
  val CheckRoms(const std::string& folder) const {
    const RomCheckResult checked = document_.CheckRoms(folder);
    val result = val::object();
    result.set("folderRead", checked.outcome.Ok());
    result.set("error", checked.outcome.reason);
    result.set("findings", ArrayOf(checked.findings, RomCheckFindingValue));
    return result;
  }

  val PanelPicture() const { return panel_.Empty() ? val::null() : RgbaOf(panel_); }
  val PanelPng() const {
    if (panel_.Empty()) return val::null();
    const std::vector<std::uint8_t> png = EncodePng(panel_);
    return Uint8Copy(png.data(), png.size());
  }

 private:
  static std::string ListPath(const std::string& name) {
    std::string file = name.empty() ? "MDB.DAT" : name;
    for (char& c : file) {
      if (c == '/') c = '_';
    }
    return "/tmp/" + file;
  }

  // The panel shows the current game's stored picture.
  void LoadPanel() {
    panel_ = document_.HasCurrent() ? document_.TakePicture(document_.Current()) : Bitmap();
  }

  val Command(const Outcome& outcome) {
    LoadPanel();
    return Result(outcome);
  }

  static val Result(const Outcome& outcome) {
    val result = val::object();
    result.set("status", StatusName(outcome.status));
    result.set("ok", outcome.Ok());
    result.set("reason", outcome.reason);
    result.set("cut", outcome.Has(editor::Warning::PictureCut));
    return result;
  }

  EditorDocument document_;
  Bitmap panel_;
};

EMSCRIPTEN_BINDINGS(tessellon) {
  emscripten::class_<WebDocument>("Document")
      .constructor<>()
      .function("open", &WebDocument::Open)
      .function("openWholeGames", &WebDocument::OpenWholeGames)
      .function("newList", &WebDocument::New)
      .function("save", &WebDocument::Save)
      .function("listBytes", &WebDocument::ListBytes)
      .function("count", &WebDocument::Count)
      .function("modified", &WebDocument::Modified)
      .function("canUndo", &WebDocument::CanUndo)
      .function("canRedo", &WebDocument::CanRedo)
      .function("current", &WebDocument::Current)
      .function("selectedRows", &WebDocument::SelectedRows)
      .function("name", &WebDocument::Name)
      .function("picture", &WebDocument::Picture)
      .function("select", &WebDocument::Select)
      .function("selectRows", &WebDocument::SelectRows)
      .function("add", &WebDocument::Add)
      .function("insert", &WebDocument::Insert)
      .function("remove", &WebDocument::Delete)
      .function("removeAll", &WebDocument::DeleteAll)
      .function("moveUp", &WebDocument::MoveUp)
      .function("moveDown", &WebDocument::MoveDown)
      .function("moveTop", &WebDocument::MoveTop)
      .function("moveBottom", &WebDocument::MoveBottom)
      .function("sort", &WebDocument::Sort)
      .function("undo", &WebDocument::Undo)
      .function("redo", &WebDocument::Redo)
      .function("apply", &WebDocument::Apply)
      .function("setChoices", &WebDocument::SetChoices)
      .function("takeInPixels", &WebDocument::TakeInPixels)
      .function("panelPicture", &WebDocument::PanelPicture)
      .function("panelPng", &WebDocument::PanelPng)
      .function("gameRecords", &WebDocument::GameRecords)
      .function("appendGames", &WebDocument::AppendGames)
      .function("room", &WebDocument::Room)
      .function("importRoms", &WebDocument::ImportRoms)
      .function("checkRoms", &WebDocument::CheckRoms)
      .class_function("wholeGames", &WebDocument::WholeGames)
      .class_function("pictureFormatOf", &WebDocument::PictureFormatOf)
      .class_function("importsPicture", &WebDocument::ImportsPicture)
      .class_function("isListFile", &WebDocument::IsListFile)
      .class_function("peekPicture", &WebDocument::PeekPicture)
      .class_function("addDecoded", &WebDocument::AddDecoded)
      .class_function("clearDecoded", &WebDocument::ClearDecoded);
}

}  // namespace tessellon::web
