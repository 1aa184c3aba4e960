// SPDX-License-Identifier: GPL-3.0-or-later
// What a document shows and saves when another program writes into its
// file: a list that holds its pictures keeps them; a larger one reads them
// from the file when it needs them and says which changed there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "editor/document_fixture.h"
#include "support/block_in_place.h"
#ifndef __EMSCRIPTEN__
#include "support/fat_card.h"
#endif

namespace tessellon::testing {
namespace {

using editor::Outcome;
using editor::Status;

// A list too large to hold its pictures, in the terms of these tests.
const MdbReadOptions kInFile{0};

// Writes `bytes` over the file from `offset` on, leaving its size.
void WriteInPlace(const std::string& path, std::uint64_t offset,
                  const std::vector<std::uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
            static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Another program writes the same list in reverse order over the file, in place.
void ReverseInPlace(const std::string& path) {
  GameLibrary list;
  ASSERT_TRUE(ReadMdbFile(path, list).Ok());
  std::reverse(list.Games.begin(), list.Games.end());
  WriteInPlace(path, 0, SerializeMdb(list));
}

std::vector<Bitmap> Pictures(const editor::EditorDocument& document) {
  std::vector<Bitmap> pictures;
  for (std::uint32_t row = 0; row < document.Count(); ++row) {
    pictures.push_back(document.TakePicture(static_cast<int>(row)));
  }
  return pictures;
}

TEST_F(DocumentTest, ReplacingAFileChangedInPlaceStoresWhatTheQuestionSays) {
  for (const bool held : {true, false}) {
    TempDir folder;
    const std::string path = folder.File("MDB.DAT");
    std::filesystem::copy_file(WriteFile({"Red", "Green", "Blue"}), path);
    editor::EditorDocument document;
    if (!held) document.SetReadOptions(kInFile);
    ASSERT_TRUE(document.Open(path).Ok());
    const std::vector<Bitmap> opened = Pictures(document);
    ASSERT_TRUE(document.Rename("Rouge").Ok());
    ReverseInPlace(path);
    const auto reversed = ReadBytes(path);

    EXPECT_EQ(document.Save().status, Status::ChangedOnDisk) << held;
    EXPECT_EQ(ReadBytes(path), reversed);
    EXPECT_TRUE(document.Modified());
    const std::vector<ChangedPicture> changed = document.ChangedPictures();
    ASSERT_TRUE(document.Save(true).Ok());

    editor::EditorDocument reopened;
    ASSERT_TRUE(reopened.Open(path).Ok());
    EXPECT_EQ(reopened.Name(0), "Rouge");
    EXPECT_EQ(reopened.Name(2), "Blue");
    const std::vector<Bitmap> saved = Pictures(reopened);
    if (held) {
      // What the window showed is what is stored, every picture.
      EXPECT_TRUE(changed.empty());
      EXPECT_EQ(saved, opened);
    } else {
      // Read from the file only now: the question named both and said the
      // file's pictures would be taken.
      ASSERT_EQ(changed.size(), 2u);
      EXPECT_EQ(changed[0].game, 0u);
      EXPECT_EQ(changed[1].game, 2u);
      EXPECT_TRUE(changed[0].takenAsNow && changed[1].takenAsNow);
      EXPECT_EQ(saved, (std::vector<Bitmap>{opened[2], opened[1], opened[0]}));
    }
  }
}

TEST_F(DocumentTest, AFileCutShortOrZeroedInPlaceStillTakesTheListShownUnderAnyName) {
  const std::vector<std::uint8_t> zeros(kPictureBlockSize, 0);
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> damages = {
      {"cut short", [](const std::string& path) { std::filesystem::resize_file(path, 5000); }},
      {"a block zeroed",
       [&zeros](const std::string& path) {
         WriteInPlace(path, MdbFileSize(3) - 2 * kPictureBlockSize, zeros);
       }},
  };
  for (const auto& [name, damage] : damages) {
    TempDir folder;
    const std::string path = folder.File("MDB.DAT");
    std::filesystem::copy_file(WriteFile({"Alpha", "Beta", "Gamma"}), path);
    editor::EditorDocument document;
    ASSERT_TRUE(document.Open(path).Ok());
    const std::vector<Bitmap> opened = Pictures(document);
    ASSERT_TRUE(document.Rename("Alpha 2").Ok());
    damage(path);
    const auto damaged = ReadBytes(path);

    EXPECT_EQ(document.Save().status, Status::ChangedOnDisk) << name;
    EXPECT_EQ(ReadBytes(path), damaged) << name;
    const std::string elsewhere = folder.File("saved.dat");
    ASSERT_TRUE(document.SaveAs(elsewhere).Ok()) << name;
    EXPECT_FALSE(document.Modified());
    editor::EditorDocument reopened;
    ASSERT_TRUE(reopened.Open(elsewhere).Ok()) << name;
    EXPECT_EQ(reopened.Name(0), "Alpha 2");
    EXPECT_EQ(Pictures(reopened), opened) << name;
  }
}

#ifndef __EMSCRIPTEN__
// On a FAT card through FUSE a write in place moves neither time: the bytes
// themselves show the change, both to a list held in memory and to one whose
// pictures stay on the card.
TEST_F(DocumentTest, AChangeInPlaceOnACardWhoseTimesStandStillIsNoticed) {
  if (const std::string why = FuseUnusable(); !why.empty()) GTEST_SKIP() << why;
  FatCard card(dir, false);
  if (!card.Problem().empty()) GTEST_SKIP() << card.Problem();
  const auto source = ReadBytes(WriteFile({"Alpha", "Beta", "Gamma"}, "source.dat"));

  for (const bool held : {true, false}) {
    const std::string path = card.File(held ? "HELD.DAT" : "INFILE.DAT");
    WriteBytes(path, source);
    editor::EditorDocument document;
    if (!held) document.SetReadOptions(kInFile);
    ASSERT_TRUE(document.Open(path).Ok()) << held;
    ASSERT_TRUE(document.Rename("Alpha 2").Ok());
    const std::optional<FileIdentity> before = IdentifyFile(path);
    CopyBlockInPlace(path, 3, 0, 2);
    ASSERT_EQ(IdentifyFile(path), before) << "this card's times moved: the case is not shown";
    EXPECT_EQ(document.Save().status, Status::ChangedOnDisk) << held;
    // The copy of a block still on the card is checked, never taken unread.
    const std::string copy = path + ".copy";
    EXPECT_EQ(document.SaveAs(copy).status, held ? Status::Done : Status::ChangedOnDisk) << held;
    EXPECT_EQ(std::filesystem::exists(copy), held);
  }
  // The window's own save, read back, is not taken for another program's.
  const std::string path = card.File("MDB.DAT");
  WriteBytes(path, source);
  editor::EditorDocument document;
  ASSERT_TRUE(document.Open(path).Ok());
  ASSERT_TRUE(document.Rename("Alpha 3").Ok());
  ASSERT_TRUE(document.Save().Ok());
  ASSERT_TRUE(document.Rename("Alpha 4").Ok());
  EXPECT_TRUE(document.Save().Ok());
}
#endif

TEST_F(DocumentTest, APictureChangedInPlaceIsReportedWhenShownAndStopsTheSave) {
  const std::string path = WriteFile({"Alpha", "Beta", "Gamma"});
  doc.SetReadOptions(kInFile);
  ASSERT_TRUE(doc.Open(path).Ok());
  const Bitmap alpha = doc.TakePicture(0);
  CopyBlockInPlace(path, 3, 0, 2);
  const auto changed = ReadBytes(path);

  Bitmap shown;
  EXPECT_TRUE(doc.ReadPicture(1, shown).Ok());
  const Outcome read = doc.ReadPicture(2, shown);
  EXPECT_EQ(read.status, Status::ChangedOnDisk);
  EXPECT_NE(read.reason.find(path), std::string::npos) << read.reason;

  // The modification time looks the same; the file's change time and the
  // picture's own check both stop the save.
  doc.Rename("Beta 2");
  const Outcome refused = doc.Save();
  EXPECT_EQ(refused.status, Status::ChangedOnDisk);
  EXPECT_EQ(doc.SaveAs(dir.File("elsewhere.dat")).status, Status::ChangedOnDisk);
  EXPECT_EQ(ReadBytes(path), changed);
  EXPECT_TRUE(doc.Modified());

  // Asked and confirmed: the picture is taken as the file holds it now.
  ASSERT_TRUE(doc.Save(true).Ok());
  editor::EditorDocument reopened;
  ASSERT_TRUE(reopened.Open(path).Ok());
  EXPECT_EQ(reopened.TakePicture(2), alpha);
  EXPECT_EQ(EntryNameBytes(reopened.Library().Games[2].Entry()), "Gamma");
}

// A save replaces the file the pictures lay in: what is shown then comes
// from the saved file, and what the history keeps was taken in before, so
// an Undo after the save brings back the deleted game with its picture.
TEST_F(DocumentTest, TheHistoryKeepsThePicturesOfAFileItsSaveReplaced) {
  const std::string path = WriteFile({"Alpha", "Beta", "Gamma"});
  doc.SetReadOptions(kInFile);
  ASSERT_TRUE(doc.Open(path).Ok());
  const std::vector<Bitmap> before = Pictures(doc);
  doc.Select(1);
  ASSERT_TRUE(doc.Delete().Ok());
  ASSERT_TRUE(doc.Save().Ok());
  EXPECT_EQ(Pictures(doc), (std::vector<Bitmap>{before[0], before[2]}));
  ASSERT_TRUE(doc.Undo().Ok());
  EXPECT_EQ(Pictures(doc), before);
  ASSERT_TRUE(doc.Save().Ok());
  editor::EditorDocument reopened;
  ASSERT_TRUE(reopened.Open(path).Ok());
  EXPECT_EQ(Pictures(reopened), before);
}

TEST_F(DocumentTest, APictureReplacedByTheUserNeedsNothingFromTheFile) {
  const std::string path = WriteFile({"Alpha", "Beta"});
  doc.SetReadOptions(kInFile);
  ASSERT_TRUE(doc.Open(path).Ok());
  CopyBlockInPlace(path, 2, 0, 1);
  doc.Select(1);
  const Bitmap red(kPictureWidth, kPictureHeight, MakeColor(250, 0, 0));
  ASSERT_TRUE(doc.Apply("Beta", red).Ok());
  EXPECT_TRUE(doc.ChangedPictures().empty());
  EXPECT_TRUE(doc.SaveAs(path).Ok());
  editor::EditorDocument reopened;
  ASSERT_TRUE(reopened.Open(path).Ok());
  EXPECT_EQ(reopened.TakePicture(1), red);
}

}  // namespace
}  // namespace tessellon::testing
