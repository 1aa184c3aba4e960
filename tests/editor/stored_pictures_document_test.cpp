// SPDX-License-Identifier: GPL-3.0-or-later
// A document reads its pictures from the opened file when it needs them, and
// says so when another program has changed one there in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "editor/document_fixture.h"

namespace tessellon::testing {
namespace {

using editor::Outcome;
using editor::Status;

// Writes game `from`'s stored picture block over game `to`'s, in place, and
// gives the file back its old modification time, as a careless tool might.
void CopyBlockInPlace(const std::string& path, std::size_t count, std::size_t from,
                      std::size_t to) {
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  const auto offset = [count](std::size_t game) {
    return static_cast<off_t>(MdbFileSize(count) - kPictureBlockSize * (count - game));
  };
  std::vector<std::uint8_t> block(kPictureBlockSize);
  const int fd = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pread(fd, block.data(), block.size(), offset(from)), ssize_t(block.size()));
  ASSERT_EQ(::pwrite(fd, block.data(), block.size(), offset(to)), ssize_t(block.size()));
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::futimens(fd, times), 0);
  ::close(fd);
}

TEST_F(DocumentTest, APictureChangedInPlaceIsReportedWhenShownAndStopsTheSave) {
  const std::string path = WriteFile({"Alpha", "Beta", "Gamma"});
  ASSERT_TRUE(doc.Open(path).Ok());
  const Bitmap alpha = doc.TakePicture(0);
  CopyBlockInPlace(path, 3, 0, 2);
  const auto changed = ReadBytes(path);

  Bitmap shown;
  EXPECT_TRUE(doc.ReadPicture(1, shown).Ok());
  const Outcome read = doc.ReadPicture(2, shown);
  EXPECT_EQ(read.status, Status::ChangedOnDisk);
  EXPECT_NE(read.reason.find(path), std::string::npos) << read.reason;

  // The file's identity looks the same; the picture's own check stops the save.
  doc.Rename("Beta 2");
  const Outcome refused = doc.Save();
  EXPECT_EQ(refused.status, Status::ChangedOnDisk);
  EXPECT_EQ(ReadBytes(path), changed);
  EXPECT_TRUE(doc.Modified());

  // Asked and confirmed: the picture is taken as the file holds it now.
  ASSERT_TRUE(doc.Save(true).Ok());
  editor::EditorDocument reopened;
  ASSERT_TRUE(reopened.Open(path).Ok());
  EXPECT_EQ(reopened.TakePicture(2), alpha);
  EXPECT_EQ(EntryNameBytes(reopened.Library().Games[2].Entry()), "Gamma");
}

TEST_F(DocumentTest, APictureReplacedByTheUserNeedsNothingFromTheFile) {
  const std::string path = WriteFile({"Alpha", "Beta"});
  ASSERT_TRUE(doc.Open(path).Ok());
  CopyBlockInPlace(path, 2, 0, 1);
  doc.Select(1);
  const Bitmap red(kPictureWidth, kPictureHeight, MakeColor(250, 0, 0));
  ASSERT_TRUE(doc.Apply("Beta", red).Ok());
  EXPECT_TRUE(doc.Save().Ok());
  editor::EditorDocument reopened;
  ASSERT_TRUE(reopened.Open(path).Ok());
  EXPECT_EQ(reopened.TakePicture(1), red);
}

}  // namespace
}  // namespace tessellon::testing
