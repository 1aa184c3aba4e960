// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/safe_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "container/mdb_file.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<unsigned char>;

// Saves the text as one piece. The span points into the caller's string, which outlives the call,
// so nothing is copied here.
SafeWriteResult WriteText(const std::string& path, const std::string& text,
                          const SafeWriteOptions& options = {}) {
  return WriteFileAtomically(
      path,
      [&text](const ByteSink& sink) {
        return sink(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
      },
      options);
}

std::string Text(const std::string& path) {
  const Bytes bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Sorted, because a folder is listed in no fixed order. Temporaries show up too, so tests can
// compare the whole folder.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Putting a new file in place of one name would leave the other name on the old content. The save
// is refused instead, and both names must still share one file.
TEST(SafeWrite, DocumentsWithOtherHardLinksAreRefusedAndStayJoined) {
  TempDir dir;
  WriteBytes(dir.File("list.dat"), {'o', 'l', 'd'});
  fs::create_hard_link(dir.File("list.dat"), dir.File("other-name.dat"));
  const SafeWriteResult result = WriteText(dir.File("list.dat"), "new");
  EXPECT_EQ(result.kind, SafeWriteResult::CreateFailure);
  EXPECT_NE(result.reason.find("hard links"), std::string::npos) << result.reason;
  EXPECT_EQ(Text(dir.File("list.dat")), "old");
  EXPECT_EQ(fs::hard_link_count(dir.File("list.dat")), 2u);
}

TEST(SafeWrite, ReadOnlyTargetIsRefusedWithTheSystemReason) {
  // Permission bits don't stop root, so the refusal can't be seen when the tests run as root.
  if (geteuid() == 0)
    GTEST_SKIP() << "root may write any file; the CLI test runs this as another user";
  TempDir dir;
  WriteBytes(dir.File("list.dat"), {'o', 'l', 'd'});
  // Only the file is read-only. Its folder stays writable, so a rename over the file would
  // succeed, and the refusal has to come from the target's own permissions.
  ASSERT_EQ(chmod(dir.File("list.dat").c_str(), 0444), 0);
  const SafeWriteResult result = WriteText(dir.File("list.dat"), "new");
  EXPECT_EQ(result.kind, SafeWriteResult::CreateFailure);
  EXPECT_EQ(result.reason, "Permission denied");
  EXPECT_EQ(Text(dir.File("list.dat")), "old");
}

// A file newly made by root would belong to root. Owner, group and mode must therefore be carried
// over from the file being replaced.
TEST(SafeWrite, AnotherUsersFileKeepsItsOwnerWhereTheSystemPermits) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  TempDir dir;
  const std::string path = dir.File("list.dat");
  WriteBytes(path, {'o', 'l', 'd'});
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(path.c_str(), 0664), 0);
  ASSERT_TRUE(WriteText(path, "new").Ok());
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  // The mask drops the file type bits and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0664u);
  EXPECT_EQ(Text(path), "new");
}

TEST(SafeWrite, LinksAreFollowedForDocumentsAndReplacedInsideOurFolders) {
  TempDir dir;
  WriteBytes(dir.File("outside.txt"), {'k', 'e', 'e', 'p'});
  fs::create_symlink(dir.File("outside.txt"), dir.File("followed"));
  fs::create_symlink(dir.File("outside.txt"), dir.File("replaced"));

  // By default the link is followed: it stays a link, and the file it points to gets the new
  // content.
  ASSERT_TRUE(WriteText(dir.File("followed"), "doc").Ok());
  EXPECT_TRUE(fs::is_symlink(dir.File("followed")));
  EXPECT_EQ(Text(dir.File("outside.txt")), "doc");

  SafeWriteOptions inOurFolder;
  // Now the link itself is replaced by a plain file. The file it pointed to keeps the "doc"
  // written just before.
  inOurFolder.followLinks = false;
  ASSERT_TRUE(WriteText(dir.File("replaced"), "ours", inOurFolder).Ok());
  EXPECT_FALSE(fs::is_symlink(dir.File("replaced")));
  EXPECT_EQ(Text(dir.File("replaced")), "ours");
  EXPECT_EQ(Text(dir.File("outside.txt")), "doc");
}

TEST(SafeWrite, TemporariesLeftByACrashAreRemovedByTheNextSaveOfTheSameFile) {
  TempDir dir;
  const std::string path = dir.File("MDB.DAT");
  WriteBytes(path, {'o', 'l', 'd'});
  const std::string stale = dir.File(TemporaryNamePrefix(path) + "a1b2c3");
  // The prefix is made from the target's name, so this temporary belongs to x.dat and a save of
  // MDB.DAT must leave it alone.
  const std::string otherTarget = dir.File(TemporaryNamePrefix(dir.File("x.dat")) + "a1b2c3");
  WriteBytes(stale, std::vector<unsigned char>(70000, 1));
  WriteBytes(otherTarget, {1});
  ASSERT_TRUE(WriteText(path, "new").Ok());
  EXPECT_EQ(Names(dir.Path()),
            (std::vector<std::string>{fs::path(otherTarget).filename(), "MDB.DAT"}));

  // Clearing the folder takes temporaries of any target, unlike a save, and leaves the document
  // itself.
  RemoveStaleTemporariesIn(dir.Path().string());
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"MDB.DAT"}));
}

TEST(SafeWrite, WhileWritingNoNamedFileExistsWhereUnnamedFilesAreAvailable) {
  TempDir dir;
  // The probe asks the file system itself, since support for unnamed files differs between them.
  // O_TMPFILE takes the folder's path and leaves no name behind.
  const int probe = open(dir.Path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "this file system has no unnamed files: " << std::strerror(errno);
  close(probe);
  std::vector<std::string> during;
  ASSERT_TRUE(WriteFileAtomically(dir.File("a.dat"), [&](const ByteSink& sink) {
                // The folder is listed from inside the writer, while the new file is open but not
                // yet in place. Neither a temporary nor a.dat may show.
                during = Names(dir.Path());
                return sink(std::vector<std::uint8_t>{1, 2, 3});
              }).Ok());
  // The message is built only when the check fails, so front() is never called on an empty list.
  EXPECT_TRUE(during.empty()) << "a crash at this point would leave " << during.front();
  EXPECT_EQ(ReadBytes(dir.File("a.dat")), (Bytes{1, 2, 3}));
}

// Ranges longer than the writer's steps, at offsets inside a page and at its
// start, between pieces from memory: every byte lands once, in order.
TEST(SafeWrite, CopiedRangesOfManyMegabytesArriveWholeAmongWrittenPieces) {
  TempDir dir;
  const std::string sourcePath = dir.File("source.dat");
  Bytes source((21u << 20) + 1000);
  for (std::size_t i = 0; i < source.size(); ++i)
    source[i] = static_cast<unsigned char>(i * 7 + i / 4093);
  WriteBytes(sourcePath, source);
  const int fd = open(sourcePath.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);

  struct Range {
    std::uint64_t offset, length;
  };
  // The last range is empty: copying it must succeed and add nothing, while the piece before it is
  // still written.
  const std::vector<Range> ranges = {{777, (17u << 20) + 5}, {0, 9u << 20}, {4096, 3}, {0, 0}};
  const Bytes piece{0xAB, 0xCD, 0xEF};
  Bytes expected;
  const SafeWriteResult result =
      WriteFileAtomically(dir.File("out.dat"), [&](const ByteSink& sink, const RangeCopy& copy) {
        for (const Range& range : ranges) {
          if (!sink(piece) || !copy(fd, range.offset, range.length)) return false;
          // The expected bytes grow in step with the writes, four pieces and four ranges in turn,
          // so a range that lands out of order also fails the comparison.
          expected.insert(expected.end(), piece.begin(), piece.end());
          expected.insert(expected.end(), source.begin() + static_cast<long>(range.offset),
                          source.begin() + static_cast<long>(range.offset + range.length));
        }
        return true;
      });
  // Closed before the ASSERT, which would leave the test early and keep the descriptor open.
  close(fd);
  ASSERT_TRUE(result.Ok()) << result.reason;
  EXPECT_TRUE(ReadBytes(dir.File("out.dat")) == expected);
}

}  // namespace
}  // namespace tessellon
