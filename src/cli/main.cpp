// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "picture_io/file_picture_reader.h"

// Entry point of the command line program, plus the picture reader it supplies to the rest. The
// command tables of the other sources are joined into one vector, which serves both the help text
// and the lookup by name. The chosen command gets the arguments after its name, and its return
// value is the exit status. Errors it throws are turned into a line on stderr here: status 2 for
// wrong usage, 1 for other failures.
std::shared_ptr<const tessellon::PictureReader> tessellon::cli::HostPictureReader() {
  // One reader for the run, so that the imports' workers share its decode budget.
  static const auto reader = std::make_shared<FilePictureReader>();
  return reader;
}

namespace {

using tessellon::cli::Command;

// The order of the groups is the order of the commands in the help. Lookup takes the first match,
// so names must be unique across the groups.
std::vector<Command> AllCommands() {
  std::vector<Command> all = tessellon::cli::ListCommands();
  for (auto group : {tessellon::cli::PictureCommands(), tessellon::cli::BatchCommands(),
                     tessellon::cli::CardCommands(), tessellon::cli::NameCommands()}) {
    all.insert(all.end(), group.begin(), group.end());
  }
  return all;
}

void PrintHelp(const std::vector<Command>& commands) {
  std::printf(
      "Usage: tessellon-cli COMMAND ARGUMENTS...\n"
      "Reads, changes and checks MDB.DAT game lists of the Vantor handheld.\n"
      "Commands that change a list save it back to FILE, or to OUT with -o OUT.\n"
      "An output never replaces a file of another kind (a list over a picture, a CSV\n"
      "over a list) unless --force is given.\n"
      "Indices are 0-based; -1 or an index past the end means the end of the list.\n"
      "-- ends the options: what follows is a plain argument (a game named \"-o\").\n\n"
      "Commands:\n");
  // Usage and summary on separate lines: the batch commands' usages are long.
  for (const Command& command : commands) {
    std::printf("  %s %s\n      %s\n", command.name, command.usage, command.summary);
  }
  std::printf("\n  --help\n      show this help\n  --version\n      show the version\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Command> commands = AllCommands();
  if (argc < 2) {
    std::fprintf(stderr, "tessellon-cli: no command given; see tessellon-cli --help\n");
    return 2;
  }
  const std::string name = argv[1];
  // These words and --version are tested before the table, so a command with one of these names
  // could not be reached.
  if (name == "--help" || name == "-h" || name == "help") {
    PrintHelp(commands);
    return 0;
  }
  if (name == "--version") {
    std::printf("tessellon-cli %s\n", TESSELLON_VERSION);
    return 0;
  }
  // Skips the program name and the command name; with argc 2 the range is empty and the command
  // sees no arguments.
  const std::vector<std::string> args(argv + 2, argv + argc);
  for (const Command& command : commands) {
    if (name != command.name) continue;
    try {
      return command.run(args);
    } catch (const tessellon::cli::UsageError& error) {
      std::fprintf(stderr, "tessellon-cli %s: %s (usage: %s %s)\n", command.name,
                   error.message.c_str(), command.name, command.usage);
      return 2;
    } catch (const tessellon::cli::CommandError& error) {
      std::fprintf(stderr, "tessellon-cli %s: %s\n", command.name, error.message.c_str());
      // The same status 1 that duplicates returns when it finds some, so a script has to look at
      // stderr to tell the two apart.
      return 1;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "tessellon-cli %s: %s\n", command.name, error.what());
      return 1;
    }
  }
  std::fprintf(stderr, "tessellon-cli: unknown command '%s'; see tessellon-cli --help\n",
               name.c_str());
  return 2;
}
