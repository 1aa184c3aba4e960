// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/import_pictures.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <optional>
#include <utility>

#include "batch/folder_listing.h"
#include "batch/ordered_work.h"
#include "container/codepage.h"
#include "container/names.h"
#include "container/transliterate.h"
#include "picture/codec.h"
#include "picture/game_picture.h"
#include "picture/picture_intake.h"

namespace tessellon {
namespace {

// What one worker made of one entry.
struct EntryOutcome {
  enum Kind { Added, LoadFailed, TooSmall, NameTooLong, NotRegularFile, OverLimit };
  Kind kind = LoadFailed;
  std::string detail;
  std::optional<Game> game;  // set when kind == Added
  bool placeholder = false;  // the game carries the placeholder name
};

// Loads, places, reduces and encodes one picture file. Every failure stays
// inside this entry: nothing is thrown.
EntryOutcome ProcessEntry(const std::string& folder, const std::string& entry,
                          const PictureChoices& choices, const PictureReader& reader) {
  EntryOutcome outcome;
  try {
    const PictureRead load = reader.Read(folder + "/" + entry, choices.placement);
    if (load.kind != PictureRead::Ok) {
      if (load.kind == PictureRead::NotRegularFile) outcome.kind = EntryOutcome::NotRegularFile;
      outcome.detail = load.reason.empty() ? "cannot be read as a picture" : load.reason;
      return outcome;
    }
    const PictureIntake intake =
        TakeInPicture(load.bitmap, choices, load.sourceWidth, load.sourceHeight);
    if (!intake.Ok()) {
      outcome.kind = EntryOutcome::TooSmall;
      outcome.detail = std::to_string(intake.sourceWidth) + " x " +
                       std::to_string(intake.sourceHeight) + ", smaller than 120 x 112";
      return outcome;
    }

    const std::string_view gameName = EntryGameName(entry);
    if (NameLengthInUnits(gameName) > kMaxGameNameLength) {
      // The picture was usable, so this entry still counts towards the progress.
      outcome.kind = EntryOutcome::NameTooLong;
      outcome.detail = "name longer than 55 characters";
      return outcome;
    }
    // A one-game library keeps the add operation the single place that turns
    // a name and a reduced picture into a game, while the work runs off the
    // caller's thread.
    GameLibrary one;
    // Characters the console cannot show are transliterated, as for ROM files.
    const std::u16string text =
        IsValidUtf8(gameName) ? Utf8ToUtf16(gameName) : Cp1251ToUtf16(gameName);
    const ProposedName name = ProposeGameName(text);
    const PictureStoreOutcome stored =
        AddGameWithPicture(one, name.stored, intake.picture, intake.palette);
    if (!stored.Ok()) {
      outcome.kind = EntryOutcome::TooSmall;
      outcome.detail = stored.reason;
      return outcome;
    }
    outcome.game.emplace(std::move(one.Games.front()));
    outcome.placeholder = name.placeholder;
    outcome.kind = EntryOutcome::Added;
  } catch (const std::bad_alloc&) {
    outcome = {};
    outcome.detail = "out of memory";
  } catch (const std::exception& error) {
    outcome = {};
    outcome.detail = error.what();
  } catch (...) {
    outcome = {};
    outcome.detail = "unknown error";
  }
  return outcome;
}

}  // namespace

bool PassesPictureFilter(std::string_view entry) {
  if (entry.empty() || entry == "." || entry == "..") return false;
  const std::string_view extension = EntryExtension(entry);
  return std::find(std::begin(PictureImportExtensions), std::end(PictureImportExtensions),
                   extension) != std::end(PictureImportExtensions);
}

const char* PassedOverReasonText(PassedOverEntry::Reason reason) {
  switch (reason) {
    case PassedOverEntry::LoadFailed:
      return "cannot be loaded";
    case PassedOverEntry::TooSmall:
      return "picture too small";
    case PassedOverEntry::NameTooLong:
      return "name too long";
    case PassedOverEntry::NotRegularFile:
      return "not a regular file";
  }
  return "";
}

PictureImportResult ImportPicturesFromFolder(GameLibrary& library, const std::string& folder,
                                             const PictureReader& reader,
                                             const ProgressCallback& progress,
                                             const BatchOptions& options) {
  PictureImportResult result;
  FolderListing listing = ListFolder(folder);
  if (!listing.ok) {
    result.error = listing.error;
    return result;
  }
  result.folderRead = true;

  // Counting pass. One listing serves both passes, so the count cannot drift
  // from what is imported and the progress never passes 100.
  std::vector<std::string> pictures;
  for (std::string& name : listing.names) {
    if (PassesPictureFilter(name)) {
      pictures.push_back(std::move(name));
      continue;
    }
    ++result.ignored;
    if (PassesPictureFilter(LowerCaseExtension(name))) {
      result.upperCaseExtension.push_back(std::move(name));
    }
  }
  result.total = static_cast<std::uint32_t>(pictures.size());
  if (result.total == 0) return result;

  // Room for every game up front: growing the list copies every game added
  // so far, and that copy runs on the one thread that collects the results.
  library.Games.reserve(library.Games.size() +
                        std::min<std::size_t>(pictures.size(), options.room));
  // Once the list is full, the entries still to come are not decoded.
  std::atomic<bool> full{options.room == 0};
  auto produce = [&](std::size_t i) {
    if (full.load(std::memory_order_relaxed)) return EntryOutcome{EntryOutcome::OverLimit, {}, {}};
    return ProcessEntry(folder, pictures[i], options.pictures, reader);
  };
  auto consume = [&](std::size_t i, EntryOutcome outcome) {
    if (outcome.kind == EntryOutcome::Added && result.added == options.room) {
      outcome.kind = EntryOutcome::OverLimit;
    }
    switch (outcome.kind) {
      case EntryOutcome::Added:
        library.Games.push_back(std::move(*outcome.game));
        if (outcome.placeholder) result.placeholderNames.push_back(pictures[i]);
        if (++result.added == options.room) full = true;
        break;
      case EntryOutcome::OverLimit:
        ++result.overLimit;
        return;
      case EntryOutcome::NameTooLong:
        result.passedOver.push_back(
            {pictures[i], PassedOverEntry::NameTooLong, std::move(outcome.detail)});
        break;
      case EntryOutcome::TooSmall:
        result.passedOver.push_back(
            {pictures[i], PassedOverEntry::TooSmall, std::move(outcome.detail)});
        return;
      case EntryOutcome::LoadFailed:
        result.passedOver.push_back(
            {pictures[i], PassedOverEntry::LoadFailed, std::move(outcome.detail)});
        return;
      case EntryOutcome::NotRegularFile:
        result.passedOver.push_back(
            {pictures[i], PassedOverEntry::NotRegularFile, std::move(outcome.detail)});
        return;
    }
    ++result.done;
    if (progress) {
      progress({static_cast<std::uint32_t>(std::uint64_t{result.done} * 100 / result.total),
                result.done, result.total});
    }
  };
  batch_detail::RunInOrder<EntryOutcome>(pictures.size(), WorkerCount(options), produce, consume);
  return result;
}

}  // namespace tessellon
