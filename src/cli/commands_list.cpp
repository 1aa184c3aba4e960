// SPDX-License-Identifier: GPL-3.0-or-later
// The list commands: new, list, info, add, insert, delete, move, sort, rename,
// and the earlier saves kept of a list: history, restore.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "container/codepage.h"
#include "container/input_file.h"
#include "container/list_ops.h"
#include "container/mdb_file.h"
#include "container/names.h"
#include "container/save_history.h"
#include "container/scramble.h"

namespace tessellon::cli {
namespace {

// Ends the options, then checks the number of plain arguments.
void RequireCount(std::vector<std::string>& args, std::size_t count) {
  // Dropping the "--" first keeps it out of the count, and an unknown option is named as such
  // instead of being reported as one argument too many. `FILE -- -x` counts as two.
  EndOptions(args);
  if (args.size() < count) throw UsageError{"missing arguments"};
  if (args.size() > count) throw UsageError{"too many arguments"};
}

// Applies `change` to FILE and saves it to FILE or to -o OUT.
template <typename Change>
int EditFile(std::vector<std::string> args, std::size_t count, Change change) {
  // Each Take function removes what it recognises from this call's own copy of the arguments. They
  // must run before RequireCount, which refuses whatever still looks like an option.
  const std::string out = TakeOutputOption(args);
  const MdbSaveOptions save = TakeSaveOptions(args);
  RequireCount(args, count);
  // The lock is taken before the list is read and held until the function returns, so loading,
  // changing and saving happen under one lock. It covers the list that is read, even when -o sends
  // the result elsewhere.
  const FileLock lock = LockList(args[0]);
  editor::EditorDocument document = OpenDocument(args[0]);
  document.SetSaveOptions(save);
  // A change that throws skips the save below; this is how the commands give up without writing
  // the list.
  change(document, args);
  SaveDocument(document, out.empty() ? args[0] : out);
  return 0;
}

int RunNew(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const MdbSaveOptions save = TakeSaveOptions(args);
  const bool force = TakeFlag(args, "--force");
  RequireCount(args, 1);
  // An existing file at the path is judged before any document is built; with --force the check
  // returns at once.
  RequireOutputKind(args[0], FileKind::List, force);
  editor::EditorDocument document = NewDocument();
  document.SetSaveOptions(save);
  SaveDocument(document, args[0]);
  return 0;
}

// When a kept copy was saved, in local time.
std::string SavedWhen(const HistoryEntry& entry) {
  const std::time_t when = static_cast<std::time_t>(entry.savedSeconds);
  std::tm local{};
  localtime_r(&when, &local);
  // A four-digit year gives 19 characters and the terminator, so 32 bytes leave room to spare.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Only a missing history folder is an error here. A list without kept copies gives an empty
// vector, which RunHistory reports as a normal result and RunRestore refuses as a number out of
// range.
std::vector<HistoryEntry> HistoryOf(const std::string& path) {
  const std::string root = DefaultHistoryFolder();
  if (root.empty()) throw CommandError{"no history folder: neither XDG_DATA_HOME nor HOME is set"};
  return ListHistory(root, path);
}

int RunHistory(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  RequireCount(args, 1);
  const std::vector<HistoryEntry> entries = HistoryOf(args[0]);
  if (entries.empty()) {
    std::printf("no earlier saves of %s are kept\n", Printable(args[0]).c_str());
    return 0;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The games a copy holds, from its header alone.
    std::string games = "? games";
    const InputFile copy(entries[i].path);
    std::array<std::uint8_t, kHeaderSize> header{};
    // A copy that cannot be opened, is shorter than a header or has a header that is refused keeps
    // the text "? games". It still gets its line, so one bad copy neither stops the listing nor
    // shifts the numbers of the others.
    if (copy.Ok() && copy.ReadAt(header.data(), header.size(), 0) == kHeaderSize) {
      if (const auto info = InspectMdbHeader(header)) {
        games = std::to_string(info->gameCount) + (info->gameCount == 1 ? " game" : " games");
      }
    }
    // The number printed is the position plus one, which is what restore expects as its N.
    std::printf("%zu\t%s\t%s\t%s\n", i + 1, SavedWhen(entries[i]).c_str(), games.c_str(),
                Printable(entries[i].path).c_str());
  }
  return 0;
}

int RunRestore(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const MdbSaveOptions save = TakeSaveOptions(args);
  RequireCount(args, 2);
  const unsigned number = ParseIndex(args[1]);
  // The lock comes before the history is read, so the entry chosen below and the save at the end
  // belong to one locked stretch.
  const FileLock lock = LockList(args[0]);
  const std::vector<HistoryEntry> entries = HistoryOf(args[0]);
  // Numbers start at 1. With 3 copies kept, 1 to 3 pass and become entries 0 to 2, while 0 and 4
  // are refused. An empty history refuses every number.
  if (number == 0 || number > entries.size()) {
    throw CommandError{args[0] + ": there is no earlier save " + args[1] + " (" +
                       std::to_string(entries.size()) + " kept; see tessellon-cli history " +
                       args[0] + ")"};
  }
  const HistoryEntry& entry = entries[number - 1];
  // The document starts empty and takes its games from the kept copy; OpenDocument, which would
  // load the present list, is not used.
  editor::EditorDocument document = NewDocument();
  document.SetSaveOptions(save);
  const editor::Outcome opened = document.OpenEarlierSave(entry.path, args[0]);
  if (!opened.Ok()) {
    throw CommandError{entry.path + ": cannot read the kept copy" +
                       (opened.reason.empty() ? "" : " (" + opened.reason + ")")};
  }
  // The list it replaces goes into the history too: a restore can be undone.
  SaveDocument(document, args[0]);
  // SaveDocument throws when nothing was saved, so this line is reached only after a successful
  // save.
  std::printf("restore: %s is the save of %s again (%u games)\n", Printable(args[0]).c_str(),
              SavedWhen(entry).c_str(), document.Count());
  return 0;
}

// `text` as a JSON string: quotes, backslashes and every control character
// escaped; bytes that are not UTF-8 (a path can hold any) become U+FFFD.
std::string JsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = DecodeUtf8(text.substr(i)).length;
    if (length == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (byte == '"' || byte == '\\') {
      (out += '\\') += static_cast<char>(byte);
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      ((out += "\\u00") += kHex[byte >> 4]) += kHex[byte & 15];
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out += '"';
}

const char* JsonBool(bool value) { return value ? "true" : "false"; }

int RunList(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const bool json = TakeFlag(args, "--json");
  RequireCount(args, 1);
  // Listing takes no lock of its own. OpenDocument takes one for itself if a stopped card command
  // has to be finished or rolled back first.
  const editor::EditorDocument document = OpenDocument(args[0]);
  const GameLibrary& library = document.Library();
  std::string out;
  if (json) {
    out = "{\"games\": [";
    for (std::uint32_t i = 0; i < library.Count(); ++i) {
      // The comma goes in front of every item but the first, so none trails after the last, which
      // JSON would not allow.
      out += i == 0 ? "\n  " : ",\n  ";
      out += "{\"index\": " + std::to_string(i) +
             ", \"name\": " + JsonString(Cp1251ToUtf8(EntryNameBytes(library.Games[i].Entry()))) +
             "}";
    }
    // An empty list closes on the same line as {"games": []}; otherwise the bracket gets a line of
    // its own.
    out += library.Count() == 0 ? "]}\n" : "\n]}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
  }
  for (std::uint32_t i = 0; i < library.Count(); ++i) {
    out += std::to_string(i);
    out += '\t';
    // Names are stored as CP1251 and converted before escaping. Printable turns a tab or line
    // break inside a name into visible text, so each game stays on one line with one separating
    // tab.
    out += Printable(Cp1251ToUtf8(EntryNameBytes(library.Games[i].Entry())));
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

// `mismatched` is the total RunInfo has already worked out, header included, so it can be one more
// than the number of bad entries in `blocks`. The path is the only free text here and so the only
// value that needs JsonString.
void PrintInfoJson(const std::string& path, const GameLibrary& library, const MdbHeaderInfo& header,
                   const std::vector<MdbBlockCheck>& checks, std::size_t mismatched) {
  std::string out = "{\n  \"file\": " + JsonString(path) + ",\n";
  out += "  \"games\": " + std::to_string(library.Count()) + ",\n";
  out += "  \"header\": {\"signatureMatches\": ";
  out += JsonBool(header.signatureMatches);
  out += ", \"headerLength\": " + std::to_string(header.headerLength);
  out += ", \"pictureWidth\": " + std::to_string(header.pictureWidth);
  out += ", \"pictureHeight\": " + std::to_string(header.pictureHeight);
  out += ", \"pictureBlockLength\": " + std::to_string(header.pictureBlockLength);
  out += ", \"countField\": " + std::to_string(header.countField);
  out += ", \"firstPictureOffset\": " + std::to_string(header.firstPictureOffset);
  out += ", \"usualPictureOffset\": ";
  out += JsonBool(header.usualPictureOffset);
  out += ", \"checksumMatches\": ";
  out += JsonBool(header.checksumMatches);
  out += "},\n  \"blocks\": [";
  for (std::size_t i = 0; i < checks.size(); ++i) {
    out += i == 0 ? "\n    " : ",\n    ";
    out += "{\"entryChecksumMatches\": ";
    out += JsonBool(checks[i].entryChecksumMatches);
    out += ", \"pictureChecksumMatches\": ";
    out += JsonBool(checks[i].pictureChecksumMatches);
    out += "}";
  }
  out += checks.empty() ? "],\n" : "\n  ],\n";
  out += "  \"mismatchedBlocks\": " + std::to_string(mismatched) + "\n}\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
}

int RunInfo(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const bool json = TakeFlag(args, "--json");
  RequireCount(args, 1);
  // The editor's own reader decides whether the file is valid; neither it
  // nor the checks below hold more than the entries and a few blocks.
  GameLibrary library;
  const MdbReadOutcome read = ReadMdbFile(args[0], library, MdbReadOptions{0});
  // A file that could not be read is kept apart from one that was read and found invalid, so the
  // user learns whether to look at the disk or at the contents.
  if (read.result == MdbReadError) {
    throw CommandError{args[0] + ": cannot read the file (" + read.reason + ")"};
  }
  if (!read.Ok()) throw CommandError{args[0] + ": not a valid MDB.DAT file (" + read.reason + ")"};
  // This goes to the file a second time, after ReadMdbFile accepted it. A missing header now means
  // that the file became unreadable or changed in between, and the two get different messages.
  const MdbFileReport report = InspectMdbFile(args[0]);
  if (!report.header) {
    throw CommandError{args[0] + ": cannot read the file (" +
                       (report.kind == MdbFileReport::Unreadable
                            ? report.reason
                            : std::string("it changed while being read")) +
                       ")"};
  }
  const MdbHeaderInfo& header = *report.header;
  const std::vector<MdbBlockCheck>& checks = report.checks;
  // The total counts blocks, not checksums: the header is one block and each game is one, even if
  // both its sums are wrong. A bad header and one game with two bad sums give 2.
  std::size_t bad = header.checksumMatches ? 0 : 1;
  for (const MdbBlockCheck& check : checks) {
    if (!check.entryChecksumMatches || !check.pictureChecksumMatches) ++bad;
  }
  if (json) {
    PrintInfoJson(args[0], library, header, checks, bad);
    return 0;
  }

  std::printf("file: %s\n", Printable(args[0]).c_str());
  std::printf("games: %u\n", library.Count());
  std::printf("header signature: %s\n",
              header.signatureMatches ? "CSZ_RK02V100 (as expected)" : "unexpected");
  std::printf("header length: %u\n", header.headerLength);
  std::printf("picture size: %u x %u\n", header.pictureWidth, header.pictureHeight);
  std::printf("picture block length: %u\n", header.pictureBlockLength);
  std::printf("game count field: %u\n", header.countField);
  std::printf("first picture offset: %u%s\n", header.firstPictureOffset,
              header.usualPictureOffset ? "" : " (unusual)");
  std::printf("header checksum: %s\n", header.checksumMatches ? "ok" : "MISMATCH");

  for (std::uint32_t i = 0; i < checks.size(); ++i) {
    const MdbBlockCheck& check = checks[i];
    std::printf("game %u: entry checksum %s, picture checksum %s\n", i,
                check.entryChecksumMatches ? "ok" : "MISMATCH",
                check.pictureChecksumMatches ? "ok" : "MISMATCH");
  }
  std::printf("blocks with a checksum mismatch: %zu\n", bad);
  // Mismatches are part of the report and not a failure of the command, so the exit status is 0
  // with or without them.
  return 0;
}

// Add and Insert on a full list change nothing; the list is not saved.
void RequireAdded(const editor::Outcome& added) {
  // Throwing takes the caller past its SaveDocument call. Any other status passes as success.
  if (added.status == editor::Status::ListFull) throw CommandError{added.reason};
}

int RunAdd(const std::vector<std::string>& args) {
  std::vector<std::string> rest = args;
  const std::string out = TakeOutputOption(rest);
  const std::string picturePath = TakeValueOption(rest, "--picture");
  const PictureChoices choices = TakePictureChoices(rest);
  const MdbSaveOptions save = TakeSaveOptions(rest);
  // The number of names is open, so the count is checked by hand here and not by RequireCount. All
  // options must have been taken by this point.
  EndOptions(rest);
  if (rest.size() < 2) throw UsageError{"missing arguments"};
  if (!picturePath.empty() && rest.size() > 2) throw UsageError{"--picture takes exactly one NAME"};
  const FileLock lock = LockList(rest[0]);
  editor::EditorDocument document = OpenDocument(rest[0]);
  document.SetChoices(choices);
  document.SetSaveOptions(save);
  if (!picturePath.empty()) {
    // The picture is loaded before the game is added. SetPicture is given no index, so it has to
    // follow the Add whose game it belongs to.
    const PictureIntake picture = LoadGamePicture(document, picturePath);
    RequireAdded(document.Add(rest[1]));
    document.SetPicture(picture);
  } else {
    // The names are added in the order given and saved together afterwards. If the list fills up
    // at the third of five names, the first two are not saved either.
    for (std::size_t i = 1; i < rest.size(); ++i) RequireAdded(document.Add(rest[i]));
  }
  SaveDocument(document, out.empty() ? rest[0] : out);
  return 0;
}

int RunInsert(const std::vector<std::string>& args) {
  return EditFile(args, 3, [](editor::EditorDocument& document, const std::vector<std::string>& a) {
    // SelectIndex, not SelectExisting: an index past the end is no error here. In a list of 5
    // games, index 5 or 9 leaves nothing selected when Insert is called.
    SelectIndex(document, ParseIndex(a[1]));
    RequireAdded(document.Insert(a[2]));
  });
}

// Makes the game at `text` current; an index outside the list is an error.
void SelectExisting(editor::EditorDocument& document, const std::string& text) {
  const unsigned index = ParseIndex(text);
  // With 3 games, 0 to 2 pass and "3" is refused; an empty list refuses every index. Without this
  // check SelectIndex would quietly select nothing and the caller would go on.
  if (index >= document.Count()) {
    throw CommandError{"no game at index " + text + " (the list has " +
                       std::to_string(document.Count()) + " games)"};
  }
  SelectIndex(document, index);
}

int RunDelete(const std::vector<std::string>& args) {
  return EditFile(args, 2, [](editor::EditorDocument& document, const std::vector<std::string>& a) {
    // Delete takes no index and works on the current game, so the selection must come first and
    // must have succeeded.
    SelectExisting(document, a[1]);
    document.Delete();
  });
}

// The target may lie past the end, as in the window: the game then goes last.
int RunMove(const std::vector<std::string>& args) {
  return EditFile(args, 3, [](editor::EditorDocument& document, const std::vector<std::string>& a) {
    // The target is parsed but not compared with the count; only the source has to exist. Parsing
    // it first means a malformed target is reported before the selection changes.
    const unsigned to = ParseIndex(a[2]);
    SelectExisting(document, a[1]);
    document.MoveTo(to);
  });
}

int RunSort(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  SortChoices choices;
  // The two flags have to be taken before EditFile, which knows nothing of them and would refuse
  // them as unknown options.
  choices.natural = TakeFlag(args, "--natural");
  choices.ignoreArticles = TakeFlag(args, "--ignore-articles");
  return EditFile(args, 1,
                  [&choices](editor::EditorDocument& document, const std::vector<std::string>&) {
                    document.SortBy(choices);
                  });
}

int RunRename(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const std::string romDir = TakeValueOption(args, "--rom-dir");
  return EditFile(
      args, 3, [&romDir](editor::EditorDocument& document, const std::vector<std::string>& a) {
        SelectExisting(document, a[1]);
        // As the window's Apply: the entry is rebuilt from the filtered name.
        if (romDir.empty()) {
          document.Rename(a[2]);
          return;
        }
        // This can rename a ROM file before the list itself is saved. If that save then fails,
        // SaveDocument tries to give the files their old names back.
        const editor::Outcome renamed = document.RenameWithRom(a[2], romDir);
        // A refused file ends the command before the save. A ROM that was not found is only a
        // warning, and the new game name is still saved.
        if (renamed.status == editor::Status::FileRefused)
          throw CommandError{Printable(renamed.reason)};
        if (renamed.Has(editor::Warning::RomNotFound)) {
          std::fprintf(
              stderr,
              "tessellon-cli rename: no ROM file of game %s in %s: only the game was renamed\n",
              a[1].c_str(), Printable(romDir).c_str());
        }
      });
}

}  // namespace

unsigned ParseIndex(const std::string& text) {
  // The one negative number accepted; EndOptions lets it through as a plain argument.
  if (text == "-1") return kNoIndex;
  // The largest 32-bit value, 4294967295, has ten digits. The limit keeps the sum below 10^10, far
  // from overflowing unsigned long long, but also refuses longer spellings with leading zeros.
  if (text.empty() || text.size() > 10) throw UsageError{"not an index: '" + text + "'"};
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') throw UsageError{"not an index: '" + text + "'"};
    // Each digit shifts the earlier ones up by one place: "407" goes 4, 40, 407.
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  // Ten digits can still be too many: 4294967296 passes the length check and is caught here,
  // before the cast would wrap it to 0.
  if (value > std::numeric_limits<std::uint32_t>::max()) {
    throw UsageError{"index out of range: '" + text + "'"};
  }
  return static_cast<unsigned>(value);
}

namespace {

// The arguments that may hold options: those before the first "--".
std::size_t OptionsEnd(const std::vector<std::string>& args) {
  // Without a "--" the search ends at args.end(), so the result is the full size and every
  // argument may be an option.
  return static_cast<std::size_t>(std::find(args.begin(), args.end(), "--") - args.begin());
}

// True for "-1" or "-25", false for "-" and "-5a". It lets EndOptions tell a negative index from a
// mistyped option.
bool IsNegativeNumber(const std::string& text) {
  return text.size() > 1 && text[0] == '-' &&
         text.find_first_not_of("0123456789", 1) == std::string::npos;
}

}  // namespace

std::string TakeValueOption(std::vector<std::string>& args, const std::string& option) {
  std::string value;
  bool seen = false;
  // The end is worked out anew on each pass, because every erase moves the "--" forward. After an
  // erase `i` stays put, since the next argument has slid into its place.
  for (std::size_t i = 0; i < OptionsEnd(args);) {
    if (args[i] != option) {
      ++i;
      continue;
    }
    if (seen) throw UsageError{option + " given more than once"};
    // The value may not be missing, empty or the "--" itself. Callers rely on this: an empty
    // result always means that the option was absent.
    if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1] == "--") {
      throw UsageError{option + " needs a value"};
    }
    value = args[i + 1];
    seen = true;
    // Option and value go together: in `FILE -o OUT NAME`, erasing two from position 1 leaves
    // `FILE NAME`.
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
  }
  return value;
}

std::string TakeOutputOption(std::vector<std::string>& args) {
  const std::string out = TakeValueOption(args, "-o");
  // --force is taken whether or not -o was given, so EndOptions does not meet it later; without -o
  // it has no effect here.
  const bool force = TakeFlag(args, "--force");
  // Refused before any work: an import may run for minutes.
  if (!out.empty()) RequireOutputKind(out, FileKind::List, force);
  return out;
}

void RequireOutputKind(const std::string& path, FileKind writes, bool force) {
  if (force) return;
  // OutputRefusal returns the reason for not replacing the file, or nothing when writing may go
  // ahead. `writes` tells it which kind of file is about to be put there.
  if (const std::optional<std::string> refusal = OutputRefusal(path, writes)) {
    throw CommandError{Printable(path) + ": not replaced: " + *refusal +
                       " (--force replaces it all the same)"};
  }
}

// Unlike an option with a value, a flag may be repeated: every occurrence before the "--" is
// removed and the result is simply true.
bool TakeFlag(std::vector<std::string>& args, const std::string& flag) {
  bool seen = false;
  for (std::size_t i = 0; i < OptionsEnd(args);) {
    if (args[i] == flag) {
      args.erase(args.begin() + static_cast<long>(i));
      seen = true;
    } else {
      ++i;
    }
  }
  return seen;
}

// Call this once, after all the Take functions. With the "--" gone, a name such as -x can no
// longer be told from an option, so a later call would refuse it.
void EndOptions(std::vector<std::string>& args) {
  const std::size_t end = OptionsEnd(args);
  for (std::size_t i = 0; i < end; ++i) {
    const std::string& arg = args[i];
    if (arg.size() > 1 && arg[0] == '-' && !IsNegativeNumber(arg)) {
      throw UsageError{"unknown option '" + Printable(arg) +
                       "' (put -- before a name that starts with -)"};
    }
  }
  // Only the first "--" is dropped; a second one stays as a plain argument. The loop above erases
  // nothing, so `end` still points at it.
  if (end < args.size()) args.erase(args.begin() + static_cast<long>(end));
}

MdbSaveOptions TakeSaveOptions(std::vector<std::string>& args) {
  MdbSaveOptions options;
  options.keepOriginal = !TakeFlag(args, "--no-backup");
  // --no-backup does not touch this: the history folder is set either way. It can be empty, the
  // case HistoryOf reports as an error.
  options.historyFolder = DefaultHistoryFolder();
  return options;
}

namespace {

void SayWaitingForLock(const std::string& path) {
  std::fprintf(stderr, "tessellon-cli: waiting for another program to finish with %s\n",
               Printable(path).c_str());
}

StoppedCommandChoice stoppedChoice = StoppedCommandChoice::Refuse;
// The list this run holds the lock of: a second lock on it from the same
// run would wait for itself.
std::string lockedList;

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Says what was found beside the list and settles it as the user chose;
// the list is saved when it took the command's changes again.
void SettleStoppedCommand(editor::EditorDocument& document, const std::string& path) {
  const CardJournalRead& found = document.StoppedCommand();
  const std::string journal = Printable(CardJournalPath(path));
  // OpenDocument has already returned when there was no journal, so any kind other than Read means
  // one that exists but cannot be used. Neither resuming nor rolling back is tried then.
  if (found.kind != CardJournalRead::Read) {
    throw CommandError{journal + ": a card command stopped part-way on this list, and its " +
                       "journal cannot be used (" + Printable(found.reason) +
                       "); compare the list with its ROM folder, then remove the journal"};
  }
  std::size_t renames = 0;
  // The comparison adds 1 for each MoveFile step; every other step counts as a list change. Five
  // steps with two of them MoveFile give 2 renames and 3 changes.
  for (const CardJournalOp& op : found.journal.ops) renames += op.kind == CardJournalOp::MoveFile;
  const std::size_t changes = found.journal.ops.size() - renames;
  // Refusing happens before anything is altered, which is why OpenDocument can come here without
  // the lock in this case.
  if (stoppedChoice == StoppedCommandChoice::Refuse) {
    throw CommandError{Printable(path) + ": a card command stopped part-way on this list (" +
                       journal + ": " + Plural(renames, "ROM rename", "ROM renames") + ", " +
                       Plural(changes, "list change", "list changes") +
                       "); run again with --resume to finish it or --roll-back to undo it"};
  }
  const bool resume = stoppedChoice == StoppedCommandChoice::Resume;
  const editor::CardSettled settled =
      resume ? document.FinishStoppedCommand() : document.RollBackStoppedCommand();
  for (const SettledFile& file : settled.files) {
    // A file with a reason was left alone. It is reported and the rest goes on; it does not make
    // the command fail.
    if (!file.reason.empty()) {
      std::fprintf(stderr, "tessellon-cli: left as it is: %s\n", Printable(file.reason).c_str());
    }
  }
  if (settled.listChanged) SaveDocument(document, path);
  // A rollback asked for after the list was already saved with the changes ends as a finish, and
  // the message says so. Otherwise the text follows the user's choice.
  const char* what = !resume && settled.listWasSaved
                         ? "the list had been saved with its changes: finished it instead"
                     : resume ? "finished it"
                              : "rolled it back";
  std::fprintf(stderr, "tessellon-cli: %s: a card command had stopped part-way; %s (%s, %s)\n",
               Printable(path).c_str(), what, Plural(renames, "ROM rename", "ROM renames").c_str(),
               Plural(changes, "list change", "list changes").c_str());
}

}  // namespace

// The choice is shared by the whole run and read when a list is opened, so it has to be set before
// the first OpenDocument.
void SetStoppedCommandChoice(StoppedCommandChoice choice) { stoppedChoice = choice; }

FileLock LockList(const std::string& path) {
  // Recording the path tells OpenDocument that the lock is already held, so it settles a stopped
  // command directly and does not lock again.
  lockedList = path;
  return FileLock(path, SayWaitingForLock);
}

std::unique_ptr<FileLock> LockListWhen(bool when, const std::string& path) {
  // A null result means no lock was taken, and `lockedList` keeps its value. Otherwise the lock
  // lasts as long as the caller keeps the pointer.
  if (!when) return nullptr;
  lockedList = path;
  return std::make_unique<FileLock>(path, SayWaitingForLock);
}

editor::EditorDocument NewDocument() {
  editor::EditorDocument document;
  document.UsePictureReader(HostPictureReader());
  return document;
}

editor::EditorDocument OpenDocument(const std::string& path) {
  editor::EditorDocument document = NewDocument();
  const editor::Outcome opened = document.Open(path);
  switch (opened.status) {
    case editor::Status::InvalidFile:
      throw CommandError{path + ": not a valid MDB.DAT file" +
                         (opened.reason.empty() ? "" : " (" + opened.reason + ")")};
    case editor::Status::ReadError:
      throw CommandError{path + ": cannot read the file" +
                         (opened.reason.empty() ? "" : " (" + opened.reason + ")")};
    default:
      break;
  }
  if (document.StoppedCommand().kind == CardJournalRead::None) return document;
  // Two cases need no new lock: refusing only throws, and a list this run has already locked can
  // be settled at once.
  if (stoppedChoice == StoppedCommandChoice::Refuse || lockedList == path) {
    SettleStoppedCommand(document, path);
    return document;
  }
  // Settling renames files and saves the list: under the lock, on the list
  // as it is once the lock is held.
  const FileLock lock(path, SayWaitingForLock);
  // With `lockedList` set to this path, the nested OpenDocument takes the branch above. That
  // prevents both a second lock and endless recursion. It reads the file afresh, and the document
  // loaded before the lock is dropped.
  const std::string held = std::exchange(lockedList, path);
  editor::EditorDocument locked = OpenDocument(path);
  lockedList = held;
  return locked;
}

void SaveDocument(editor::EditorDocument& document, const std::string& path) {
  // Over its own list, the command first looks whether another program
  // changed the file while it ran: there is no one to ask, so nothing is
  // replaced.
  const editor::Outcome saved =
      path == document.FilePath() ? document.Save() : document.SaveAs(path);
  if (saved.Ok()) {
    // A list whose predecessor could not be kept is still saved, so this is a warning and the
    // function returns normally.
    if (saved.Has(editor::Warning::HistoryNotKept)) {
      std::fprintf(stderr,
                   "tessellon-cli: warning: saved, but the list it replaced is not kept: %s\n",
                   Printable(saved.reason).c_str());
    }
    return;
  }
  // A list that cannot be saved must not leave its card renamed under it.
  std::string files;
  // The ROM names are put back before the errors below are thrown, and the outcome is joined to
  // each of their messages. If some names cannot be restored, the message names the journal that
  // stays.
  if (!document.UnsavedCardRenames().empty()) {
    const editor::CardSettled back = document.PutBackCardRenames();
    files = back.outcome.Ok() ? "; the ROM files renamed for it have their old names again"
                              : "; ROM files that could not get their old names back: " +
                                    Printable(back.outcome.reason) + " (the journal " +
                                    Printable(CardJournalPath(document.FilePath())) + " stays)";
  }
  // Every branch throws, so returning from SaveDocument means the list was saved.
  switch (saved.status) {
    case editor::Status::ChangedOnDisk:
      throw CommandError{path + ": nothing was saved: " + saved.reason + files};
    case editor::Status::CreateFailure:
      throw CommandError{path + ": cannot create the file: " + saved.reason + files};
    case editor::Status::WriteFailure:
      throw CommandError{path + ": saving failed, the file is unchanged: " + saved.reason + files};
    default:
      throw CommandError{path + ": " + (saved.reason.empty() ? "not saved" : saved.reason) + files};
  }
}

void SelectIndex(editor::EditorDocument& document, unsigned index) {
  // Anything outside the list becomes -1, no selection. With 3 games, 2 selects the last one and 3
  // selects none.
  document.Select(index < document.Count() ? static_cast<int>(index) : -1);
}

namespace {

// Code points that reorder or hide the text around them on a terminal
// (bidirectional controls): shown as escapes so a name reads as it is.
bool IsBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto [c, length] = DecodeUtf8(text.substr(i));
    if (length == 0) {
      // Not UTF-8 (a path or a name may hold any byte): the byte's value.
      ((out += "\\x") += kHex[byte >> 4]) += kHex[byte & 15];
      ++i;
      continue;
    }
    // The backslash is doubled so that a name really containing the characters \x1b cannot be
    // mistaken for an escaped control byte.
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      ((out += "\\x") += kHex[c >> 4]) += kHex[c & 15];
    } else if ((c >= 0x80 && c <= 0x9F) || IsBidiControl(c)) {
      // U+0080 to U+009F: terminals take some of them (U+009B) as commands.
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 15];
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::vector<Command> ListCommands() {
  // Each row ties a command's name and help text to the function that runs it. The option lists
  // are plain text, so an option added to or taken from a Run function must be changed here by
  // hand.
  return {
      {"new", "FILE [--no-backup] [--force]", "write an empty list", RunNew},
      {"list", "FILE [--json]", "print each game's index and name", RunList},
      {"info", "FILE [--json]", "print the header and check every block's checksum", RunInfo},
      {"add",
       "FILE NAME... [--picture PICTURE [--crop|--fit|--fill] [--background RRGGBB] [--colours "
       "classic|best] [--dither]] [-o OUT] [--no-backup]",
       "append games with these names (one, with the picture of a BMP, JPEG, GIF or PNG file)",
       RunAdd},
      {"insert", "FILE INDEX NAME [-o OUT] [--no-backup]", "insert a game before INDEX", RunInsert},
      {"delete", "FILE INDEX [-o OUT] [--no-backup]", "delete the game at INDEX", RunDelete},
      {"move", "FILE FROM TO [-o OUT] [--no-backup]", "move the game at FROM to TO", RunMove},
      {"sort", "FILE [--natural] [--ignore-articles] [-o OUT] [--no-backup]",
       "sort the games by name (numbers by value, a leading The, A or An left aside)", RunSort},
      {"rename", "FILE INDEX NAME [--rom-dir DIR] [-o OUT] [--no-backup]",
       "give the game at INDEX a new name (and its ROM file in DIR the same name)", RunRename},
      {"history", "FILE",
       "list the earlier saves of FILE kept in the user's data folder, newest (1) first",
       RunHistory},
      {"restore", "FILE N [--no-backup]",
       "put earlier save N of FILE back (FILE as it was is kept in the history)", RunRestore},
  };
}

}  // namespace tessellon::cli
