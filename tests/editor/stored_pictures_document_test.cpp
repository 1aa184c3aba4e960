// SPDX-License-Identifier: GPL-3.0-or-later
// A document reads its pictures from the opened file when it needs them, and
// says so when another program has changed one there in place.
#include <gtest/gtest.h>

#include "editor/document_fixture.h"
#include "support/block_in_place.h"

namespace tessellon::testing {
namespace {

using editor::Outcome;
using editor::Status;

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
