// SPDX-License-Identifier: GPL-3.0-or-later
// import-pictures, import-roms and export-html: the batch commands of the
// editor, run on a file instead of the open list.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "batch/html_export.h"
#include "cli/cli.h"

namespace tessellon::cli {
namespace {

// A bar on standard error while a terminal watches; nothing when the output
// goes to a file or another program.
class TerminalProgress {
 public:
  // The terminal test runs once, here; Callback relies on it for as long as the object lives.
  TerminalProgress() : shown_(isatty(STDERR_FILENO) != 0) {}
  // Ends the bar's line even when an exception leaves the command while the batch is still
  // drawing, so the error message does not land behind the bar.
  ~TerminalProgress() { Finish(); }
  // Callback hands out a function that holds `this`, and a copy made while a bar is drawn would
  // end its line a second time.
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  // Returns an empty callback when no terminal watches. Otherwise the callback refers to this
  // object and must not outlive it; the commands declare the bar before the batch call and pass
  // the callback straight in.
  ProgressCallback Callback() {
    if (!shown_) return {};
    return [this](const BatchProgress& step) { Draw(step); };
  }
  // Ends the bar's line so the summary starts on a line of its own.
  void Finish() {
    // The newline is written only after something was drawn, and clearing `drawn_` lets the
    // destructor call this again after an explicit Finish without leaving a blank line.
    if (drawn_) std::fputc('\n', stderr);
    drawn_ = false;
  }

 private:
  void Draw(const BatchProgress& step) {
    constexpr int kWidth = 30;
    // Rounds down: 50 percent gives 15 marks and 99 gives 29, so the bar looks full only at 100.
    const int filled = static_cast<int>(step.percent * kWidth / 100);
    std::string bar(static_cast<std::size_t>(filled), '#');
    // Pads with dots to the fixed width: 15 marks are followed by 15 dots, which keeps the closing
    // bracket in place.
    bar.resize(kWidth, '.');
    // The carriage return goes back to the start of the line, so each step overwrites the one
    // before; the padded percentage keeps the counts in the same column.
    std::fprintf(stderr, "\r[%s] %3u%%  %u/%u", bar.c_str(), step.percent, step.done, step.total);
    std::fflush(stderr);
    drawn_ = true;
  }

  bool shown_;
  // True while the cursor stands at the end of an unfinished bar line.
  bool drawn_ = false;
};

// Only exactly 1 takes the singular, so zero reads "0 games".
std::string Plural(std::uint32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A list holds at most 65535 games: what did not fit is a failure to report.
int OverLimitStatus(const char* command, std::uint32_t overLimit, const char* what) {
  // The result serves directly as the command's exit status. Both imports call this after saving,
  // so status 1 here still means that the games that fitted are in the file.
  if (overLimit == 0) return 0;
  // The plural is `what` with an "s" added ("ROM file" becomes "ROM files"), so a new caller has
  // to pass a noun that forms its plural that way.
  std::fprintf(stderr,
               "tessellon-cli %s: the list is full (a list holds at most %u games); %s not "
               "imported\n",
               command, kMaxGamesInFile,
               Plural(overLimit, what, (std::string(what) + "s").c_str()).c_str());
  return 1;
}

// Games whose file name kept no character the console can show.
void WarnOfPlaceholders(const std::vector<std::string>& entries) {
  // Only a warning: these games count as added, and the exit status stays as it was.
  for (const std::string& entry : entries) {
    std::fprintf(stderr, "warning: %s: no character the console can show: named %s\n",
                 Printable(entry).c_str(), kDefaultGameName);
  }
}

// Call this after the last Take function: EndOptions refuses whatever still looks like an option.
// Once it returns, args[0] and args[1] both exist.
void RequireFileAndFolder(std::vector<std::string>& args) {
  EndOptions(args);
  if (args.size() < 2) throw UsageError{"missing arguments"};
  if (args.size() > 2) throw UsageError{"too many arguments"};
}

}  // namespace

// The unreadable folder is tested first, since the check below would otherwise report it as
// "stopped". Callers run this before they write their output, so a throw leaves the target file
// alone.
void RequireRunThrough(const BatchOutcome& outcome, const std::string& folder) {
  if (outcome.kind == BatchOutcome::FolderUnreadable) {
    throw CommandError{FolderReason(folder, "cannot read the folder: " + outcome.reason)};
  }
  if (!outcome.Ok()) throw CommandError{FolderReason(folder, "stopped: " + outcome.reason)};
}

// Unlike the overload above, only these two statuses throw; any other status, even one that is not
// a success, passes through.
void RequireRunThrough(const editor::Outcome& outcome, const std::string& folder) {
  if (outcome.status == editor::Status::FolderUnreadable) {
    throw CommandError{FolderReason(folder, "cannot read the folder: " + outcome.reason)};
  }
  if (outcome.status == editor::Status::ImportStopped) {
    throw CommandError{FolderReason(folder, "stopped: " + outcome.reason)};
  }
}

namespace {

// The import works on the document in memory and the file is written once, near the end. The
// arguments are copied because the Take functions remove what they find.
int RunImportPictures(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const std::string out = TakeOutputOption(args);
  TakeFlag(args, "--verbose");  // accepted and ignored: what was passed over is always told
  const PictureChoices choices = TakePictureChoices(args);
  const MdbSaveOptions save = TakeSaveOptions(args);
  RequireFileAndFolder(args);
  // Held until the function returns, thus past SaveDocument; releasing it earlier would let
  // another run read the list before this one's games are in it.
  const FileLock lock = LockList(args[0]);
  editor::EditorDocument document = OpenDocument(args[0]);
  // Has to come before ImportPictures, which makes the pictures by these choices.
  document.SetChoices(choices);
  document.SetSaveOptions(save);

  TerminalProgress bar;
  const editor::PictureImportOutcome imported = document.ImportPictures(args[1], bar.Callback());
  bar.Finish();
  const PictureImportDetails& result = imported.details;
  // Throws before the save, so an import that stopped part-way never reaches the file.
  RequireRunThrough(imported.outcome, args[1]);
  SaveDocument(document, out.empty() ? args[0] : out);

  // On standard error: for the entries concerned it is a failure, not a detail.
  for (const PassedOverEntry& entry : result.passedOver) {
    if (entry.reason == PassedOverEntry::NotRegularFile || entry.detail.empty()) {
      // The detail says it already: "not a regular file (a FIFO)", or the reason is all.
      std::fprintf(stderr, "passed over %s: %s\n", Printable(entry.entry).c_str(),
                   entry.detail.empty() ? PassedOverReasonText(entry.reason)
                                        : Printable(entry.detail).c_str());
      continue;
    }
    // Here the reason and the detail both say something, so the detail follows in brackets.
    std::fprintf(stderr, "passed over %s: %s (%s)\n", Printable(entry.entry).c_str(),
                 PassedOverReasonText(entry.reason), Printable(entry.detail).c_str());
  }
  for (const std::string& entry : result.upperCaseExtension) {
    std::fprintf(stderr, "passed over %s: upper-case extension\n", Printable(entry).c_str());
  }
  WarnOfPlaceholders(result.placeholderNames);
  // Entries passed over for any reason and those with an upper-case extension are summed: 2 and 1
  // read "3 entries". Pictures over the limit are left out, as OverLimitStatus reports them.
  std::printf(
      "import-pictures: %s added, %s passed over\n", Plural(result.added, "game", "games").c_str(),
      Plural(
          static_cast<std::uint32_t>(result.passedOver.size() + result.upperCaseExtension.size()),
          "entry", "entries")
          .c_str());
  return OverLimitStatus("import-pictures", result.overLimit, "picture");
}

int RunImportRoms(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const std::string out = TakeOutputOption(args);
  const bool verbose = TakeFlag(args, "--verbose");
  const MdbSaveOptions save = TakeSaveOptions(args);
  RequireFileAndFolder(args);
  const FileLock lock = LockList(args[0]);
  editor::EditorDocument document = OpenDocument(args[0]);
  document.SetSaveOptions(save);

  const editor::RomImportOutcome imported = document.ImportRoms(args[1]);
  const RomImportDetails& result = imported.details;
  RequireRunThrough(imported.outcome, args[1]);
  SaveDocument(document, out.empty() ? args[0] : out);

  // Without --verbose these entries show up only in the count of the summary; files that are no
  // ROMs are named either way.
  if (verbose) {
    for (const std::string& entry : result.nameTooLong) {
      std::printf("passed over %s: name too long (more than 55 characters)\n",
                  Printable(entry).c_str());
    }
    for (const std::string& entry : result.upperCaseExtension) {
      std::printf("passed over %s: upper-case extension\n", Printable(entry).c_str());
    }
  }
  ReportNotRoms(result.notRoms);
  WarnOfPlaceholders(result.placeholderNames);
  std::printf(
      "import-roms: %s added, %s passed over\n", Plural(result.added, "game", "games").c_str(),
      Plural(static_cast<std::uint32_t>(result.nameTooLong.size() +
                                        result.upperCaseExtension.size() + result.notRoms.size()),
             "entry", "entries")
          .c_str());
  return OverLimitStatus("import-roms", result.overLimit, "ROM file");
}

int RunExportHtml(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  // Accepted and ignored: passed-over games are always reported.
  TakeFlag(args, "--verbose");
  const bool force = TakeFlag(args, "--force");
  RequireFileAndFolder(args);
  // Checked before the list is opened, so a refused page ends the command before any export work.
  RequireOutputKind(args[1], FileKind::Text, force);
  const editor::EditorDocument document = OpenDocument(args[0]);
  const GameLibrary& library = document.Library();
  if (library.Count() == 0) {
    // As in the editor: an empty list exports nothing.
    std::printf("export-html: the list has no games; nothing written\n");
    // Returns before the exporter is called, so a page already at that path stays as it is, and
    // the status is still success.
    return 0;
  }

  TerminalProgress bar;
  const HtmlExportResult result = ExportHtmlCatalogue(library, args[1], bar.Callback());
  bar.Finish();
  // Always, and on standard error: a game missing from the catalogue is
  // something the user has to hear about.
  for (const PassedOverGame& game : result.passedOver) {
    std::fprintf(stderr, "passed over game %u (%s): %s\n", game.index, Printable(game.name).c_str(),
                 Printable(game.reason).c_str());
  }
  // Tested after the loop above, so that a failed export still names the games it passed over.
  if (!result.outcome.Ok()) {
    throw CommandError{args[1] + ": export failed: " + result.outcome.reason + " (" +
                       Plural(result.picturesWritten, "picture", "pictures") + " written)"};
  }
  std::printf(
      "export-html: 1 page and %s written, %s passed over\n",
      Plural(result.picturesWritten, "picture", "pictures").c_str(),
      Plural(static_cast<std::uint32_t>(result.passedOver.size()), "game", "games").c_str());
  // Passed-over games do not change the status; only a failed export does, through the exception.
  return 0;
}

}  // namespace

// The fields follow the order of Command: name, usage, summary, function. The Run functions are
// local to this file and reachable only through this table, so a new command needs its entry here,
// and a new option its mention in the usage text.
std::vector<Command> BatchCommands() {
  return {
      {"import-pictures",
       "FILE FOLDER [-o OUT] [--verbose] [--no-backup] [--crop|--fit|--fill] [--background RRGGBB] "
       "[--colours classic|best] [--dither]",
       "add a game for each picture file of FOLDER", RunImportPictures},
      {"import-roms", "FILE FOLDER [-o OUT] [--verbose] [--no-backup]",
       "add a game for each .bin and .gen file of FOLDER", RunImportRoms},
      {"export-html", "FILE PAGE [--verbose] [--force]",
       "write an HTML catalogue and its images folder beside PAGE", RunExportHtml},
  };
}

}  // namespace tessellon::cli
