// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "container/list_ops.h"
#include "container/mdb_file.h"
#include "container/names.h"
#include "support/run_cli.h"

namespace tessellon {
namespace {

using testing::ReadBytes;
using testing::RunCli;
using testing::TempDir;

// Drives the command-line program as a separate process and judges it by exit status, printed text
// and the bytes of the list file. A typical test creates a list with "new", changes it with
// further commands and reads it back with "list", so the file on disk is the state passed from one
// run to the next. Names that "add" would alter are written straight through the container
// functions instead. Failing commands are held to two things: a message on the error stream and a
// file that stays byte for byte as it was.
TEST(Cli, ListEditingCommandsChangeTheFile) {
  TempDir dir;
  const std::string file = dir.File("MDB.DAT");
  ASSERT_EQ(RunCli({"new", file}).status, 0);
  EXPECT_EQ(ReadBytes(file).size(), 320u);
  // Names are reduced to what an entry accepts: the full stop goes, and the Cyrillic letters are
  // dropped while the space after them stays, giving " zed".
  ASSERT_EQ(RunCli({"add", file, "beta", "Alpha.", "Жук zed"}).status, 0);
  EXPECT_EQ(RunCli({"list", file}).out, "0\tbeta\n1\tAlpha\n2\t zed\n");
  ASSERT_EQ(RunCli({"insert", file, "0", "first"}).status, 0);
  // As a destination, -1 means the end of the list, so "first" goes from index 0 to index 3.
  ASSERT_EQ(RunCli({"move", file, "0", "-1"}).status, 0);
  EXPECT_EQ(RunCli({"list", file}).out, "0\tbeta\n1\tAlpha\n2\t zed\n3\tfirst\n");
  ASSERT_EQ(RunCli({"rename", file, "2", "Zed: the game"}).status, 0);
  ASSERT_EQ(RunCli({"sort", file}).status, 0);
  // Sorting ignores case, since "Alpha" comes before "beta" and "Zed" after "first". The rename
  // has also lost its colon.
  EXPECT_EQ(RunCli({"list", file}).out, "0\tAlpha\n1\tbeta\n2\tfirst\n3\tZed the game\n");
}

// Each save keeps the list it replaces in the data folder; history lists
// them newest first and restore puts one back, keeping the list it replaces.
TEST(Cli, HistoryListsEarlierSavesAndRestorePutsOneBack) {
  TempDir dir;
  // Points the data folder into the temporary directory, so the kept saves start out empty and the
  // user's own history is untouched.
  const std::vector<std::string> home = {"env", "XDG_DATA_HOME=" + dir.File("data")};
  const std::string file = dir.File("MDB.DAT");
  const auto run = [&home](const std::vector<std::string>& args) { return RunCli(args, home); };
  EXPECT_EQ(run({"history", file}).out, "no earlier saves of " + file + " are kept\n");
  ASSERT_EQ(run({"new", file}).status, 0);
  ASSERT_EQ(run({"add", file, "Alpha"}).status, 0);
  ASSERT_EQ(run({"add", file, "Beta"}).status, 0);

  const auto history = run({"history", file});
  ASSERT_EQ(history.status, 0) << history.err;
  const auto lines = [](const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  };
  // Three saves give two copies, because "new" had no list to replace. Number 1 is the list with
  // Alpha alone, number 2 the empty one.
  ASSERT_EQ(lines(history.out), 2u) << history.out;
  EXPECT_EQ(history.out.rfind("1\t", 0), 0u) << history.out;
  EXPECT_NE(history.out.find("\t1 game\t"), std::string::npos) << history.out;
  EXPECT_NE(history.out.find("\t0 games\t"), std::string::npos) << history.out;

  const auto restored = run({"restore", file, "1"});
  ASSERT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(RunCli({"list", file}).out, "0\tAlpha\n");
  // The list the restore replaced is the newest copy now.
  EXPECT_EQ(lines(run({"history", file}).out), 3u);
  // After the first restore, number 1 is the list with both games, so restoring 1 again undoes
  // that restore.
  ASSERT_EQ(run({"restore", file, "1"}).status, 0);
  EXPECT_EQ(RunCli({"list", file}).out, "0\tAlpha\n1\tBeta\n");

  // A number past the kept copies fails and must leave the list as it is.
  const auto missing = run({"restore", file, "9"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no earlier save 9"), std::string::npos) << missing.err;
  EXPECT_EQ(RunCli({"list", file}).out, "0\tAlpha\n1\tBeta\n");
}

// The addition goes to the -o path, while the input must still list no games.
TEST(Cli, OutputOptionLeavesTheInputAlone) {
  TempDir dir;
  const std::string file = dir.File("MDB.DAT");
  const std::string out = dir.File("out.dat");
  ASSERT_EQ(RunCli({"new", file}).status, 0);
  ASSERT_EQ(RunCli({"add", file, "one", "-o", out}).status, 0);
  EXPECT_EQ(RunCli({"list", file}).out, "");
  EXPECT_EQ(RunCli({"list", out}).out, "0\tone\n");
}

TEST(Cli, InfoReportsHeaderAndChecksums) {
  TempDir dir;
  const std::string file = dir.File("MDB.DAT");
  ASSERT_EQ(RunCli({"new", file}).status, 0);
  ASSERT_EQ(RunCli({"add", file, "a", "b"}).status, 0);
  auto bytes = ReadBytes(file);
  bytes[256 + 2] ^= 0x40;  // damage the first entry's stored checksum
  testing::WriteBytes(file, bytes);
  const auto run = RunCli({"info", file});
  // A damaged checksum is something to report, not a failure, so the status stays 0.
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("games: 2"), std::string::npos);
  // 448 is 128 more than the 320 bytes of an empty list, which is 64 for each of the two games.
  EXPECT_NE(run.out.find("first picture offset: 448\n"), std::string::npos);
  EXPECT_NE(run.out.find("game 0: entry checksum MISMATCH"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("game 1: entry checksum ok, picture checksum ok"), std::string::npos);
}

// Status 2 is for a command line that makes no sense (an index that is not a number, a missing
// argument, an unknown command). Status 1 is for a sensible command that could not be carried out
// on its files.
TEST(Cli, FailuresAreOneLineNonZeroAndWriteNothing) {
  TempDir dir;
  const std::string file = dir.File("MDB.DAT");
  ASSERT_EQ(RunCli({"new", file}).status, 0);
  const auto before = ReadBytes(file);
  testing::WriteBytes(dir.File("junk.dat"), {1, 2, 3});
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"delete", file, "x1"}, 2},
      {{"move", file, "1"}, 2},
      {{"bogus"}, 2},
      {{"list", dir.File("missing.dat")}, 1},
      {{"list", dir.File("junk.dat")}, 1},
      {{"add", file, "x", "-o", dir.File("no/such/dir.dat")}, 1},
  };
  for (const Case& c : cases) {
    const auto run = RunCli(c.args);
    EXPECT_EQ(run.status, c.status) << c.args[0];
    // Counting line ends shows that the message is there and that it is a single line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_EQ(ReadBytes(file), before);
}

// Six games have indexes 0 to 5, so 6 is the first one outside. The -1 that "insert" and the
// destination of "move" accept is refused as the game to delete.
TEST(Cli, DeleteAndMoveOfAGameOutsideTheListFailAndChangeNothing) {
  TempDir dir;
  const std::string file = dir.File("MDB.DAT");
  ASSERT_EQ(RunCli({"new", file}).status, 0);
  ASSERT_EQ(RunCli({"add", file, "a", "b", "c", "d", "e", "f"}).status, 0);
  const auto before = ReadBytes(file);
  // The index is the third argument in each of these commands, which lets the loop build the
  // expected message from args[2].
  for (const std::vector<std::string>& args : {std::vector<std::string>{"delete", file, "9"},
                                               {"delete", file, "6"},
                                               {"delete", file, "-1"},
                                               {"move", file, "9", "0"},
                                               {"rename", file, "6", "x"}}) {
    const auto run = RunCli(args);
    EXPECT_EQ(run.status, 1) << args[0] << " " << args[2];
    EXPECT_NE(run.err.find("no game at index " + args[2] + " (the list has 6 games)"),
              std::string::npos)
        << run.err;
  }
  EXPECT_EQ(ReadBytes(file), before);
  // Past the end is a place to move to: the last one.
  ASSERT_EQ(RunCli({"move", file, "0", "9"}).status, 0);
  EXPECT_EQ(RunCli({"list", file}).out, "0\tb\n1\tc\n2\td\n3\te\n4\tf\n5\ta\n");
}

// Tabs and line ends separate the fields and rows of the listing, so a raw one inside a name would
// break it, and an escape byte could drive the terminal. A backslash is doubled to keep it apart
// from an escape.
TEST(Cli, ControlCharactersInNamesArePrintedEscaped) {
  TempDir dir;
  const std::string file = dir.File("list.dat");
  GameLibrary library;
  for (const char* name : {"\x1b[2Jred", "two\nlines\r", "tab\tand\\", "\x7f\x01"}) {
    // The game is added without a name and its entry is then overwritten, which gets past the
    // filtering a typed name would go through.
    AddGame(library, "");
    NameToEntry(name, library.Games.back().Entry());  // a file can hold any name
  }
  ASSERT_TRUE(WriteMdbFile(library, file).Ok());
  EXPECT_EQ(RunCli({"list", file}).out,
            "0\t\\x1b[2Jred\n1\ttwo\\nlines\\r\n2\ttab\\tand\\\\\n3\t\\x7f\\x01\n");
}

// What a strict JSON parser makes of `json`: `script` runs with the parsed
// value as `d` and prints the result.
std::string ParsedJson(const std::string& json, const std::string& script) {
  // The JSON goes through a file whose path is the script's argument, so its bytes need no shell
  // quoting. Opening it as UTF-8 makes Python reject invalid bytes as well as invalid JSON.
  TempDir dir;
  const std::string input = dir.File("out.json");
  testing::WriteBytes(input, std::vector<unsigned char>(json.begin(), json.end()));
  // Merging the error stream into the output puts a Python traceback into the returned text, where
  // the failed comparison shows it.
  const std::string command = "python3 -c " +
                              testing::ShellQuote(
                                  "import json,sys\n"
                                  "d = json.load(open(sys.argv[1], encoding='utf-8'))\n" +
                                  script) +
                              " " + testing::ShellQuote(input) + " 2>&1";
  std::string out;
  // If the pipe cannot be opened, the result is an empty string, which matches none of the
  // expected outputs.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
  }
  return out;
}

TEST(Cli, JsonOutputIsValidJsonWithEveryNameIntact) {
  TempDir dir;
  // A file name that is not UTF-8 still gives a valid string.
  const std::string file = dir.File("list\xff\"q\".dat");
  GameLibrary library;
  for (const char* name : {"\x1b[2Jred", "two\nlines\r", "say \"hi\" \\ bye", "\x7f\x01",
                           "\xC8\xE3\xF0\xE0"}) {  // the last: Cyrillic "Igra" in Windows-1251
    AddGame(library, "");
    NameToEntry(name, library.Games.back().Entry());
  }
  ASSERT_TRUE(WriteMdbFile(library, file).Ok());

  const auto list = RunCli({"list", file, "--json"});
  ASSERT_EQ(list.status, 0) << list.err;
  // ascii() prints control and Cyrillic characters as escapes, so the comparison does not depend
  // on the locale. Byte 0xC8 must arrive as U+0418, its Windows-1251 meaning.
  EXPECT_EQ(ParsedJson(list.out, "for g in d['games']: print(g['index'], ascii(g['name']))"),
            "0 '\\x1b[2Jred'\n1 'two\\nlines\\r'\n2 'say \"hi\" \\\\ bye'\n3 '\\x7f\\x01'\n"
            "4 '\\u0418\\u0433\\u0440\\u0430'\n");

  // The option stands before the file here and after it above; both orders must work. The last 12
  // characters of the path are exactly the file name, with the replacement character counted as
  // one.
  const auto info = RunCli({"info", "--json", file});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(ParsedJson(info.out,
                       "print(ascii(d['file'][-12:]), d['games'], d['header']['checksumMatches'],"
                       " len(d['blocks']), d['blocks'][4]['pictureChecksumMatches'],"
                       " d['mismatchedBlocks'])"),
            "'list\\ufffd\"q\".dat' 5 True 5 True 0\n");

  const std::string empty = dir.File("empty.dat");
  ASSERT_EQ(RunCli({"new", empty}).status, 0);
  // An empty list still has its array, so a reader can loop over it without a special case.
  EXPECT_EQ(ParsedJson(RunCli({"list", "--json", empty}).out, "print(d)"), "{'games': []}\n");
  EXPECT_EQ(ParsedJson(RunCli({"info", "--json", empty}).out, "print(d['blocks'])"), "[]\n");
}

TEST(Cli, TheFirstSaveKeepsTheOriginalUnlessToldNotTo) {
  for (const bool keep : {true, false}) {
    // A new directory for each pass; a copy left by the first would make the second find an .orig
    // file it did not create.
    TempDir dir;
    const std::string file = dir.File("MDB.DAT");
    ASSERT_EQ(RunCli({"new", file}).status, 0);
    const auto original = ReadBytes(file);
    // Two saves, because the second must not overwrite the copy: .orig has to keep the empty list,
    // not the one with "one" in it.
    for (const char* name : {"one", "two"}) {
      std::vector<std::string> args = {"add", file, name};
      if (!keep) args.push_back("--no-backup");
      ASSERT_EQ(RunCli(args).status, 0);
    }
    EXPECT_EQ(std::filesystem::exists(file + ".orig"), keep);
    if (keep) {
      EXPECT_EQ(ReadBytes(file + ".orig"), original) << "a later save never copies again";
    }
  }
}

// A game count of zero would pass for an empty list, so it is the missing signature that has to
// stop each command. For "add" and "sort" this matters most, since they would write the file back.
TEST(Cli, AFileThatIsNoListIsRefusedAndNeverReplaced) {
  TempDir dir;
  // A disk image: bytes 36-37 (the game count) are zero, as in most files.
  std::vector<unsigned char> image(1'100'000);
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<unsigned char>(i * 31 % 251);
  image[36] = image[37] = 0;
  const std::string file = dir.File("disk.img");
  testing::WriteBytes(file, image);
  const std::vector<std::vector<std::string>> commands = {
      {"add", file, "X"}, {"info", file}, {"sort", file}, {"list", file}};
  for (const auto& args : commands) {
    const auto run = RunCli(args);
    EXPECT_EQ(run.status, 1) << args[0];
    EXPECT_NE(run.err.find("not a valid MDB.DAT file (The header lacks the signature"),
              std::string::npos)
        << run.err;
  }
  EXPECT_EQ(ReadBytes(file), image);
  // A refused file is not copied either.
  EXPECT_FALSE(std::filesystem::exists(file + ".orig"));
}

// A misspelled or repeated option must end the command before it writes. Otherwise a typing error
// could end up as a game name, or one of two values would be dropped silently.
TEST(Cli, OptionsAreStrictAndDoubleDashEndsThem) {
  TempDir dir;
  const std::string file = dir.File("t.dat");
  ASSERT_EQ(RunCli({"new", file}).status, 0);
  const auto before = ReadBytes(file);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case refused[] = {
      {{"add", file, "Real", "--no-bakcup"}, "unknown option '--no-bakcup'"},
      {{"add", file, "Real", "-o", dir.File("a.dat"), "-o", dir.File("b.dat")},
       "-o given more than once"},
      {{"add", file, "--pictures", "x.png"}, "unknown option '--pictures'"},
      {{"add", file, "A", "--picture", "a.png", "--picture", "b.png"},
       "--picture given more than once"},
      {{"import-roms", file, dir.Path().string(), "-v"}, "unknown option '-v'"},
      {{"get-picture", file, "0", "x.png", "--quality"}, "unknown option '--quality'"},
      {{"check", "--strict", file, dir.Path().string()}, "unknown option '--strict'"},
      {{"add", file, "-o"}, "-o needs a value"},
  };
  for (const Case& c : refused) {
    const auto run = RunCli(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadBytes(file), before);
  // With -o given twice, neither of the two files may be written.
  EXPECT_FALSE(std::filesystem::exists(dir.File("a.dat")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("b.dat")));

  // After "--" everything is a name, an option's look-alike included.
  ASSERT_EQ(RunCli({"add", file, "--no-backup", "--", "-o", "--verbose"}).status, 0);
  // The -1 before the double dash is read as a position, the end of the list, and not as an
  // unknown option; -x after it is a name.
  ASSERT_EQ(RunCli({"insert", file, "-1", "--", "-x"}).status, 0);
  EXPECT_EQ(RunCli({"list", file}).out, "0\t-o\n1\t--verbose\n2\t-x\n");
}

// Each "add" reads the list, changes it and writes it back. Without some exclusion between
// processes, two could start from the same list, and the later write would lose the earlier game.
TEST(Cli, CommandsChangingOneListAtOnceKeepEveryChange) {
  TempDir dir;
  const std::string file = dir.File("MDB.DAT");
  ASSERT_EQ(RunCli({"new", file}).status, 0);
  constexpr int kRuns = 12;
  std::string script = "for i in $(seq 1 " + std::to_string(kRuns) + "); do " +
                       testing::ShellQuote(TESSELLON_CLI_PATH) + " add " +
                       testing::ShellQuote(file) +
                       " \"Game $i\" 2>/dev/null || echo failed & done; wait";
  // A plain "wait" returns zero once the background jobs have ended, whatever their own status. A
  // failed or lost addition therefore shows in the count and the names below.
  ASSERT_EQ(std::system(script.c_str()), 0);
  const auto list = RunCli({"list", file});
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), kRuns) << list.out;
  for (int i = 1; i <= kRuns; ++i) {
    // The tab and line end around the name keep "Game 1" from being found inside "Game 12". The
    // position is left open, as the runs may finish in any order.
    EXPECT_NE(list.out.find("\tGame " + std::to_string(i) + "\n"), std::string::npos) << i;
  }
}

TEST(Cli, HelpListsEveryCommand) {
  const auto run = RunCli({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* name :
       {"new", "list", "info", "add", "insert", "delete", "move", "sort", "rename"}) {
    // The spaces on both sides make the name a separate word, so that "list" inside other help
    // text does not count.
    EXPECT_NE(run.out.find(std::string("  ") + name + " "), std::string::npos) << name;
  }
}

// The release number comes from the project, so that the CLI, the window and
// the page never disagree about which version they are.
TEST(Cli, VersionIsTheProjectVersion) {
  const auto run = RunCli({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string("tessellon-cli ") + TESSELLON_VERSION + "\n");
  // regex_match has to cover the whole string, so "1.2" or "1.2.3-beta" would fail where "1.2.3"
  // passes.
  EXPECT_TRUE(std::regex_match(std::string(TESSELLON_VERSION), std::regex(R"(\d+\.\d+\.\d+)")))
      << TESSELLON_VERSION;
}

}  // namespace
}  // namespace tessellon
