// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/import_pictures.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

#include "batch/folder_listing.h"
#include "batch/import_roms.h"
#include "batch/ordered_work.h"
#include "container/caught_error.h"
#include "container/list_ops.h"
#include "picture/codec.h"
#include "picture/picture_intake.h"

namespace tessellon {
namespace {

// What one worker made of one entry.
struct EntryOutcome {
  // Turns the picture files of a folder into games appended to a library. Names are filtered
  // first; workers then load and encode each accepted file into an EntryOutcome, and a consumer
  // turns the outcomes into games, counts and passed-over records. Workers leave the library and
  // the result alone, so these need no lock. The `full` flag runs the other way, from the consumer
  // to the workers, and spares them decoding once the room is used up.
  enum Kind { Added, LoadFailed, TooSmall, NameTooLong, NotRegularFile, OverLimit };
  // The default matters: a failure that sets no kind of its own is reported as LoadFailed.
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
    MadePicture made = MakeGamePicture(reader, folder + "/" + entry, choices);
    if (!made.Ok()) {
      // Other failed kinds keep the default LoadFailed; the reason is passed on for all of them.
      if (made.kind == PictureFileIntake::NotRegularFile)
        outcome.kind = EntryOutcome::NotRegularFile;
      if (made.kind == PictureFileIntake::TooSmall) outcome.kind = EntryOutcome::TooSmall;
      outcome.detail = std::move(made.reason);
      return outcome;
    }
    // The name is judged after the picture, so a file that fails on both counts is reported for
    // its picture.
    const RomGameName name = MakeRomGameName(entry);
    if (name.change == RomGameName::TooLong) {
      // The picture was usable, so this entry still counts towards the progress.
      outcome.kind = EntryOutcome::NameTooLong;
      outcome.detail = "name longer than 55 characters";
      return outcome;
    }
    // A one-game library keeps the add operation the single place that turns
    // a name into a game, while the work runs off the caller's thread.
    GameLibrary one;
    AddGame(one, name.stored);
    // `one` was empty before AddGame, so front() is the new game; the encoded block overwrites its
    // picture.
    std::copy(made.block.begin(), made.block.end(), one.Games.front().Picture().begin());
    outcome.game.emplace(std::move(one.Games.front()));
    outcome.placeholder = name.change == RomGameName::NothingLeft;
    outcome.kind = EntryOutcome::Added;
  } catch (...) {
    // Drops whatever was set before the throw, which puts the kind back to LoadFailed.
    outcome = {};
    outcome.detail = CaughtErrorReason();
  }
  return outcome;
}

}  // namespace

// Looks at the name alone and opens nothing. ListPictureEntries asks with Exact to accept an
// entry, and again with Any to find those that miss by letter case alone.
bool IsPictureFileName(std::string_view entry, LetterCase rule) {
  if (entry.empty() || entry == "." || entry == "..") return false;
  return HasExtension(entry, PictureImportExtensions, rule);
}

// Intake and encoding in one step, for a single file. A result that is not Ok carries the kind and
// the reason, and its block must not be used.
MadePicture MakeGamePicture(const PictureReader& reader, const std::string& path,
                            const PictureChoices& choices) {
  PictureFileIntake taken = TakeInPictureFile(reader, path, choices);
  if (!taken.Ok()) return {taken.kind, std::move(taken.reason)};
  MadePicture made;
  // Encodes straight into the result's own block, through a view of it.
  const PictureStoreOutcome stored =
      EncodePicture(taken.intake.picture, taken.intake.palette,
                    PictureBytes(made.block.data(), kPictureBlockSize));
  // Any refusal by the encoder is reported as TooSmall, with the encoder's own reason.
  if (!stored.Ok()) return {PictureFileIntake::TooSmall, stored.reason};
  // Set last, once the block is filled.
  made.kind = PictureFileIntake::Taken;
  return made;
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
    case PassedOverEntry::NoName:
      return "no name before the extension";
    case PassedOverEntry::HiddenFile:
      return "a hidden file (its name starts with a dot)";
  }
  // Reached just for a value that has no case above.
  return "";
}

// Sorts the names into pictures to import, names passed over with a reason, and ignored entries,
// each kept in listing order. After a failed listing there are no names, so the loop does nothing
// and the outcome alone tells of the failure.
PictureEntries ListPictureEntries(const std::string& folder) {
  PictureEntries entries;
  FolderListing listing = ListFolder(folder);
  entries.outcome = listing.outcome;
  for (std::string& name : listing.names) {
    if (IsPictureFileName(name, LetterCase::Exact)) {
      // Folders and FIFOs are judged when they are opened; the name is judged here.
      if (const std::optional<NotARom::Why> why = WhyNotARom(name, EntryType::File)) {
        const auto reason =
            *why == NotARom::NoName ? PassedOverEntry::NoName : PassedOverEntry::HiddenFile;
        entries.passedOver.push_back({std::move(name), reason, {}});
        continue;
      }
      entries.pictures.push_back(std::move(name));
      continue;
    }
    // Names that miss by letter case are counted here as well, so `upperCaseExtension` lists a
    // part of the ignored entries and must not be added to their number.
    ++entries.ignored;
    if (IsPictureFileName(name, LetterCase::Any)) {
      entries.upperCaseExtension.push_back(std::move(name));
    }
  }
  return entries;
}

namespace {

// The import pass over the entries that passed the filter.
void AddPictureGames(GameLibrary& library, const std::string& folder,
                     const std::vector<std::string>& pictures, const PictureReader& reader,
                     const ProgressCallback& progress, const BatchOptions& options,
                     PictureImportResult& result) {
  // Room for every game up front: growing the list copies every game added
  // so far, and that copy runs on the one thread that collects the results.
  library.Games.reserve(library.Games.size() +
                        std::min<std::size_t>(pictures.size(), options.room));
  // Once the list is full, the entries still to come are not decoded.
  std::atomic<bool> full{options.room == 0};
  auto produce = [&](std::size_t i) {
    // Relaxed order is enough because the flag merely saves work. A worker that reads it late
    // makes a game too many, which the consumer turns away.
    if (full.load(std::memory_order_relaxed)) return EntryOutcome{EntryOutcome::OverLimit, {}, {}};
    return ProcessEntry(folder, pictures[i], options.pictures, reader);
  };
  auto consume = [&](std::size_t i, EntryOutcome outcome) {
    // This check is what keeps the limit. With room for 2 and three pictures already in the works,
    // the third arrives as Added when `added` is 2, and becomes OverLimit.
    if (outcome.kind == EntryOutcome::Added && result.added == options.room) {
      outcome.kind = EntryOutcome::OverLimit;
    }
    // Cases that break go on to count towards `done` and report progress; cases that return do
    // neither.
    switch (outcome.kind) {
      case EntryOutcome::Added:
        library.Games.push_back(std::move(*outcome.game));
        if (outcome.placeholder) result.placeholderNames.push_back(pictures[i]);
        // Counted after the game is in the list. With room 0 the check above has already turned
        // the game away, so this line is not reached.
        if (++result.added == options.room) full = true;
        break;
      case EntryOutcome::OverLimit:
        // Over the limit there is just a count; the file names are not recorded.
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
      // Multiplied in 64 bits, since `done` * 100 would overflow 32 bits from 42,949,673 on.
      // `total` is not 0 here, as the caller returns early then. With 4 pictures of which one is
      // too small, the last report is 3 * 100 / 4 = 75.
      progress({static_cast<std::uint32_t>(std::uint64_t{result.done} * 100 / result.total),
                result.done, result.total});
    }
  };
  batch_detail::RunInOrder<EntryOutcome>(pictures.size(), WorkerCount(options), produce, consume);
}

}  // namespace

// Appends to `library` and takes nothing back: if the pass stops part-way, the games added until
// then stay, and the result's counts and lists cover what was done.
PictureImportResult ImportPicturesFromFolder(GameLibrary& library, const std::string& folder,
                                             const PictureReader& reader,
                                             const ProgressCallback& progress,
                                             const BatchOptions& options) {
  PictureImportResult result;
  PictureEntries entries = ListPictureEntries(folder);
  result.outcome = entries.outcome;
  if (!result.outcome.Ok()) return result;
  result.ignored = entries.ignored;
  result.upperCaseExtension = std::move(entries.upperCaseExtension);
  // Entries refused by name come first in this list; the pass appends its own after them.
  result.passedOver = std::move(entries.passedOver);
  // Must be set before the pass, which divides by it. Ignored and refused names are not part of
  // it.
  result.total = static_cast<std::uint32_t>(entries.pictures.size());
  if (result.total == 0) return result;
  result.outcome = StopOnError([&] {
    AddPictureGames(library, folder, entries.pictures, reader, progress, options, result);
  });
  return result;
}

}  // namespace tessellon
