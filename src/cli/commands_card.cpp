// SPDX-License-Identifier: GPL-3.0-or-later
// import-games and check: preparing a list for the ROM files on a card.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "batch/card_fix.h"
#include "batch/list_export.h"
#include "batch/rom_check.h"
#include "batch/rom_games.h"
#include "cli/cli.h"
#include "container/codepage.h"

namespace tessellon::cli {

// Stands outside the unnamed namespace because import-roms in the other command file calls it too.
// It prints to standard output and does not depend on --verbose.
void ReportNotRoms(const std::vector<NotARom>& entries) {
  for (const NotARom& entry : entries) {
    std::printf("passed over %s: %s\n", Printable(entry.entry).c_str(), NotARomText(entry).c_str());
  }
}

namespace {

// Zero takes the plural: "0 games", "1 game", "2 games".
std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Puts the separator before each entry once the text is no longer empty, so {"a", "b"} gives "a,
// b". The entries go in raw; callers pass the joined text through Printable.
std::string JoinEntries(const std::vector<std::string>& entries) {
  std::string joined;
  for (const std::string& entry : entries) joined += (joined.empty() ? "" : ", ") + entry;
  return joined;
}

// "World,USA, Europe" as its parts.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  // The added comma closes the last part inside the loop, so nothing is left over to store
  // afterwards.
  for (char c : text + ",") {
    if (c != ',') {
      // Spaces before a part are skipped, those inside it are kept, and those at its end are
      // removed when the comma comes: "USA, Europe " gives "USA" and "Europe".
      if (c != ' ' || !part.empty()) part.push_back(c);
      continue;
    }
    while (!part.empty() && part.back() == ' ') part.pop_back();
    // Empty parts are dropped, so "World,,USA" and a trailing comma add no empty region.
    if (!part.empty()) parts.push_back(std::move(part));
    // A moved-from string holds an unspecified value, so it is cleared before the next part is
    // collected.
    part.clear();
  }
  return parts;
}

// Adds the games in memory, saves, and only then reports. What changed a game's name or its choice
// of picture is always told; missing and unused pictures are listed one by one only with
// --verbose.
int RunImportGames(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const std::string out = TakeOutputOption(args);
  const bool verbose = TakeFlag(args, "--verbose");
  // An option that is absent comes back as "", which is read below as "not given".
  const std::string pictures = TakeValueOption(args, "--pictures");
  const std::string regions = TakeValueOption(args, "--regions");
  const PictureChoices choices = TakePictureChoices(args);
  const MdbSaveOptions save = TakeSaveOptions(args);
  EndOptions(args);
  if (args.size() < 2) throw UsageError{"missing arguments"};
  if (args.size() > 2) throw UsageError{"too many arguments"};
  // Taken before the list is read and held until the function returns, so no other run's change
  // can fall between the read and the save.
  const FileLock lock = LockList(args[0]);
  editor::EditorDocument document = OpenDocument(args[0]);
  document.SetChoices(choices);
  document.SetSaveOptions(save);

  BatchOptions options;
  // Without --regions the order BatchOptions starts with stays in force.
  if (!regions.empty()) options.matching.regionOrder = SplitList(regions);
  // The closest pictures of a game that found none, for the user to rename.
  if (verbose) options.matching.suggestions = 3;
  // No --pictures has to become nullopt: an empty string would count as a folder that was given.
  const editor::RomGamesOutcome imported = document.ImportGames(
      args[1], pictures.empty() ? std::nullopt : std::optional<std::string>(pictures), {}, options);
  const RomGamesDetails& result = imported.details;
  // `failedFolder` is filled only when a folder could not be read, and may then be the picture
  // folder. For an import that stopped part-way it is empty, and ROMDIR is named instead.
  RequireRunThrough(imported.outcome, result.failedFolder.empty() ? args[1] : result.failedFolder);
  SaveDocument(document, out.empty() ? args[0] : out);

  // What the user should know without asking: a picture chosen among
  // several, and games that did not get their file's name.
  for (const AmbiguousPicture& choice : result.ambiguous) {
    std::printf("several pictures for %s: took %s, not %s\n", Printable(choice.name).c_str(),
                Printable(choice.chosen).c_str(), Printable(JoinEntries(choice.others)).c_str());
  }
  for (const RenamedRom& rom : result.renamed) {
    // The stored name is in code page 1251. It is turned into UTF-8 first, because Printable would
    // write bytes that are not UTF-8 as \xNN escapes.
    std::printf("%s added as \"%s\": %s\n", Printable(rom.rom).c_str(),
                Printable(Cp1251ToUtf8(rom.name.stored)).c_str(),
                RomNameChangeText(rom.name.change));
  }
  for (const PassedOverRom& rom : result.passedOver) {
    std::printf("passed over %s: %s\n", Printable(rom.rom).c_str(), RomNameChangeText(rom.reason));
  }
  ReportNotRoms(result.notRoms);
  if (verbose) {
    for (const RomWithoutPicture& rom : result.addedWithout) {
      // An empty `picture` means that none matched, with or without close names to propose.
      // Otherwise a picture did match but could not be used, and `reason` says why.
      if (rom.picture.empty() && !rom.closest.empty()) {
        std::printf("no picture for %s; closest: %s\n", Printable(rom.rom).c_str(),
                    Printable(JoinEntries(rom.closest)).c_str());
      } else if (rom.picture.empty()) {
        std::printf("no picture for %s\n", Printable(rom.rom).c_str());
      } else {
        std::printf("picture %s for %s not used: %s\n", Printable(rom.picture).c_str(),
                    Printable(rom.rom).c_str(), Printable(rom.reason).c_str());
      }
    }
    for (const std::string& picture : result.picturesNotUsed) {
      std::printf("picture not used: %s\n", Printable(picture).c_str());
    }
  }
  // The games with and without a picture add up to the games added. "Passed over" joins names that
  // were too long with files that are no ROMs; ROMs beyond the limit are told separately below.
  std::printf("import-games: %s with picture, %u without, %s not used, %s passed over\n",
              Count(result.addedWithPicture, "game", "games").c_str(),
              static_cast<unsigned>(result.addedWithout.size()),
              Count(result.picturesNotUsed.size(), "picture", "pictures").c_str(),
              Count(result.passedOver.size() + result.notRoms.size(), "ROM", "ROMs").c_str());
  // The list has already been saved with the games that fitted; status 1 tells scripts that some
  // are missing.
  if (result.overLimit != 0) {
    std::fprintf(stderr,
                 "tessellon-cli import-games: the list is full (a list holds at most %u games); "
                 "%s not imported\n",
                 kMaxGamesInFile, Count(result.overLimit, "ROM", "ROMs").c_str());
    return 1;
  }
  return 0;
}

// Indices 3 and 7 give "3, 7"; an empty list gives an empty text.
std::string IndexList(const std::vector<std::uint32_t>& games) {
  std::string list;
  for (std::uint32_t game : games) list += (list.empty() ? "" : ", ") + std::to_string(game);
  return list;
}

// Shows the plan, then (unless a dry run) carries it out and reports every
// action; the list is saved when anything changed. Exit status 0 when every
// finding was fixed, 1 when some are left or refused.
int FixCard(editor::EditorDocument& document, const RomCheckResult& check,
            const std::string& romDir, const std::optional<std::string>& pictures,
            PreferName prefer, bool dryRun, const std::string& out) {
  // Only plans: ApplyCardFix below carries the actions out, so a dry run can show the same plan
  // and return before it.
  const CardFixPlan plan = PlanCardFix(document.Library(), check, romDir, pictures, prefer);
  for (const CardFixAction& action : plan.actions) {
    std::printf("%s %s\n", dryRun ? "would" : "plan:",
                Printable(DescribeCardFix(action, document.Library())).c_str());
  }
  for (const CardFixLeft& left : plan.left) {
    std::printf("left as it is: %s: %s\n", Printable(left.finding.name).c_str(),
                Printable(left.reason).c_str());
  }
  if (dryRun) {
    std::printf("check --fix --dry-run: %s planned, %s left; nothing changed\n",
                Count(plan.actions.size(), "action", "actions").c_str(),
                Count(plan.left.size(), "finding", "findings").c_str());
    // Planned actions do not count against a dry run. Status 1 means that even the real fix would
    // leave findings open.
    return plan.left.empty() ? 0 : 1;
  }
  // Described before the fix, while the games still carry the names the plan saw.
  std::vector<std::string> texts;
  // Kept in the order of `plan.actions`, because the index `line.action` is used for both lists.
  texts.reserve(plan.actions.size());
  for (const CardFixAction& action : plan.actions) {
    texts.push_back(DescribeCardFix(action, document.Library()));
  }
  const editor::CardFixOutcome fixed = document.ApplyCardFix(plan);
  std::size_t refused = 0;
  bool listChanged = false;
  for (const editor::CardFixLine& line : fixed.lines) {
    const std::string& text = texts[line.action];
    // Every finished action but the renaming of a ROM file counts as a change to the list, and
    // this decides whether it is saved.
    if (line.done && plan.actions[line.action].kind != CardFixAction::RenameRom) {
      listChanged = true;
    }
    if (line.done) {
      std::printf("done: %s%s%s\n", Printable(text).c_str(), line.reason.empty() ? "" : "; ",
                  Printable(line.reason).c_str());
    } else {
      ++refused;
      std::printf("refused: %s: %s\n", Printable(text).c_str(), Printable(line.reason).c_str());
    }
  }
  // Renamed ROM files alone leave the list as it was: nothing to write.
  if (fixed.outcome.Ok() && (listChanged || !out.empty())) {
    // With -o the list is written even when no game changed, so that OUT exists after a successful
    // run.
    SaveDocument(document, out.empty() ? document.FilePath() : out);
  } else {
    // Reached when the list has nothing to write and also when the fix did not end well.
    // SaveDocument is not called on this path, so the document is told that no save will follow
    // the renames.
    document.SettleRenamesWithoutSave();
  }
  // A fix refused before it reported any action is an error of the whole command. Once there are
  // lines, the refusals among them are counted in the summary instead.
  if (fixed.outcome.status == editor::Status::FileRefused && fixed.lines.empty()) {
    throw CommandError{Printable(fixed.outcome.reason)};
  }
  // Lines that were not refused were done: 5 lines with 2 refused read "3 actions done, 2
  // refused".
  std::printf("check --fix: %s done, %zu refused, %s left\n",
              Count(fixed.lines.size() - refused, "action", "actions").c_str(), refused,
              Count(plan.left.size(), "finding", "findings").c_str());
  return refused == 0 && plan.left.empty() ? 0 : 1;
}

// Exit status for scripts: 0 clean, 1 findings, 2 the check could not run.
int RunCheck(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const bool fix = TakeFlag(args, "--fix");
  const bool dryRun = TakeFlag(args, "--dry-run");
  const std::string preferText = TakeValueOption(args, "--prefer");
  const std::string pictures = TakeValueOption(args, "--pictures");
  const std::string out = TakeOutputOption(args);
  const MdbSaveOptions save = TakeSaveOptions(args);
  // An unknown value is refused here; further down, anything but "game" would silently mean "rom".
  if (!preferText.empty() && preferText != "rom" && preferText != "game") {
    throw UsageError{"--prefer takes rom or game, not '" + preferText + "'"};
  }
  // Without --fix these options would have no effect, so they are refused instead of ignored.
  if (!fix && (dryRun || !preferText.empty() || !pictures.empty() || !out.empty())) {
    throw UsageError{"--dry-run, --prefer, --pictures and -o go with --fix"};
  }
  EndOptions(args);
  if (args.size() < 2) throw UsageError{"missing arguments"};
  if (args.size() > 2) throw UsageError{"too many arguments"};
  // A fix changes the list and its card: held against every other writer
  // from before the list is read until it is saved.
  const std::unique_ptr<FileLock> lock = LockListWhen(fix && !dryRun, args[0]);
  // An optional lets the document be opened inside the try block and still be used after it.
  std::optional<editor::EditorDocument> document;
  try {
    document.emplace(OpenDocument(args[0]));
    document->SetSaveOptions(save);
  } catch (const CommandError& error) {
    // Caught here because status 1 means findings for this command, while an uncaught CommandError
    // also ends with 1. A list that cannot be opened has to give 2.
    std::fprintf(stderr, "tessellon-cli check: %s\n", error.message.c_str());
    return 2;
  }
  const RomCheckResult result = document->CheckRoms(args[1]);
  if (!result.outcome.Ok()) {
    std::fprintf(stderr, "tessellon-cli check: %s: %s: %s\n", Printable(args[1]).c_str(),
                 result.outcome.kind == BatchOutcome::FolderUnreadable ? "cannot read the folder"
                                                                       : "stopped",
                 result.outcome.reason.c_str());
    return 2;
  }
  // Told before either path is taken. These entries are no findings and leave the exit status
  // alone.
  ReportNotRoms(result.notRoms);
  if (fix) {
    // FixCard's result becomes the exit status. Without --prefer the names of the ROM files win.
    return FixCard(*document, result, args[1],
                   pictures.empty() ? std::nullopt : std::optional<std::string>(pictures),
                   preferText == "game" ? PreferName::Game : PreferName::Rom, dryRun, out);
  }
  for (const RomCheckFinding& finding : result.findings) {
    switch (finding.kind) {
      case RomCheckFinding::GameWithoutRom:
        // This kind of finding has to name at least one game, as front() needs a list that is not
        // empty.
        std::printf("game %u has no ROM: %s\n", finding.games.front(),
                    Printable(finding.name).c_str());
        break;
      case RomCheckFinding::RomWithoutGame:
        std::printf("ROM has no game: %s\n", Printable(finding.name).c_str());
        break;
      case RomCheckFinding::RomNameChanged:
        std::printf("ROM name cannot be a game name: %s would be \"%s\" (%s)\n",
                    Printable(finding.name).c_str(), Printable(finding.nameItWouldGet).c_str(),
                    RomNameChangeText(finding.change));
        break;
      case RomCheckFinding::DuplicateName:
        // Unlike the game without a ROM, this finding lists the index of every game in it, so that
        // each can be looked up.
        std::printf("duplicate name: %s (games %s)\n", Printable(finding.name).c_str(),
                    IndexList(finding.games).c_str());
        break;
    }
  }
  return result.findings.empty() ? 0 : 1;
}

// Turns a failed write into the exception the commands report, with the path made printable.
void WriteExport(const std::string& path, const std::string& text) {
  const SafeWriteResult written = WriteTextFile(path, text);
  if (!written.Ok()) throw CommandError{Printable(path) + ": " + written.reason};
}

int RunExportCsv(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const std::string romDir = TakeValueOption(args, "--rom-dir");
  const bool force = TakeFlag(args, "--force");
  EndOptions(args);
  if (args.size() < 2) throw UsageError{"missing arguments"};
  if (args.size() > 2) throw UsageError{"too many arguments"};
  // Comes before the list is opened and the ROM folder is read, so a refused OUT costs no work.
  RequireOutputKind(args[1], FileKind::Text, force);
  const editor::EditorDocument document = OpenDocument(args[0]);
  // Stays as constructed when no --rom-dir is given and is passed to ListAsCsv all the same.
  RomPresence roms;
  if (!romDir.empty()) {
    RomFilesFound found = FindRomFiles(document.Library(), romDir);
    // Throws before WriteExport, so an unreadable ROM folder leaves an existing OUT as it was.
    RequireRunThrough(found.outcome, Printable(romDir));
    ReportNotRoms(found.notRoms);
    roms = std::move(found.presence);
  }
  WriteExport(args[1], ListAsCsv(document.Library(), roms));
  return 0;
}

int RunExportText(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const bool force = TakeFlag(args, "--force");
  EndOptions(args);
  if (args.size() < 2) throw UsageError{"missing arguments"};
  if (args.size() > 2) throw UsageError{"too many arguments"};
  RequireOutputKind(args[1], FileKind::Text, force);
  // The temporary document lives to the end of this statement, so the library is still there while
  // its text is made. Keeping only a reference to the library for a later line would leave it
  // dangling.
  WriteExport(args[1], ListAsText(OpenDocument(args[0]).Library()));
  return 0;
}

}  // namespace

// Each entry gives name, usage, summary and function, in the order of Command. The usage texts
// repeat by hand what the Run functions take, so an option added there has to be added here too.
std::vector<Command> CardCommands() {
  return {
      {"import-games",
       "FILE ROMDIR [--pictures DIR] [--regions World,USA,Europe,Japan] [-o OUT] [--verbose] "
       "[--no-backup] [--crop|--fit|--fill] [--background RRGGBB] [--colours classic|best] "
       "[--dither]",
       "add a game for each .bin and .gen file (any case) of ROMDIR, with its picture from DIR "
       "(of several, the one of the first region listed; --verbose proposes close pictures)",
       RunImportGames},
      {"check",
       "FILE ROMDIR [--fix [--dry-run] [--prefer rom|game] [--pictures DIR] [-o OUT] "
       "[--no-backup]]",
       "compare the games with the ROM files of ROMDIR; exit status 1 on any finding; --fix "
       "renames ROM files and games and adds games so that they match (nothing is deleted)",
       RunCheck},
      {"export-csv", "FILE OUT [--rom-dir DIR] [--force]",
       "write the list as CSV in UTF-8: index, name and (with DIR) whether the ROM file is there",
       RunExportCsv},
      {"export-text", "FILE OUT [--force]", "write the game names as UTF-8 text, one a line",
       RunExportText},
  };
}

}  // namespace tessellon::cli
