// SPDX-License-Identifier: GPL-3.0-or-later
// tidy and duplicates: cleaning the names of a list and finding games that
// are there twice.
#include <cstdio>
#include <string>
#include <vector>

#include "batch/card_fix.h"
#include "batch/duplicates.h"
#include "cli/cli.h"
#include "container/codepage.h"
#include "container/names.h"
#include "container/tidy_names.h"

namespace tessellon::cli {
namespace {

// Backs two commands that share one pattern: options are taken out of a copy of the arguments,
// exactly one FILE must remain, and stored names are converted from Windows-1251 to UTF-8, made
// printable and quoted for output. One command turns its rules into a rename plan, prints it,
// applies it to the open document and saves; the other only reads the list and reports groups. Bad
// arguments throw UsageError, and the value returned becomes the exit status of the program.
std::string Quoted(std::string_view stored) {
  return "\"" + Printable(Cp1251ToUtf8(stored)) + "\"";
}

// "--keep region,article" switches those rules off.
TidyRules TakeTidyRules(std::vector<std::string>& args) {
  // Starts from the defaults of TidyRules. The loop below only clears rules, so without --keep the
  // defaults stand.
  TidyRules rules;
  std::string keep = TakeValueOption(args, "--keep");
  // Ties each word to the member it clears, so the loop needs no branch per rule. The same words
  // are spelled out in the error text below and in the usage in NameCommands; keep all three in
  // step.
  const struct {
    const char* word;
    bool TidyRules::*rule;
  } words[] = {{"region", &TidyRules::regionTags},     {"version", &TidyRules::versionTags},
               {"language", &TidyRules::languageTags}, {"dump", &TidyRules::dumpTags},
               {"article", &TidyRules::articleFirst},  {"and", &TidyRules::ampersandAsAnd},
               {"spaces", &TidyRules::collapseSpaces}};
  // Cuts one word off the front per pass: "region,article" gives "region" and leaves "article",
  // which has no comma and so empties the list. A trailing comma is accepted, but an empty word,
  // as in "region,,dump", matches nothing and is refused.
  while (!keep.empty()) {
    const std::size_t comma = keep.find(',');
    const std::string word = keep.substr(0, comma);
    keep = comma == std::string::npos ? std::string() : keep.substr(comma + 1);
    bool known = false;
    for (const auto& w : words) {
      if (word == w.word) {
        rules.*w.rule = false;
        known = true;
      }
    }
    if (!known) {
      throw UsageError{"--keep takes region, version, language, dump, article, and, spaces; not '" +
                       word + "'"};
    }
  }
  return rules;
}

int RunTidy(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const std::string out = TakeOutputOption(args);
  const bool dryRun = TakeFlag(args, "--dry-run");
  const std::string romDir = TakeValueOption(args, "--rom-dir");
  const TidyRules rules = TakeTidyRules(args);
  const MdbSaveOptions save = TakeSaveOptions(args);
  EndOptions(args);
  if (args.empty()) throw UsageError{"missing arguments"};
  if (args.size() > 1) throw UsageError{"too many arguments"};
  // Taken before the list is read and in scope until the return, so it spans reading, planning and
  // saving. A dry run takes it too.
  const FileLock lock = LockList(args[0]);
  editor::EditorDocument document = OpenDocument(args[0]);
  document.SetSaveOptions(save);

  // The new names are settled first, and the card plan is then built from them. Both look at the
  // library before anything in it changes.
  const TidyPlan tidy = PlanTidyNames(document.Library(), rules);
  const CardFixPlan plan = PlanTidyRenames(document.Library(), tidy, romDir);
  for (const TidyChange& change : tidy.changes) {
    std::printf("%s %u %s -> %s\n", dryRun ? "would rename" : "rename", change.game,
                Quoted(change.before).c_str(), Quoted(change.after).c_str());
  }
  for (const TidyClash& clash : tidy.clashes) {
    std::string games;
    for (std::uint32_t game : clash.games)
      games += (games.empty() ? "" : ", ") + std::to_string(game);
    std::printf("left as they are: games %s would all be %s\n", games.c_str(),
                Quoted(clash.name).c_str());
  }
  for (const CardFixLeft& left : plan.left) {
    std::printf("left as it is: %s: %s\n", Printable(left.finding.name).c_str(),
                Printable(left.reason).c_str());
  }
  // With 10 changes, 2 entries in plan.left and 1 clash this gives 8 to rename and 3 left; a clash
  // counts once, however many games it holds. The subtraction is unsigned, so plan.left must not
  // outnumber the changes.
  const auto renames = static_cast<unsigned>(tidy.changes.size() - plan.left.size());
  if (dryRun) {
    std::printf("tidy --dry-run: %u to rename, %zu left; nothing changed\n", renames,
                tidy.clashes.size() + plan.left.size());
    return 0;
  }
  const editor::CardFixOutcome done = document.ApplyCardFix(plan);
  std::size_t refused = 0;
  for (const editor::CardFixLine& line : done.lines) {
    if (line.done) continue;
    ++refused;
    // line.action is an index into plan.actions, so the plan must stay as it was when it was
    // applied.
    std::printf("refused: %s: %s\n",
                Printable(DescribeCardFix(plan.actions[line.action], document.Library())).c_str(),
                Printable(line.reason).c_str());
  }
  // Without -o, a failed outcome leaves FILE unwritten. With -o the list is saved either way, so
  // OUT exists even when nothing could be renamed.
  if (done.outcome.Ok() || !out.empty()) {
    SaveDocument(document, out.empty() ? document.FilePath() : out);
  }
  std::printf("tidy: %u renamed, %zu left, %zu refused\n", static_cast<unsigned>(renames - refused),
              tidy.clashes.size() + plan.left.size(), refused);
  // Only refusals make the status 1; games left as they are do not.
  return refused == 0 ? 0 : 1;
}

// Exit status as check's: 0 for none, 1 when there are duplicates.
int RunDuplicates(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  EndOptions(args);
  if (args.empty()) throw UsageError{"missing arguments"};
  if (args.size() > 1) throw UsageError{"too many arguments"};
  // The list is only read, so the document is const and no lock is taken.
  const editor::EditorDocument document = OpenDocument(args[0]);
  const std::vector<DuplicateGroup> groups = FindDuplicates(document.Library());
  for (const DuplicateGroup& group : groups) {
    std::string games;
    for (std::uint32_t game : group.games) {
      // Builds text such as 3 "Name", 7 "Name", where the number is the game's index in the
      // library.
      games += (games.empty() ? "" : ", ") + std::to_string(game) + " " +
               Quoted(EntryNameBytes(document.Library().Games[game].Entry()));
    }
    std::printf("%s: %s\n", group.why == DuplicateGroup::SameName ? "same name" : "same picture",
                games.c_str());
  }
  std::printf("duplicates: %zu %s\n", groups.size(), groups.size() == 1 ? "group" : "groups");
  return groups.empty() ? 0 : 1;
}

}  // namespace

std::vector<Command> NameCommands() {
  return {
      {"tidy",
       "FILE [--rom-dir DIR] [--dry-run] [--keep region,version,language,dump,article,and,spaces] "
       "[-o OUT] [--no-backup]",
       "tidy the game names: drop region, version, language and dump tags, put a trailing The in "
       "front, & as and; ROM files in DIR are renamed with their games; games that would share a "
       "name are left as they are",
       RunTidy},
      {"duplicates", "FILE",
       "list the games that are there twice: loosely the same name, or the same picture; exit "
       "status 1 when there are any",
       RunDuplicates},
  };
}

}  // namespace tessellon::cli
