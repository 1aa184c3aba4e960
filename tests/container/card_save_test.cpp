// SPDX-License-Identifier: GPL-3.0-or-later
// Saving through tessellon-cli where the file system or the permissions are
// not those of a home folder: a FAT card mounted through FUSE, and files of
// other users.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fat_card.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::FatCard;
using testing::FuseUnusable;
using testing::HaveProgram;
using testing::ReadBytes;
using testing::RunCli;
using testing::ShellQuote;
using testing::TempDir;

// Runs the program where a save meets a file system without permission bits, a read-only mount or
// files it may not write. Each test skips when the machine lacks what it needs, then makes a list,
// runs a command and checks status, message and bytes. Names lists the folder, sorted because
// directory order is unspecified, so a leftover temporary file or an unexpected copy fails the
// comparison.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CardSave, SavesOntoAFatCardThatKeepsNoPermissionBits) {
  if (const std::string why = FuseUnusable(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  // The card is declared after the folder, so it is destroyed first, while the folder still
  // exists.
  FatCard card(dir, false);
  if (!card.Problem().empty()) GTEST_SKIP() << card.Problem();
  const std::string list = card.File("MDB.DAT");

  ASSERT_EQ(RunCli({"new", list}).status, 0);
  const auto original = ReadBytes(list);
  const CliRun add = RunCli({"add", list, "Alpha", "Beta"});
  ASSERT_EQ(add.status, 0) << add.err;
  const CliRun rename = RunCli({"rename", list, "1", "Gamma"});
  ASSERT_EQ(rename.status, 0) << rename.err;
  EXPECT_EQ(RunCli({"list", list}).out, "0\tAlpha\n1\tGamma\n");
  // Two saves have followed, add and rename, and the copy still holds the empty list from before
  // the first.
  EXPECT_EQ(ReadBytes(card.File("MDB.DAT.orig")), original);
  EXPECT_EQ(Names(card.File("")), (std::vector<std::string>{"MDB.DAT", "MDB.DAT.orig"}));
}

TEST(CardSave, AReadOnlyCardRefusesTheSaveAndTheCopyAndChangesNothing) {
  if (const std::string why = FuseUnusable(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  {
    // The writable card lives only in this block: it has to be gone before the same folder is used
    // for the read-only one.
    FatCard card(dir, false);
    if (!card.Problem().empty()) GTEST_SKIP() << card.Problem();
    ASSERT_EQ(RunCli({"new", card.File("MDB.DAT")}).status, 0);
  }
  FatCard card(dir, true);
  if (!card.Problem().empty()) GTEST_SKIP() << card.Problem();
  const auto before = ReadBytes(card.File("MDB.DAT"));
  const CliRun run = RunCli({"add", card.File("MDB.DAT"), "Alpha"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Read-only file system"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(card.File("MDB.DAT")), before);
  EXPECT_EQ(Names(card.File("")), (std::vector<std::string>{"MDB.DAT"}));
}

// Root may write any file, so these run the program as the user nobody.
TEST(CardSave, FilesTheUserMayNotWriteAreRefusedWithTheSystemReason) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  if (!HaveProgram("setpriv")) GTEST_SKIP() << "setpriv is not installed";
  // Clearing the groups matters too, since root's supplementary groups could otherwise still grant
  // access.
  const std::vector<std::string> asNobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                             "--clear-groups"};
  struct Case {
    const char* label;
    fs::perms folder;
    fs::perms file;
    bool nobodyOwnsFile;
  };
  // In the first two cases the folder has mode 0777, where a rename could replace the file
  // whatever its own mode, so the program must respect the file's permissions itself.
  const Case cases[] = {
      {"own read-only file in a writable folder", fs::perms::all, fs::perms(0444), true},
      {"another user's file in a shared folder", fs::perms::all, fs::perms(0644), false},
      {"own file in a read-only folder (the copy fails)", fs::perms(0555), fs::perms(0644), true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string list = dir.File("MDB.DAT");
    // Without --no-backup the second command would leave MDB.DAT.orig, and the folder listing
    // below would no longer match.
    ASSERT_EQ(RunCli({"new", list, "--no-backup"}).status, 0);
    ASSERT_EQ(RunCli({"add", list, "Alpha", "--no-backup"}).status, 0);
    if (c.nobodyOwnsFile) {
      ASSERT_EQ(chown(list.c_str(), 65534, 65534), 0);
    }
    fs::permissions(list, c.file);
    fs::permissions(dir.Path(), c.folder);
    const auto before = ReadBytes(list);

    const CliRun run = RunCli({"add", list, "Beta"}, asNobody);
    EXPECT_EQ(run.status, 1) << c.label;
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << c.label << ": " << run.err;
    EXPECT_EQ(ReadBytes(list), before) << c.label;
    EXPECT_EQ(Names(dir.Path().string()), (std::vector<std::string>{"MDB.DAT"})) << c.label;
    struct stat info {};
    ASSERT_EQ(stat(list.c_str(), &info), 0);
    // A file replaced by the program would belong to nobody, so in the second case the owner must
    // still be 0.
    EXPECT_EQ(info.st_uid, c.nobodyOwnsFile ? 65534u : 0u) << c.label;
  }
}

}  // namespace
}  // namespace tessellon
