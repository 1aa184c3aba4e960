// SPDX-License-Identifier: GPL-3.0-or-later
// tessellon-cli: a headless front end to the editor's operations.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "batch/import_roms.h"
#include "batch/output_kind.h"
#include "container/file_identity.h"
#include "container/mdb_file.h"
#include "editor/editor_document.h"
#include "picture/picture_intake.h"
#include "picture/picture_reader.h"

namespace tessellon::cli {

// Bad usage: reported as one line with a pointer to --help, exit status 2.
struct UsageError {
  std::string message;
};
// A failed operation (unreadable or invalid file, failed save): exit status 1.
struct CommandError {
  std::string message;
};

struct Command {
  const char* name;
  const char* usage;    // arguments, as shown by --help
  const char* summary;  // one line, as shown by --help
  // Runs with the arguments after the command name; returns the exit status.
  // Throws UsageError or CommandError.
  int (*run)(const std::vector<std::string>& args);
};

std::vector<Command> ListCommands();     // new, list, info, add, insert, ...
std::vector<Command> PictureCommands();  // set-picture, get-picture
std::vector<Command> BatchCommands();    // import-pictures, import-roms, export-html
std::vector<Command> CardCommands();     // import-games, check
std::vector<Command> NameCommands();     // tidy, duplicates

// The reader the program's documents take picture files in with; given by
// the program's main file, so that the commands need no picture decoders.
std::shared_ptr<const PictureReader> HostPictureReader();

// Shared helpers for the command files.
// Parses a non-negative index; -1 stands for "no selection" (past the end).
unsigned ParseIndex(const std::string& text);
// Splits off "-o OUT" and "--force" (anywhere among the arguments); returns
// the output path or "". An OUT that holds anything but a list is refused
// (CommandError) unless --force is given.
std::string TakeOutputOption(std::vector<std::string>& args);
// Throws CommandError unless an output of kind `writes` may replace what is
// at `path` (OutputRefusal), or `force` says to replace it all the same.
void RequireOutputKind(const std::string& path, FileKind writes, bool force);
// Takes a flag such as "--verbose" out of the arguments; true when it was there.
bool TakeFlag(std::vector<std::string>& args, const std::string& flag);
// Takes "--name VALUE" out of the arguments; returns VALUE or "" when absent.
// Throws UsageError when the option is given twice or without a value.
std::string TakeValueOption(std::vector<std::string>& args, const std::string& option);
// Called once every option a command knows has been taken: any argument left
// that looks like an option is unknown (UsageError naming it), and the first
// "--" is dropped. The Take functions never look past "--", so what follows it
// is always a plain argument (a game named "-o"). "-1" is an index, not an option.
void EndOptions(std::vector<std::string>& args);

// Takes the picture options out of the arguments: --crop (the default),
// --fit, --fill, --background RRGGBB, --colours classic|best, --dither.
// Throws UsageError for a bad value or two placements at once.
PictureChoices TakePictureChoices(std::vector<std::string>& args);

// What a command does with a card command that stopped part-way on its list
// (a card journal beside it): refuse and say so, or finish it or roll it
// back first (--resume, --roll-back, taken by main for every command).
enum class StoppedCommandChoice { Refuse, Resume, RollBack };
void SetStoppedCommandChoice(StoppedCommandChoice choice);

// A document that reads picture files with the host's reader.
editor::EditorDocument NewDocument();
// Holds FILE against other tessellon-cli runs from before it is read until
// it is saved, so that two commands changing one list at once both count.
FileLock LockList(const std::string& path);
// LockList where a command locks only sometimes (check, with --fix).
std::unique_ptr<FileLock> LockListWhen(bool when, const std::string& path);
// Opens FILE as the editor does, or throws CommandError with a clear message.
// A card command that stopped part-way on FILE is settled first as the
// stopped-command choice says (and the list saved), or refused.
editor::EditorDocument OpenDocument(const std::string& path);
// Saves to `path`, or throws CommandError with the system's reason.
void SaveDocument(editor::EditorDocument& document, const std::string& path);
// Makes game `index` current (none for an index past the end, -1 included).
void SelectIndex(editor::EditorDocument& document, unsigned index);
// Takes "--no-backup" out of the arguments: the save then keeps no
// MDB.DAT.orig.
MdbSaveOptions TakeSaveOptions(std::vector<std::string>& args);

// Throws CommandError unless a batch command went through its folder:
// `folder` could not be read, or an error stopped the command part-way.
void RequireRunThrough(const BatchOutcome& outcome, const std::string& folder);
// The same for an import run through the document.
void RequireRunThrough(const editor::Outcome& outcome, const std::string& folder);

// UTF-8 text with control characters written as escapes (\n, \t, \r,
// \xNN, \u0080 to \u009F), bidirectional controls as \u202e and the like,
// bytes that are not UTF-8 as \xNN, and backslashes doubled, so that a game
// or file name can never move the cursor, recolour the terminal or show
// itself reordered.
std::string Printable(std::string_view text);

// "passed over ENTRY: reason" for each entry with a ROM extension that is no ROM file.
void ReportNotRoms(const std::vector<NotARom>& entries);

// Reads a picture file by the editor's load rules and the document's picture
// choices: the picture is placed by the chosen placement (crop, fit or fill),
// with a warning on standard error when cropping cut it; crop refuses a
// picture below 120 x 112 in either direction (CommandError, as is a file
// that does not load). The result is reduced and ready to store.
PictureIntake LoadGamePicture(const editor::EditorDocument& document, const std::string& path);

}  // namespace tessellon::cli
