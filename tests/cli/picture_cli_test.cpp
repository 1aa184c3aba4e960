// SPDX-License-Identifier: GPL-3.0-or-later
// tessellon-cli set-picture, get-picture and add --picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "container/mdb_file.h"
#include "container/names.h"
#include "editor/editor_document.h"
#include "picture/codec.h"
#include "picture_io/file_picture_reader.h"
#include "picture_io/picture_file.h"
#include "support/run_cli.h"

namespace tessellon {
namespace {

using testing::ReadBytes;
using testing::RunCli;
using testing::TempDir;

// Runs the command-line program on a two-game list in a temporary folder and checks its exit
// status, its messages and what it stored. Photo makes a repeatable noisy bitmap, WritePicture
// puts it in a file, and RunCli is given that file. PictureOf then decodes one game of the
// resulting list, to be compared with the same photo put through Reduced. Status 1 stands for a
// well-formed command that is refused or fails, status 2 for a command line that is wrong in
// itself. Refusal tests also compare the list byte for byte with a copy taken before.
Bitmap Photo(int width, int height, std::uint32_t seed = 1) {
  std::mt19937 random(seed);
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int noise = static_cast<int>(random() % 16);
      bitmap.SetPixel(
          x, y,
          MakeColor(static_cast<std::uint8_t>(x * 2 + noise), static_cast<std::uint8_t>(y * 2),
                    static_cast<std::uint8_t>((x + y + noise) % 256)));
    }
  }
  return bitmap;
}

// The format comes from the extension, so the path must end in one that PictureFormatFromPath
// knows. A failed ASSERT leaves only this helper; the calling test goes on without the file.
void WritePicture(const Bitmap& bitmap, const std::string& path) {
  ASSERT_TRUE(SavePictureFile(bitmap, path, *PictureFormatFromPath(path)).Ok()) << path;
}

GameLibrary Read(const std::string& path) {
  GameLibrary library;
  EXPECT_EQ(ReadMdbFile(path, library).result, MdbReadOk);
  return library;
}

// An index past the end gives a default-constructed bitmap and no access out of range, so the
// caller's comparison reports the missing game.
Bitmap PictureOf(const std::string& file, std::uint32_t index) {
  const GameLibrary library = Read(file);
  Bitmap picture;
  if (index < library.Count()) DecodePicture(library.Games[index].Picture(), picture);
  return picture;
}

// Works on a copy, because ReducePalette changes its bitmap in place.
Bitmap Reduced(Bitmap bitmap) {
  ReducePalette(bitmap);
  return bitmap;
}

std::size_t Lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class PictureCli : public ::testing::Test {
 protected:
  // Leaves "one" at index 0 and "two" at index 1. A failed ASSERT here keeps the test body from
  // running.
  void SetUp() override {
    file = dir.File("MDB.DAT");
    ASSERT_EQ(RunCli({"new", file}).status, 0);
    ASSERT_EQ(RunCli({"add", file, "one", "two"}).status, 0);
  }
  TempDir dir;
  std::string file;
};

// A picture's block without its checksum word, which the writer recomputes.
std::vector<std::uint8_t> StoredBlock(const Game& game) {
  // A block of 16384 bytes leaves 16380 to compare. The document is not saved before the
  // comparison, so its first four bytes need not match the file's.
  const auto block = game.Picture();
  return {block.begin() + 4, block.end()};
}

// The CLI stores a picture exactly as the window's Load picture then Apply
// does, palette order included, for both colour reductions.
TEST_F(PictureCli, StoresWhatLoadAndApplyStoreByteForByte) {
  WritePicture(Photo(120, 112, 7), dir.File("photo.png"));
  for (const ColourReduction reduction : {ColourReduction::Classic, ColourReduction::Best}) {
    const bool best = reduction == ColourReduction::Best;
    SCOPED_TRACE(best ? "best" : "classic");
    const std::string colours = best ? "best" : "classic";
    const std::string set = dir.File("set.dat");
    const std::string added = dir.File("added.dat");
    // With -o the input list stays unchanged, so both passes, both commands and the document below
    // start from the same two games.
    ASSERT_EQ(
        RunCli({"set-picture", file, "1", dir.File("photo.png"), "--colours", colours, "-o", set})
            .status,
        0);
    ASSERT_EQ(RunCli({"add", file, "three", "--picture", dir.File("photo.png"), "--colours",
                      colours, "-o", added})
                  .status,
              0);

    editor::EditorDocument document;
    document.UsePictureReader(std::make_shared<FilePictureReader>());
    // Only the reduction is changed. The other choices keep the document's defaults, which must
    // agree with what the program does without further options.
    PictureChoices choices = document.Choices();
    choices.reduction = reduction;
    document.SetChoices(choices);
    ASSERT_TRUE(document.Open(file).Ok());
    document.Select(1);
    ASSERT_TRUE(document.LoadPendingPicture(dir.File("photo.png")).outcome.Ok());
    ASSERT_TRUE(document.ApplyPending().Ok());
    EXPECT_EQ(StoredBlock(Read(set).Games[1]), StoredBlock(document.Library().Games[1]));

    // No Select follows, so Add itself has to leave the new game selected for the picture to land
    // at index 2. Game 1 already has a picture in this document but not in added.dat, which is why
    // only game 2 is compared.
    ASSERT_TRUE(document.Add("three").Ok());
    ASSERT_TRUE(document.LoadPendingPicture(dir.File("photo.png")).outcome.Ok());
    ASSERT_TRUE(document.ApplyPending().Ok());
    EXPECT_EQ(StoredBlock(Read(added).Games[2]), StoredBlock(document.Library().Games[2]));
  }
}

// Without -o the list is rewritten in place. PNG keeps pixels exactly, so the expected picture can
// be worked out from the bitmap in memory. Without --colours the program must reduce as
// ReducePalette does by default.
TEST_F(PictureCli, SetPictureStoresTheReducedPicture) {
  const Bitmap photo = Photo(120, 112);
  WritePicture(photo, dir.File("photo.png"));
  const auto run = RunCli({"set-picture", file, "1", dir.File("photo.png")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "") << "exactly 120 x 112: no warning";
  EXPECT_EQ(PictureOf(file, 1), Reduced(photo));
  EXPECT_EQ(PictureOf(file, 0), Bitmap(120, 112, 0)) << "the other game keeps its black picture";
  EXPECT_EQ(RunCli({"list", file}).out, "0\tone\n1\ttwo\n");
}

TEST_F(PictureCli, LargerPictureIsCutWithAWarning) {
  const Bitmap photo = Photo(121, 112, 2);
  WritePicture(photo, dir.File("wide.bmp"));
  const auto run = RunCli({"set-picture", file, "0", dir.File("wide.bmp")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("121 x 112"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("warning"), std::string::npos) << run.err;
  // The cut comes before the reduction, so colours found only in the dropped column take no part
  // in choosing the palette.
  Bitmap cut = photo;
  cut.Resize(120, 112);
  EXPECT_EQ(PictureOf(file, 0), Reduced(cut));
}

// Each side is checked by itself: 119 x 200 has 23800 pixels, more than the 13440 of 120 x 112,
// and is still refused for its width.
TEST_F(PictureCli, SmallPicturesAreRefused) {
  const auto before = ReadBytes(file);
  WritePicture(Photo(119, 200), dir.File("narrow.png"));
  WritePicture(Photo(1, 1), dir.File("dot.gif"));
  for (const char* name : {"narrow.png", "dot.gif"}) {
    const auto run = RunCli({"set-picture", file, "0", dir.File(name)});
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
    EXPECT_NE(run.err.find("at least 120 x 112"), std::string::npos) << run.err;
    // 119 x 200 is too narrow but also taller than 112, so the refusal has to come before any
    // warning about cutting.
    EXPECT_EQ(run.err.find("warning"), std::string::npos)
        << "refused only, no warning: " << run.err;
  }
  EXPECT_NE(RunCli({"set-picture", file, "0", dir.File("narrow.png")}).err.find("119 x 200"),
            std::string::npos);
  EXPECT_EQ(RunCli({"add", file, "x", "--picture", dir.File("dot.gif")}).status, 1);
  EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(PictureCli, BadPictureFilesAreOneLineErrors) {
  const auto before = ReadBytes(file);
  testing::WriteBytes(dir.File("x.png"), {'n', 'o', 't', '\n'});
  testing::WriteBytes(dir.File("x.tiff"), {'n', 'o', 't', '\n'});
  for (const char* name : {"x.png", "x.tiff", "missing.jpg"}) {
    const auto run = RunCli({"set-picture", file, "0", dir.File(name)});
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
  }
  WritePicture(Photo(160, 120), dir.File("photo.jpg"));
  auto jpeg = ReadBytes(dir.File("photo.jpg"));
  // Half a JPEG still begins like a whole one, so the loss shows only while decoding. At 160 x 120
  // the picture is large enough, which rules out a refusal for its size.
  jpeg.resize(jpeg.size() / 2);
  testing::WriteBytes(dir.File("cut.jpg"), jpeg);
  EXPECT_EQ(RunCli({"set-picture", file, "0", dir.File("cut.jpg")}).status, 1);
  // Indexes start at 0, so 2 is one past the end: a valid number without a game, hence status 1.
  // The missing argument and the index "x" below give status 2.
  EXPECT_EQ(RunCli({"set-picture", file, "2", dir.File("photo.jpg")}).status, 1) << "no game 2";
  EXPECT_EQ(RunCli({"set-picture", file, "0"}).status, 2);
  EXPECT_EQ(RunCli({"set-picture", file, "x", dir.File("photo.jpg")}).status, 2);
  EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(PictureCli, UpperCaseJpgAndOutputOption) {
  WritePicture(Photo(200, 150), dir.File("photo.JPG"));
  const std::string out = dir.File("out.dat");
  const auto before = ReadBytes(file);
  const auto run = RunCli({"set-picture", file, "0", dir.File("photo.JPG"), "-o", out});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBytes(file), before);
  // JPEG does not keep pixels exactly, so no comparison with the photo is possible; the width and
  // a picture that is not plain black must do.
  const Bitmap stored = PictureOf(out, 0);
  EXPECT_EQ(stored.Width(), 120);
  EXPECT_NE(stored, Bitmap(120, 112, 0));
}

TEST_F(PictureCli, GetPictureWritesEachFormat) {
  const Bitmap photo = Photo(130, 120, 3);
  WritePicture(photo, dir.File("photo.png"));
  ASSERT_EQ(RunCli({"set-picture", file, "0", dir.File("photo.png")}).status, 0);
  // The stored picture is the reference, not the photo, because storing cut 130 x 120 to 120 x 112
  // and reduced the colours.
  const Bitmap stored = PictureOf(file, 0);
  // GIF holds at most 256 colours in a palette, so it can give back the same pixels because the
  // stored picture is already reduced.
  for (const char* name : {"a.png", "b.GIF", "c.bmp"}) {
    const auto run = RunCli({"get-picture", file, "0", dir.File(name)});
    ASSERT_EQ(run.status, 0) << run.err;
    const PictureLoadResult read = LoadPictureFile(dir.File(name));
    ASSERT_EQ(read.kind, PictureLoadResult::Ok) << read.reason;
    EXPECT_EQ(read.bitmap, stored) << name;
  }
  for (const char* name : {"d.jpg", "e.jpeg"}) {
    ASSERT_EQ(RunCli({"get-picture", file, "0", dir.File(name)}).status, 0);
    const auto bytes = ReadBytes(dir.File(name));
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);
  }
  // An output extension that is not supported is a usage error; a missing game or folder is a
  // failure of a valid command.
  EXPECT_EQ(RunCli({"get-picture", file, "0", dir.File("f.tif")}).status, 2);
  EXPECT_EQ(RunCli({"get-picture", file, "5", dir.File("g.png")}).status, 1);
  EXPECT_EQ(RunCli({"get-picture", file, "0", dir.File("no/dir/h.png")}).status, 1);
  // A game without a picture is black.
  ASSERT_EQ(RunCli({"get-picture", file, "1", dir.File("black.png")}).status, 0);
  EXPECT_EQ(LoadPictureFile(dir.File("black.png")).bitmap, Bitmap(120, 112, 0));
}

TEST_F(PictureCli, AddWithPicture) {
  const Bitmap photo = Photo(150, 112, 4);
  WritePicture(photo, dir.File("shot.png"));
  const auto run = RunCli({"add", file, "Tank Battle 2.", "--picture", dir.File("shot.png")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("150 x 112"), std::string::npos) << "cut with a warning";
  EXPECT_EQ(RunCli({"list", file}).out, "0\tone\n1\ttwo\n2\tTank Battle 2\n");
  Bitmap cut = photo;
  cut.Resize(120, 112);
  EXPECT_EQ(PictureOf(file, 2), Reduced(cut));
  const GameLibrary library = Read(file);
  EXPECT_EQ(library.Games[2].Entry()[60], 0x68);

  const auto before = ReadBytes(file);
  // One picture goes with one name, so two names are a usage error. A picture file that is missing
  // gives status 1 and must not leave "a" in the list without its picture.
  EXPECT_EQ(RunCli({"add", file, "a", "b", "--picture", dir.File("shot.png")}).status, 2);
  EXPECT_EQ(RunCli({"add", file, "a", "--picture"}).status, 2);
  EXPECT_EQ(RunCli({"add", file, "a", "--picture", dir.File("none.png")}).status, 1);
  EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(PictureCli, HelpListsThePictureCommands) {
  const auto run = RunCli({"--help"});
  EXPECT_NE(run.out.find("set-picture FILE INDEX PICTURE"), std::string::npos);
  EXPECT_NE(run.out.find("get-picture FILE INDEX OUT"), std::string::npos);
  EXPECT_NE(run.out.find("--picture PICTURE"), std::string::npos);
}

}  // namespace
}  // namespace tessellon

namespace tessellon {
namespace {

// An output never replaces an input or a file of another kind: each command
// is refused with the reason and leaves every file as it was; --force
// replaces it all the same, and a file of the output's own kind is replaced.
TEST_F(PictureCli, OutputsDoNotReplaceInputsOrFilesOfAnotherKind) {
  const std::string photo = dir.File("photo.png");
  const std::string notes = dir.File("notes.csv");
  const std::string folder = dir.File("pictures");
  // A list under a picture's name is judged by what it holds.
  const std::string disguised = dir.File("cover.png");
  std::filesystem::copy_file(file, disguised);
  WritePicture(Photo(120, 112, 3), photo);
  testing::WriteBytes(notes, {'a', ',', 'b', '\n'});
  std::filesystem::create_directory(folder);
  WritePicture(Photo(120, 112, 4), folder + "/four.png");
  // Each row holds a command, the path it would have replaced and a part of the message naming
  // what was found there. The rows share their files, which works because a refusal changes
  // nothing.
  const struct {
    std::vector<std::string> args;
    std::string refused;  // the file that must stay as it was
    const char* says;
  } refusals[] = {
      {{"export-csv", file, file}, file, "it is a game list, and a text file would replace it"},
      {{"export-text", file, file}, file, "it is a game list"},
      {{"export-csv", file, photo}, photo, "it is a picture"},
      {{"export-html", file, file}, file, "it is a game list"},
      {{"get-picture", file, "0", disguised}, disguised, "it is a game list, and a picture would"},
      {{"new", photo}, photo, "it is a picture, and a game list would"},
      {{"new", notes}, notes, "it is a text file"},
      {{"add", file, "three", "-o", photo}, photo, "it is a picture"},
      {{"set-picture", file, "0", photo, "-o", photo}, photo, "it is a picture"},
      {{"import-pictures", file, folder, "-o", folder}, folder, "it is a folder"},
  };
  for (const auto& refusal : refusals) {
    // A folder has no bytes to read, so its row gets an empty vector and skips the comparison
    // below; the folder is checked after the loop.
    const std::vector<std::uint8_t> before = std::filesystem::is_directory(refusal.refused)
                                                 ? std::vector<std::uint8_t>()
                                                 : ReadBytes(refusal.refused);
    const std::vector<std::uint8_t> list = ReadBytes(file);
    const testing::CliRun run = RunCli(refusal.args);
    const std::string command = refusal.args[0] + " " + refusal.args.back();
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_NE(run.err.find(refusal.says), std::string::npos) << command << ": " << run.err;
    EXPECT_NE(run.err.find("--force"), std::string::npos) << command;
    if (!before.empty()) {
      EXPECT_EQ(ReadBytes(refusal.refused), before) << command;
    }
    EXPECT_EQ(ReadBytes(file), list) << command;
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder));

  // Outputs of their own kind, and --force.
  EXPECT_EQ(RunCli({"export-csv", file, notes}).status, 0);
  EXPECT_EQ(RunCli({"get-picture", file, "0", photo}).status, 0);
  EXPECT_EQ(RunCli({"new", dir.File("other.dat")}).status, 0);
  // The result is built from the two games in `file` and replaces the empty list in other.dat,
  // hence 3. Adding to the empty list would give 1.
  EXPECT_EQ(RunCli({"add", file, "three", "-o", dir.File("other.dat")}).status, 0);
  EXPECT_EQ(Read(dir.File("other.dat")).Count(), 3u);
  const testing::CliRun forced = RunCli({"export-text", file, photo, "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  // A PNG file starts with the byte 0x89, so an 'o' in front shows that the text took the
  // picture's place.
  EXPECT_EQ(ReadBytes(photo).front(), 'o');  // "one\n..." now
}

}  // namespace
}  // namespace tessellon
