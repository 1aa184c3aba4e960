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

#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

namespace fs = std::filesystem;
using testing::CliRun;
using testing::ReadBytes;
using testing::RunCli;
using testing::ShellQuote;
using testing::TempDir;

// The command is shell text, so callers must pass paths through ShellQuote. A shell that cannot be
// started and a command that ends with any status other than 0 both give false.
bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The sbin folders are added because mkfs.vfat is often installed there, outside the PATH of an
// ordinary user.
bool HaveProgram(const std::string& name) {
  return Run("PATH=$PATH:/usr/sbin:/sbin command -v " + ShellQuote(name));
}

// Each line of /proc/mounts starts with the device and the mount point. getline takes the rest, so
// the next round starts at a device again. The names must match as text, and if the file cannot be
// opened the answer is false.
bool IsMounted(const std::string& folder) {
  std::ifstream mounts("/proc/mounts");
  std::string device, point, rest;
  while (mounts >> device >> point && std::getline(mounts, rest)) {
    if (point == folder) return true;
  }
  return false;
}

// A FAT image mounted through FUSE for the life of the object. The FUSE
// server runs in the foreground as our child, so that after the unmount we
// can wait until it has written everything back to the image.
class FatCard {
 public:
  // Problems are recorded in Problem() and not thrown, so a test can skip itself. The TempDir must
  // be declared before the card: locals are destroyed in reverse order, so the unmount comes
  // before the folder goes.
  FatCard(const TempDir& dir, bool readOnly) : mount_(dir.File("card")) {
    const std::string image = dir.File("card.img");
    fs::create_directory(mount_);
    // An image that is already there is kept, which lets a second FatCard on the same folder mount
    // what the first one wrote.
    if (!fs::exists(image) && (!Run("truncate -s 8M " + ShellQuote(image)) ||
                               !Run("PATH=$PATH:/usr/sbin:/sbin mkfs.vfat " + ShellQuote(image)))) {
      problem_ = "mkfs.vfat failed";
      // Leaves server_ at -1, so the destructor has nothing to unmount or wait for.
      return;
    }
    server_ = fork();
    if (server_ == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execlp("fusefat", "fusefat", "-f", "-o", readOnly ? "ro" : "rw+", image.c_str(),
             mount_.c_str(), static_cast<char*>(nullptr));
      // Reached only when execlp fails. _exit ends the child without running the exit handlers or
      // flushing the stream buffers it inherited from the test process.
      _exit(127);
    }
    // The mount appears some time after the fork, so this polls every 50 ms, 100 times at most,
    // which makes about 5 seconds.
    for (int i = 0; i < 100 && !IsMounted(mount_); ++i) usleep(50000);
    if (!IsMounted(mount_)) problem_ = "fusefat cannot mount the image here";
  }
  ~FatCard() {
    if (server_ <= 0) return;
    // The unmount has to come before waitpid, since a server in the foreground runs for as long as
    // its file system is mounted.
    if (IsMounted(mount_)) Run("fusermount -u " + ShellQuote(mount_));
    int status = 0;
    waitpid(server_, &status, 0);
  }
  FatCard(const FatCard&) = delete;
  FatCard& operator=(const FatCard&) = delete;

  const std::string& Problem() const { return problem_; }
  std::string File(const std::string& name) const { return mount_ + "/" + name; }

 private:
  std::string mount_;
  std::string problem_;
  pid_t server_ = -1;
};

// Why a FUSE file system cannot be mounted here, or "" when it can.
std::string FuseUnusable() {
  // Opening the device tests the permission to use it as well as its presence.
  const int fd = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) return std::string("/dev/fuse is not usable: ") + std::strerror(errno);
  close(fd);
  for (const char* program : {"fusefat", "mkfs.vfat", "fusermount"}) {
    if (!HaveProgram(program))
      return std::string(program) + " is not installed (scripts/install-deps.sh)";
  }
  return {};
}

// Sorted because directory_iterator gives no fixed order. Hidden files are listed too, so a
// temporary file left behind by a save would show up.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CardSave, SavesOntoAFatCardThatKeepsNoPermissionBits) {
  if (const std::string why = FuseUnusable(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  FatCard card(dir, false);
  if (!card.Problem().empty()) GTEST_SKIP() << card.Problem();
  const std::string list = card.File("MDB.DAT");

  ASSERT_EQ(RunCli({"new", list}).status, 0);
  // The add below is the first save over an existing list, so these bytes are what MDB.DAT.orig
  // must hold. The rename is a second save and must not replace that copy.
  const auto original = ReadBytes(list);
  const CliRun add = RunCli({"add", list, "Alpha", "Beta"});
  ASSERT_EQ(add.status, 0) << add.err;
  const CliRun rename = RunCli({"rename", list, "1", "Gamma"});
  ASSERT_EQ(rename.status, 0) << rename.err;
  EXPECT_EQ(RunCli({"list", list}).out, "0\tAlpha\n1\tGamma\n");
  EXPECT_EQ(ReadBytes(card.File("MDB.DAT.orig")), original);
  EXPECT_EQ(Names(card.File("")), (std::vector<std::string>{"MDB.DAT", "MDB.DAT.orig"}));
}

TEST(CardSave, AReadOnlyCardRefusesTheSaveAndTheCopyAndChangesNothing) {
  if (const std::string why = FuseUnusable(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  {
    // The inner block ends the writable mount, with its wait for the server, before the same image
    // is mounted again as read-only.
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
  // Neither a kept original nor a temporary file may appear.
  EXPECT_EQ(Names(card.File("")), (std::vector<std::string>{"MDB.DAT"}));
}

// Root may write any file, so these run the program as the user nobody.
TEST(CardSave, FilesTheUserMayNotWriteAreRefusedWithTheSystemReason) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  if (!HaveProgram("setpriv")) GTEST_SKIP() << "setpriv is not installed";
  // Changing the user and group ids is not enough: root's supplementary groups could still grant
  // access, so they are cleared as well.
  const std::vector<std::string> asNobody = {"setpriv", "--reuid=65534", "--regid=65534",
                                             "--clear-groups"};
  struct Case {
    const char* label;
    fs::perms folder;
    fs::perms file;
    bool nobodyOwnsFile;
  };
  // The second case is the subtle one. A folder with mode 0777 lets anyone replace a file in it by
  // renaming another over it, so the refusal must come from the permissions of the file itself.
  const Case cases[] = {
      {"own read-only file in a writable folder", fs::perms::all, fs::perms(0444), true},
      {"another user's file in a shared folder", fs::perms::all, fs::perms(0644), false},
      {"own file in a read-only folder (the copy fails)", fs::perms(0555), fs::perms(0644), true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string list = dir.File("MDB.DAT");
    // Without --no-backup the add would leave MDB.DAT.orig in the folder, and the check for a
    // single name below would fail.
    ASSERT_EQ(RunCli({"new", list, "--no-backup"}).status, 0);
    ASSERT_EQ(RunCli({"add", list, "Alpha", "--no-backup"}).status, 0);
    if (c.nobodyOwnsFile) {
      ASSERT_EQ(chown(list.c_str(), 65534, 65534), 0);
    }
    fs::permissions(list, c.file);
    // Both modes used here, 0777 and 0555, include the search bit for others, so the user nobody
    // can still reach the list inside.
    fs::permissions(dir.Path(), c.folder);
    const auto before = ReadBytes(list);

    const CliRun run = RunCli({"add", list, "Beta"}, asNobody);
    EXPECT_EQ(run.status, 1) << c.label;
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << c.label << ": " << run.err;
    EXPECT_EQ(ReadBytes(list), before) << c.label;
    EXPECT_EQ(Names(dir.Path().string()), (std::vector<std::string>{"MDB.DAT"})) << c.label;
    // A list replaced by a new file would belong to the user who wrote it, so the owner shows that
    // the old file is still in place.
    struct stat info {};
    ASSERT_EQ(stat(list.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.nobodyOwnsFile ? 65534u : 0u) << c.label;
  }
}

}  // namespace
}  // namespace tessellon
