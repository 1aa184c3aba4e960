// SPDX-License-Identifier: GPL-3.0-or-later
// import-games and check: preparing a list for the ROM files on a card.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "batch/rom_check.h"
#include "batch/rom_games.h"
#include "cli/cli.h"
#include "container/codepage.h"

namespace tessellon::cli {
namespace {

std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string JoinEntries(const std::vector<std::string>& entries) {
  std::string joined;
  for (const std::string& entry : entries) joined += (joined.empty() ? "" : ", ") + entry;
  return joined;
}

int RunImportGames(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const std::string out = TakeOutputOption(args);
  const bool verbose = TakeFlag(args, "--verbose");
  const std::string pictures = TakeValueOption(args, "--pictures");
  const PictureChoices choices = TakePictureChoices(args);
  const MdbSaveOptions save = TakeSaveOptions(args);
  EndOptions(args);
  if (args.size() < 2) throw UsageError{"missing arguments"};
  if (args.size() > 2) throw UsageError{"too many arguments"};
  const FileLock lock = LockList(args[0]);
  editor::EditorDocument document = OpenDocument(args[0]);
  document.SetChoices(choices);
  document.SetSaveOptions(save);

  const editor::RomGamesOutcome imported = document.ImportGames(
      args[1], pictures.empty() ? std::nullopt : std::optional<std::string>(pictures));
  if (imported.failure) std::rethrow_exception(imported.failure);
  const RomGamesResult& result = imported.result;
  if (!result.foldersRead) {
    throw CommandError{result.failedFolder + ": cannot read the folder: " + result.error};
  }
  SaveDocument(document, out.empty() ? args[0] : out);

  // What the user should know without asking: a picture chosen among
  // several, and games that did not get their file's name.
  for (const AmbiguousPicture& choice : result.ambiguous) {
    std::printf("several pictures for %s: took %s, not %s\n", Printable(choice.name).c_str(),
                Printable(choice.chosen).c_str(), Printable(JoinEntries(choice.others)).c_str());
  }
  for (const RenamedRom& rom : result.renamed) {
    std::printf("%s added as \"%s\": %s\n", Printable(rom.rom).c_str(), Printable(Cp1251ToUtf8(rom.name.stored)).c_str(),
                RomNameChangeText(rom.name.change));
  }
  for (const PassedOverRom& rom : result.passedOver) {
    std::printf("passed over %s: %s\n", Printable(rom.rom).c_str(), RomNameChangeText(rom.reason));
  }
  if (verbose) {
    for (const RomWithoutPicture& rom : result.addedWithout) {
      if (rom.picture.empty()) {
        std::printf("no picture for %s\n", Printable(rom.rom).c_str());
      } else {
        std::printf("picture %s for %s not used: %s\n", Printable(rom.picture).c_str(), Printable(rom.rom).c_str(),
                    Printable(rom.reason).c_str());
      }
    }
    for (const std::string& picture : result.picturesNotUsed) {
      std::printf("picture not used: %s\n", Printable(picture).c_str());
    }
  }
  std::printf("import-games: %s with picture, %u without, %s not used, %s passed over\n",
              Count(result.addedWithPicture, "game", "games").c_str(),
              static_cast<unsigned>(result.addedWithout.size()),
              Count(result.picturesNotUsed.size(), "picture", "pictures").c_str(),
              Count(result.passedOver.size(), "ROM", "ROMs").c_str());
  if (result.overLimit != 0) {
    std::fprintf(stderr,
                 "tessellon-cli import-games: the list is full (a list holds at most %u games); "
                 "%s not imported\n",
                 kMaxGamesInFile, Count(result.overLimit, "ROM", "ROMs").c_str());
    return 1;
  }
  return 0;
}

std::string IndexList(const std::vector<std::uint32_t>& games) {
  std::string list;
  for (std::uint32_t game : games) list += (list.empty() ? "" : ", ") + std::to_string(game);
  return list;
}

// Exit status for scripts: 0 clean, 1 findings, 2 the check could not run.
int RunCheck(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  EndOptions(args);
  if (args.size() < 2) throw UsageError{"missing arguments"};
  if (args.size() > 2) throw UsageError{"too many arguments"};
  std::optional<editor::EditorDocument> document;
  try {
    document.emplace(OpenDocument(args[0]));
  } catch (const CommandError& error) {
    std::fprintf(stderr, "tessellon-cli check: %s\n", error.message.c_str());
    return 2;
  }
  const RomCheckResult result = document->CheckRoms(args[1]);
  if (!result.folderRead) {
    std::fprintf(stderr, "tessellon-cli check: %s: cannot read the folder: %s\n", Printable(args[1]).c_str(),
                 result.error.c_str());
    return 2;
  }
  for (const RomCheckFinding& finding : result.findings) {
    switch (finding.kind) {
      case RomCheckFinding::GameWithoutRom:
        std::printf("game %u has no ROM: %s\n", finding.games.front(), Printable(finding.name).c_str());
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
        std::printf("duplicate name: %s (games %s)\n", Printable(finding.name).c_str(),
                    IndexList(finding.games).c_str());
        break;
    }
  }
  return result.findings.empty() ? 0 : 1;
}

}  // namespace

std::vector<Command> CardCommands() {
  return {
      {"import-games", "FILE ROMDIR [--pictures DIR] [-o OUT] [--verbose] [--no-backup] [--crop|--fit|--fill] [--background RRGGBB] [--colours classic|best] [--dither]",
       "add a game for each .bin and .gen file (any case) of ROMDIR, with its picture from DIR",
       RunImportGames},
      {"check", "FILE ROMDIR",
       "compare the games with the ROM files of ROMDIR; exit status 1 on any finding", RunCheck},
  };
}

}  // namespace tessellon::cli
