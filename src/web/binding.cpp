// SPDX-License-Identifier: GPL-3.0-or-later
// The page's view of the editor document: a thin layer that turns the
// document's commands and outcomes into calls and plain objects for the
// page's script. Files pass through the module's memory file system.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "batch/card_fix.h"
#include "batch/duplicates.h"
#include "batch/import_pictures.h"
#include "batch/list_export.h"
#include "batch/list_search.h"
#include "batch/rom_check.h"
#include "container/codepage.h"
#include "container/file_names.h"
#include "container/mdb_file.h"
#include "container/mdb_salvage.h"
#include "container/names.h"
#include "container/tidy_names.h"
#include "editor/commands.h"
#include "editor/editor_document.h"
#include "language/reports.h"
#include "picture/codec.h"
#include "picture/picture_reader.h"
#include "picture_io/picture_file.h"
#include "picture_io/picture_file_shared.h"
#include "web/web_pictures.h"
#include "web/web_values.h"

// Reads a piece of a list's File that the page registered in the module's
// listFiles under `id`: in a worker through FileReaderSync, on the page's
// own thread through a synchronous request for a slice of it (the only
// synchronous read a page has; a picture block takes a few milliseconds).
// Returns the bytes read, or -1 when the browser refuses (the file changed
// or went since it was chosen).
// clang-format off
EM_JS(double, tessellon_read_list_file, (int id, std::uint8_t* into, double size, double offset), {
  const file = Module["listFiles"] && Module["listFiles"][id];
  if (!file) return -1;
  const end = Math.min(file.size, offset + size);
  if (offset >= end) return 0;
  try {
    let bytes;
    if (typeof FileReaderSync !== "undefined") {
      // A worker reads the pictures one after the other: a megabyte ahead.
      const ahead = Module["listFileAhead"] || (Module["listFileAhead"] = {});
      let kept = ahead[id];
      if (!kept || kept.file !== file || offset < kept.at || end > kept.at + kept.bytes.length) {
        const until = Math.min(file.size, Math.max(end, offset + 1048576));
        kept = ahead[id] = { file, at: offset,
          bytes: new Uint8Array(new FileReaderSync().readAsArrayBuffer(file.slice(offset, until))) };
      }
      bytes = kept.bytes.subarray(offset - kept.at, end - kept.at);
    } else {
      const url = URL.createObjectURL(file.slice(offset, end));
      try {
        const request = new XMLHttpRequest();
        request.open("GET", url, false);
        request.overrideMimeType("text/plain; charset=x-user-defined");
        request.send();
        const text = request.responseText;
        bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 255;
      } finally {
        URL.revokeObjectURL(url);
      }
    }
    HEAPU8.set(bytes, into);
    return bytes.length;
  } catch (error) {
    return -1;
  }
});
// clang-format on

using emscripten::val;

namespace tessellon::web {

ListFileReader PageFileReader(int id) {
  return [id](std::uint8_t* into, std::size_t size, std::uint64_t offset, std::string& reason) {
    const double got =
        tessellon_read_list_file(id, into, static_cast<double>(size), static_cast<double>(offset));
    if (got < 0) {
      reason =
          "The list's file can no longer be read: it was changed or removed after it was opened";
      return -1LL;
    }
    return static_cast<long long>(got);
  };
}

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
    case Status::ImportStopped:
      return "importStopped";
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

// One mismatch of the ROM check, as the page's findings list reads it, with
// the names of the other side that nearly share its name.
val RomCheckFindingValue(const RomCheckFinding& finding, const std::vector<std::string>& near) {
  return ObjectOf({{"kind", val(static_cast<int>(finding.kind))},
                   {"name", val(finding.name)},
                   {"nameItWouldGet", val(finding.nameItWouldGet)},
                   {"games", ArrayOf(finding.games)},
                   {"nearMatches", ArrayOf(near)}});
}

// Why something failed, as a code the page's texts say in its language
// (LanguageTexts.reasonOf), beside the English sentence.
void SetCoded(val& result, const CodedReason& coded) {
  result.set("code", static_cast<int>(coded.code));
  result.set("systemError", coded.systemError);
  val figures = val::array();
  figures.call<void>("push", static_cast<double>(coded.figures[0]));
  figures.call<void>("push", static_cast<double>(coded.figures[1]));
  result.set("figures", figures);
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

// Forwards what the document announces to the one function the page gave,
// as (what, detail): "rows" with the changes, "selection", "modified",
// "history", "pending". The page redraws what it hears of.
class PageListener final : public editor::DocumentListener {
 public:
  void ForwardTo(val callback) { callback_ = std::move(callback); }
  // Told first whenever rows change, before the page hears of it.
  void OnRows(std::function<void()> onRows) { onRows_ = std::move(onRows); }

  void RowsChanged(const std::vector<editor::ListChange>& changes) override {
    if (onRows_) onRows_();
    Tell("rows", ArrayOf(changes, [](const editor::ListChange& change) {
           return ObjectOf({{"kind", val(static_cast<int>(change.kind))},
                            {"first", val(change.first)},
                            {"last", val(change.last)},
                            {"to", val(change.to)}});
         }));
  }
  void SelectionChanged() override { Tell("selection"); }
  void ModifiedChanged() override { Tell("modified"); }
  void HistoryChanged() override { Tell("history"); }
  void PendingEditChanged() override { Tell("pending"); }

 private:
  void Tell(const char* what, val detail = val::undefined()) {
    if (callback_.isUndefined() || callback_.isNull()) return;
    callback_(std::string(what), detail);
  }

  val callback_ = val::undefined();
  std::function<void()> onRows_;
};

// The rule switches in the order the page lists them.
constexpr std::array<bool TidyRules::*, 7> kTidyRules = {
    &TidyRules::regionTags,    &TidyRules::versionTags,  &TidyRules::languageTags,
    &TidyRules::dumpTags,      &TidyRules::articleFirst, &TidyRules::ampersandAsAnd,
    &TidyRules::collapseSpaces};

TidyRules TidyRulesOf(const val& switches) {
  TidyRules rules;
  for (std::size_t i = 0; i < kTidyRules.size(); ++i) {
    const val on = switches[i];
    if (!on.isUndefined()) rules.*kTidyRules[i] = on.as<bool>();
  }
  return rules;
}

std::string Utf8Name(const std::string& stored) { return Cp1251ToUtf8(stored); }

// The page's view of one document: calls forward to it, results come back
// as plain objects. What the list, the selection and the panel hold lives in
// the document alone; the page asks for it when the listener says it changed.
class WebDocument {
 public:
  WebDocument() {
    // The file the page was given is the browser's; no copy of it is kept beside it.
    document_.SetSaveOptions({.keepOriginal = false});
    document_.UsePictureReader(UsePageDecodedPixels());
    document_.SetListener(&listener_);
    // Under a search or a filter, the games shown are looked for again once
    // the list changes (a name typed may no longer match).
    listener_.OnRows([this] { shownStale_ = true; });
  }
  WebDocument(const WebDocument&) = delete;
  WebDocument& operator=(const WebDocument&) = delete;

  void Listen(const val& callback) { listener_.ForwardTo(callback); }

  // --- Commands, by the names of the editor's command table ---
  bool CanRun(const std::string& name) const {
    const std::optional<editor::Command> command = editor::CommandNamed(name);
    return command && editor::CanRun(document_, *command);
  }
  // Whether the command would leave the panel's unapplied edit behind: the
  // page asks Apply / Discard / Cancel before it runs it.
  bool AsksAboutEdit(const std::string& name) const {
    const std::optional<editor::Command> command = editor::CommandNamed(name);
    return command && editor::AsksAboutUnappliedEdit(document_, *command);
  }
  bool AsksBeforeSelecting(int row) const { return editor::AsksBeforeSelecting(document_, row); }
  // The answer to that question (0 Apply, 1 Discard, anything else Cancel)
  // carried out: {goesOn, applied} with what Apply came to.
  val AnswerEdit(const std::string& name, int answer) {
    const std::optional<editor::Command> command = editor::CommandNamed(name);
    if (!command) return ObjectOf({{"goesOn", val(false)}, {"applied", Result({})}});
    const editor::EditAnswer chosen = answer == 0   ? editor::EditAnswer::Apply
                                      : answer == 1 ? editor::EditAnswer::Discard
                                                    : editor::EditAnswer::Cancel;
    const editor::EditAnswerOutcome outcome =
        editor::AnswerUnappliedEdit(document_, *command, chosen);
    return ObjectOf({{"goesOn", val(outcome.goesOn)}, {"applied", Result(outcome.applied)}});
  }
  // The command whose shortcut is `key` (as the table writes keys: "Ctrl+Shift+Z",
  // "Shift+Ins"); empty for none.
  static std::string CommandForKey(const std::string& key) {
    const std::optional<editor::Command> command = editor::CommandForKey(key);
    return command ? editor::RuleOf(*command).name : "";
  }
  static std::string ShortcutOf(const std::string& name) {
    const std::optional<editor::Command> command = editor::CommandNamed(name);
    return command ? std::string(editor::KeyOf(*command)) : "";
  }
  static bool IsTextEditingKey(const std::string& key) { return editor::IsTextEditingKey(key); }

  // --- Files ---
  // The file's bytes go straight to the parser: one copy into the module's
  // memory, none through a file system. The list is named as the browser
  // names the file.
  val Open(const std::string& name, const val& bytes) {
    const std::vector<std::uint8_t> data = BytesOf(bytes);
    return Result(document_.Open(name, data));
  }

  // A list too large to copy in: `start` is its first bytes (kMaxListStart,
  // or all of a shorter file), `size` its size, and its pictures stay in the
  // File the page registered in listFiles under `fileId`. On success the
  // result's `check` says which blocks the page's workers must check
  // ({first, count}): the list shows its entries meanwhile.
  val OpenFromFile(const std::string& name, const val& start, double size, int fileId) {
    const std::vector<std::uint8_t> data = BytesOf(start);
    val result = Result(document_.OpenFromHost(name, data, static_cast<std::uint64_t>(size),
                                               PageFileReader(fileId)));
    if (document_.HostCheckPending()) {
      const std::optional<MdbHeaderInfo> header = InspectMdbHeader(data);
      result.set("check", ObjectOf({{"first", val(static_cast<double>(header->firstPictureOffset))},
                                    {"count", val(document_.Count())}}));
    }
    return result;
  }
  // What the workers found: two numbers a block (stored and plain checksum)
  // and how many blocks lack the picture signature. A list that fails is
  // closed, and the result says why as an open would.
  val FinishOpen(const val& facts, double bad) {
    const std::vector<std::uint32_t> numbers =
        emscripten::convertJSArrayToNumberVector<std::uint32_t>(facts);
    std::vector<StoredBlockFacts> found(numbers.size() / 2);
    for (std::size_t i = 0; i < found.size(); ++i) found[i] = {numbers[2 * i], numbers[2 * i + 1]};
    return Result(document_.FinishHostOpen(std::move(found), static_cast<std::size_t>(bad)));
  }
  val FailOpen(const std::string& reason) { return Result(document_.FailHostOpen(reason)); }
  // Whether the list the page is opening keeps its pictures in the module,
  // as the desktop's open does up to the same size: the workers then hand
  // over what they read (KeepBlocks).
  bool HoldsPictures(double fileSize) const {
    return static_cast<std::uint64_t>(fileSize) <=
           MdbFileSize(document_.ReadOptions().heldPictureBytes / kPictureBlockSize);
  }
  void KeepBlocks(int first, const val& stored) {
    document_.KeepHostBlocks(static_cast<std::uint32_t>(first), BytesOf(stored));
  }
  bool OpenPending() const { return document_.HostCheckPending(); }
  // How much of a list's start OpenFromFile wants.
  static double ListStartBytes() { return static_cast<double>(kMaxListStart); }
  // The check of whole stored picture blocks, for a worker: {facts, bad}.
  static val CheckBlocks(const val& stored) {
    const std::vector<std::uint8_t> bytes = BytesOf(stored);
    std::vector<StoredBlockFacts> facts(bytes.size() / kPictureBlockSize);
    const std::size_t bad = CheckPictureBlocks(bytes, facts);
    std::vector<std::uint32_t> numbers(facts.size() * 2);
    for (std::size_t i = 0; i < facts.size(); ++i) {
      numbers[2 * i] = facts[i].stored;
      numbers[2 * i + 1] = facts[i].plain;
    }
    val array = val::global("Uint32Array").new_(numbers.size());
    array.call<void>("set", val(emscripten::typed_memory_view(numbers.size(), numbers.data())));
    return ObjectOf({{"facts", array}, {"bad", val(static_cast<double>(bad))}});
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
    return Result(document_.Open(std::string(), SerializeMdb(salvage->library)));
  }

  val New() { return Result(document_.New()); }

  // The list's stored form for the page to write ({status, ok, reason,
  // bytes}); a list its file could not count is refused before a byte, and
  // bytes is then null. Filled piece by piece straight into the page's
  // array, so that a large list is not held twice in the module.
  val StoredForm() const {
    const std::uint64_t size = MdbFileSize(document_.Count());
    val bytes = val::null();
    std::uint64_t at = 0;
    const Outcome stored = document_.StoredForm([&](std::span<const std::uint8_t> piece) {
      if (bytes.isNull()) bytes = val::global("Uint8Array").new_(static_cast<double>(size));
      val view(emscripten::typed_memory_view(piece.size(), piece.data()));
      bytes.call<void>("set", view, static_cast<double>(at));
      at += piece.size();
      return true;
    });
    val result = Result(stored);
    result.set("bytes", stored.Ok() ? bytes : val::null());
    return result;
  }

  // The stored form as parts for a Blob ({status, ok, reason, parts}):
  // Uint8Arrays of what the module made, and [offset, length] pairs of the
  // list's File, copied by the browser unread. A list that keeps its
  // pictures in the module gives bytes only.
  val StoredParts() const {
    val parts = val::array();
    const Outcome stored = document_.StoredForm(
        [&](std::span<const std::uint8_t> piece) {
          parts.call<void>("push", Uint8Copy(piece.data(), piece.size()));
          return true;
        },
        [&](std::uint64_t offset, std::uint64_t length) {
          parts.call<void>("push", ArrayOf(std::vector<double>{static_cast<double>(offset),
                                                               static_cast<double>(length)}));
          return true;
        });
    val result = Result(stored);
    result.set("parts", stored.Ok() ? parts : val::null());
    return result;
  }
  // Before a save over the list's own File: what the history keeps of it
  // and the list no longer has comes into the module.
  val KeepPicturesOutsideList() { return Result(document_.KeepPicturesOutsideList()); }

  // The page wrote the stored form to the file it calls `name`.
  void SavedAs(const std::string& name) { document_.SavedByHost(name); }
  // The same, into a file the page registered as `fileId`: the list's
  // pictures are read from there from now on.
  void SavedInto(const std::string& name, int fileId) {
    document_.SavedByHostInto(name, PageFileReader(fileId));
  }

  // --- State ---
  int Count() const { return static_cast<int>(document_.Count()); }
  std::string FileName() const { return document_.FilePath(); }
  bool Modified() const { return document_.Modified(); }
  bool CanUndo() const { return document_.CanUndo(); }
  bool CanRedo() const { return document_.CanRedo(); }
  int Current() const { return document_.Current(); }
  val SelectedRows() const { return ArrayOf(document_.Selected().rows); }
  std::string Name(int row) const { return document_.Name(row); }

  void Select(int row) { document_.Select(row); }
  void SelectRows(int current, const val& rows) {
    document_.SelectRows(current, emscripten::convertJSArrayToNumberVector<int>(rows));
  }

  // --- The list as it is shown: the search and the filters ---
  // The games the search and the filters let through, by FilterGames; the
  // page draws shown line i as the game ShownRow(i). Gives the number shown.
  int SetFilter(const std::string& search, bool noPicture, bool noRom, bool sameName) {
    filter_ = ListFilter{search, noPicture, noRom, sameName};
    shownStale_ = true;
    return ShownCount();
  }
  bool Filtered() const { return filter_.Any(); }
  int ShownCount() {
    if (!filter_.Any()) return Count();
    return static_cast<int>(Shown().size());
  }
  // The game on shown line `line`, or -1 past the end.
  int ShownRow(int line) {
    if (line < 0) return -1;
    if (!filter_.Any()) return line < Count() ? line : -1;
    const std::vector<std::uint32_t>& shown = Shown();
    return std::size_t(line) < shown.size() ? static_cast<int>(shown[std::size_t(line)]) : -1;
  }
  // The shown line of game `row`, or -1 when the filter hides it.
  int LineOfRow(int row) {
    if (row < 0 || row >= Count()) return -1;
    if (!filter_.Any()) return row;
    const std::vector<std::uint32_t>& shown = Shown();
    const auto at = std::lower_bound(shown.begin(), shown.end(), std::uint32_t(row));
    return at != shown.end() && *at == std::uint32_t(row) ? static_cast<int>(at - shown.begin())
                                                          : -1;
  }
  // The games of shown lines first to last (exclusive), for one screenful.
  val ShownRows(int first, int last) {
    val rows = val::array();
    for (int line = std::max(0, first); line < last; ++line) {
      const int row = ShownRow(line);
      if (row < 0) break;
      rows.call<void>("push", row);
    }
    return rows;
  }
  // The ROM folder the "no ROM" filter compares with: its entries' names.
  void SetRomEntries(const val& names) {
    romEntries_ = emscripten::vecFromJSArray<std::string>(names);
    knowsRomFolder_ = true;
    shownStale_ = true;
  }
  bool KnowsRomFolder() const { return knowsRomFolder_; }
  // The next shown game after `from` whose name starts with `letter`, or -1.
  int NextStartingWith(int from, const std::string& letter) {
    std::vector<std::uint32_t> all;
    const std::vector<std::uint32_t>* rows = &all;
    if (filter_.Any()) {
      rows = &Shown();
    } else {
      all.resize(document_.Count());
      for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
    }
    return NextGameStartingWith(document_.Library(), *rows, from, letter);
  }
  // A game's stored picture as RGBA, for the list's picture beside its name;
  // the page asks only for the lines it shows.
  val Thumbnail(int row) const {
    if (row < 0 || row >= Count()) return val::null();
    Bitmap picture;
    document_.ReadPicture(row, picture);
    if (picture.Empty()) return val::null();
    return RgbaOf(picture);
  }
  // The selected games moved, in their order, before game `target` (the
  // count for the end): a drag of rows, one step for Undo.
  val MoveSelectedBefore(int target) {
    return Result(document_.MoveSelectedBefore(static_cast<std::uint32_t>(std::max(0, target))));
  }

  // --- Tidy names and duplicates ---
  // The plan the rules (switches in TidyRules' order) give: every change,
  // names as UTF-8, and the games left because they would share a name.
  val TidyPlanOf(const val& switches) const {
    const TidyPlan plan = PlanTidyNames(document_.Library(), TidyRulesOf(switches));
    val result = val::object();
    result.set("changes", ArrayOf(plan.changes, [](const TidyChange& change) {
                 return ObjectOf({{"game", val(change.game)},
                                  {"before", val(Utf8Name(change.before))},
                                  {"after", val(Utf8Name(change.after))}});
               }));
    result.set(
        "clashes", ArrayOf(plan.clashes, [](const TidyClash& clash) {
          return ObjectOf({{"name", val(Utf8Name(clash.name))}, {"games", ArrayOf(clash.games)}});
        }));
    return result;
  }
  // The plan carried out as one step for Undo. The page's folders are
  // copies, so no ROM file is renamed here: the names alone change.
  val ApplyTidy(const val& switches) {
    const TidyPlan plan = PlanTidyNames(document_.Library(), TidyRulesOf(switches));
    if (plan.changes.empty()) return Result({});
    return Result(
        document_.ApplyCardFix(PlanTidyRenames(document_.Library(), plan, std::string())).outcome);
  }
  // The groups of games that are there twice: {why: "name" | "picture", games}.
  val Duplicates() const {
    return ArrayOf(FindDuplicates(document_.Library()), [](const DuplicateGroup& group) {
      return ObjectOf({{"why", val(group.why == DuplicateGroup::SameName ? "name" : "picture")},
                       {"games", ArrayOf(group.games)}});
    });
  }

  // --- The list ---
  val Add() { return Result(document_.Add()); }
  val Insert() { return Result(document_.Insert()); }
  val Delete() { return Result(document_.Delete()); }
  val DeleteAll() { return Result(document_.DeleteAll()); }
  val MoveUp() { return Result(document_.MoveUp()); }
  val MoveDown() { return Result(document_.MoveDown()); }
  val MoveTop() { return Result(document_.MoveTop()); }
  val MoveBottom() { return Result(document_.MoveBottom()); }
  val Sort(bool natural, bool ignoreArticles) {
    return Result(document_.SortBy({.natural = natural, .ignoreArticles = ignoreArticles}));
  }
  val Undo() { return Result(document_.Undo()); }
  val Redo() { return Result(document_.Redo()); }

  // --- The editing panel: the document's pending edit ---
  // {row, name, unapplied}: the game the panel belongs to, the name as typed.
  val Pending() const {
    const editor::PendingEdit& pending = document_.Pending();
    return ObjectOf({{"row", val(pending.row)},
                     {"name", val(pending.name)},
                     {"unapplied", val(pending.unapplied)}});
  }
  val PendingPicture() const { return RgbaOf(document_.Pending().picture); }
  val PendingPng() const {
    const std::vector<std::uint8_t> png = EncodePng(document_.Pending().picture);
    return Uint8Copy(png.data(), png.size());
  }
  void EditName(const std::string& name) { document_.EditName(name); }
  // The text as it would be stored (filtered, transliterated when chosen),
  // for the name box to show while it is typed.
  std::string TypedName(const std::string& text) const { return document_.TypedName(text); }
  void SetTransliterate(bool on) { document_.SetTransliterateTyped(on); }
  val ApplyPending() { return Result(document_.ApplyPending()); }
  void DiscardPending() { document_.DiscardPendingEdit(); }

  // --- Pictures ---
  // The choices, and the panel's picture taken in afresh from what it came
  // from: notRun when there is nothing to take again.
  val SetChoices(int placement, int background, int reduction, bool dither) {
    return Result(
        document_.SetChoices(ChoicesOf(placement, background, reduction, dither)).outcome);
  }

  // What the header of a picture file says, before the browser decodes it.
  // The format a file name's extension names ("bmp", "jpeg", "gif", "png"),
  // in any letter case; empty for none.
  // What an export of the list is called: the list's file name with its
  // extension replaced, "MDB" for a list without one.
  static std::string ExportFileName(const std::string& listName, const std::string& extension) {
    std::string base(WithoutExtension(FileNameOf(listName.empty() ? "MDB.DAT" : listName)));
    if (base.empty()) base = "MDB";
    return base + "." + extension;
  }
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
      SetCoded(result, CodedReason::Of(ReasonCode::PictureUnknownType));
      return result;
    }
    const std::vector<std::uint8_t> data = BytesOf(bytes);
    const PictureHeader header = PeekPictureHeader(data, *known);
    result.set("kind", header.kind == PictureHeader::Ok         ? "ok"
                       : header.kind == PictureHeader::TooLarge ? "tooLarge"
                                                                : "damaged");
    result.set("reason", header.reason);
    SetCoded(result, CodedReason::Of(header.kind == PictureHeader::Ok ? ReasonCode::None
                                     : header.kind == PictureHeader::TooLarge
                                         ? ReasonCode::PictureTooLarge
                                         : ReasonCode::PictureUnreadable));
    result.set("width", header.width);
    result.set("height", header.height);
    return result;
  }

  // Decoded pixels (RGBA, not premultiplied) of a loaded, pasted or dropped
  // picture into the panel by the choices; the pixels are kept, so that
  // other choices take the picture in again.
  val TakeInPixels(const val& rgba, int width, int height) {
    const std::vector<std::uint8_t> pixels = BytesOf(rgba);
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * height * 4) {
      return Result(editor::Outcome{.status = Status::PictureUnreadable});
    }
    return Result(
        document_.PastePendingPicture(ComposeOverWhite(pixels.data(), width, width, height))
            .outcome);
  }

  // Pixels the page decoded for a file that an import will read.
  static void AddDecoded(const val& bytes, const val& rgba, int width, int height) {
    DecodedPixels pixels{width, height, BytesOf(rgba)};
    Decoded()[KeyOf(BytesOf(bytes))] = std::move(pixels);
  }
  static void ClearDecoded() { Decoded().clear(); }

  // The list as text to share: a CSV table (without the ROM column: the page
  // looks at no ROM folder for it) and one name a line.
  std::string ListAsCsv() const { return tessellon::ListAsCsv(document_.Library()); }
  std::string ListAsText() const { return tessellon::ListAsText(document_.Library()); }

  // --- Folders ---
  // Games the worker made, appended as one step.
  val AppendGames(const val& records) { return Result(document_.AppendGames(GamesOf(records))); }
  // Room for games the list still has.
  int Room() const {
    return document_.Count() < kMaxGamesInFile
               ? static_cast<int>(kMaxGamesInFile - document_.Count())
               : 0;
  }

  // The ROM file list of a folder as games, with the desktop's report in
  // the page's language.
  val ImportRoms(const std::string& folder, const val& language) {
    const editor::RomImportOutcome imported = document_.ImportRoms(folder);
    val result = Result(imported.outcome);
    const LanguageTexts texts = PageTexts(language);
    result.set("report", WithPlaceholderWarning(RomImportReport(imported.details, texts),
                                                imported.outcome, texts));
    result.set("added", imported.details.added);
    result.set("overLimit", imported.details.overLimit);
    result.set("nameTooLong", ArrayOf(imported.details.nameTooLong));
    val notRoms = val::array();
    for (const NotARom& entry : imported.details.notRoms) {
      val item = val::object();
      item.set("entry", entry.entry);
      item.set("why", static_cast<int>(entry.why));
      notRoms.call<void>("push", item);
    }
    result.set("notRoms", notRoms);
    return result;
  }

  // The mismatches between the list and a folder's ROM files, names as UTF-8.
  val CheckRoms(const std::string& folder) const {
    const RomCheckResult checked = document_.CheckRoms(folder);
    val result = val::object();
    result.set("folderRead", checked.outcome.Ok());
    result.set("error", checked.outcome.reason);
    const std::vector<std::vector<std::string>> near = NearMatches(checked);
    val findings = val::array();
    for (std::size_t i = 0; i < checked.findings.size(); ++i) {
      findings.call<void>("push", RomCheckFindingValue(checked.findings[i], near[i]));
    }
    result.set("findings", findings);
    return result;
  }

 private:
  static val Result(const Outcome& outcome) {
    val result = val::object();
    result.set("status", StatusName(outcome.status));
    result.set("ok", outcome.Ok());
    result.set("reason", outcome.reason);
    SetCoded(result, outcome.coded);
    result.set("cut", outcome.Has(editor::Warning::PictureCut));
    result.set("placeholder", outcome.Has(editor::Warning::PlaceholderName));
    return result;
  }

  const std::vector<std::uint32_t>& Shown() {
    if (shownStale_) {
      shown_ = FilterGames(document_.Library(), filter_, romEntries_);
      shownStale_ = false;
    }
    return shown_;
  }

  PageListener listener_;
  EditorDocument document_;
  ListFilter filter_;
  std::vector<std::uint32_t> shown_;
  bool shownStale_ = true;
  std::vector<std::string> romEntries_;
  bool knowsRomFolder_ = false;
};

EMSCRIPTEN_BINDINGS(tessellon) {
  // The codes a result's reason carries, for the page's own failures (a
  // picture the browser could not decode) to be worded as the core's.
  emscripten::enum_<ReasonCode>("ReasonCode")
      .value("None", ReasonCode::None)
      .value("PictureTooLarge", ReasonCode::PictureTooLarge)
      .value("PictureUnreadable", ReasonCode::PictureUnreadable)
      .value("PictureUnknownType", ReasonCode::PictureUnknownType);
  emscripten::class_<WebDocument>("Document")
      .constructor<>()
      .function("listen", &WebDocument::Listen)
      .function("listAsCsv", &WebDocument::ListAsCsv)
      .function("listAsText", &WebDocument::ListAsText)
      .function("canRun", &WebDocument::CanRun)
      .function("asksAboutEdit", &WebDocument::AsksAboutEdit)
      .function("asksBeforeSelecting", &WebDocument::AsksBeforeSelecting)
      .function("answerEdit", &WebDocument::AnswerEdit)
      .class_function("commandForKey", &WebDocument::CommandForKey)
      .class_function("keyOf", &WebDocument::ShortcutOf)
      .class_function("isTextEditingKey", &WebDocument::IsTextEditingKey)
      .function("open", &WebDocument::Open)
      .function("openWholeGames", &WebDocument::OpenWholeGames)
      .function("openFromFile", &WebDocument::OpenFromFile)
      .function("finishOpen", &WebDocument::FinishOpen)
      .function("failOpen", &WebDocument::FailOpen)
      .function("holdsPictures", &WebDocument::HoldsPictures)
      .function("keepBlocks", &WebDocument::KeepBlocks)
      .function("openPending", &WebDocument::OpenPending)
      .class_function("checkBlocks", &WebDocument::CheckBlocks)
      .class_function("listStartBytes", &WebDocument::ListStartBytes)
      .function("newList", &WebDocument::New)
      .function("storedForm", &WebDocument::StoredForm)
      .function("savedAs", &WebDocument::SavedAs)
      .function("storedParts", &WebDocument::StoredParts)
      .function("keepPicturesOutsideList", &WebDocument::KeepPicturesOutsideList)
      .function("savedInto", &WebDocument::SavedInto)
      .function("count", &WebDocument::Count)
      .function("fileName", &WebDocument::FileName)
      .function("modified", &WebDocument::Modified)
      .function("canUndo", &WebDocument::CanUndo)
      .function("canRedo", &WebDocument::CanRedo)
      .function("current", &WebDocument::Current)
      .function("selectedRows", &WebDocument::SelectedRows)
      .function("name", &WebDocument::Name)
      .function("select", &WebDocument::Select)
      .function("selectRows", &WebDocument::SelectRows)
      .function("setFilter", &WebDocument::SetFilter)
      .function("filtered", &WebDocument::Filtered)
      .function("shownCount", &WebDocument::ShownCount)
      .function("shownRow", &WebDocument::ShownRow)
      .function("lineOfRow", &WebDocument::LineOfRow)
      .function("shownRows", &WebDocument::ShownRows)
      .function("setRomEntries", &WebDocument::SetRomEntries)
      .function("knowsRomFolder", &WebDocument::KnowsRomFolder)
      .function("nextStartingWith", &WebDocument::NextStartingWith)
      .function("thumbnail", &WebDocument::Thumbnail)
      .function("moveSelectedBefore", &WebDocument::MoveSelectedBefore)
      .function("tidyPlan", &WebDocument::TidyPlanOf)
      .function("applyTidy", &WebDocument::ApplyTidy)
      .function("duplicates", &WebDocument::Duplicates)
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
      .function("pending", &WebDocument::Pending)
      .function("pendingPicture", &WebDocument::PendingPicture)
      .function("pendingPng", &WebDocument::PendingPng)
      .function("editName", &WebDocument::EditName)
      .function("typedName", &WebDocument::TypedName)
      .function("setTransliterate", &WebDocument::SetTransliterate)
      .function("applyPending", &WebDocument::ApplyPending)
      .function("discardPending", &WebDocument::DiscardPending)
      .function("setChoices", &WebDocument::SetChoices)
      .function("takeInPixels", &WebDocument::TakeInPixels)
      .function("appendGames", &WebDocument::AppendGames)
      .function("room", &WebDocument::Room)
      .function("importRoms", &WebDocument::ImportRoms)
      .function("checkRoms", &WebDocument::CheckRoms)
      .class_function("wholeGames", &WebDocument::WholeGames)
      .class_function("pictureFormatOf", &WebDocument::PictureFormatOf)
      .class_function("exportFileName", &WebDocument::ExportFileName)
      .class_function("importsPicture", &WebDocument::ImportsPicture)
      .class_function("isListFile", &WebDocument::IsListFile)
      .class_function("peekPicture", &WebDocument::PeekPicture)
      .class_function("addDecoded", &WebDocument::AddDecoded)
      .class_function("clearDecoded", &WebDocument::ClearDecoded);
}

}  // namespace tessellon::web
