// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/folder_listing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "batch/import_pictures.h"
#include "batch/import_roms.h"
#include "support/temp_dir.h"

namespace tessellon {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// Checks how a folder is read before a batch command works on it: the order and failure result of
// the listing, the extension filters, and the reading of entry names as UTF-16 text. The first two
// tests build a real folder in a TempDir; the others hand names straight to the functions and
// touch no disk.
TEST(FolderListing, ListsEveryEntryButDotsInCaseBlindThenByteOrder) {
  TempDir dir;
  // "B.png" and "b.png" are equal once case is folded, so byte order decides between them: "B"
  // (0x42) goes before "b" (0x62).
  for (const char* name : {"b.png", "B.png", "a.png", "_x", "10", ".hidden", "Zed"}) {
    WriteBytes(dir.File(name), {});
  }
  // Listed as well, though it is a folder named like a picture: ListFolder filters neither by kind
  // nor by extension.
  std::filesystem::create_directory(dir.Path() / "sub.png");

  const FolderListing listing = ListFolder(dir.Path().string());
  ASSERT_TRUE(listing.outcome.Ok());
  // Capitals fold to small letters, so "_" (0x5F) sorts before every letter.
  EXPECT_EQ(listing.names, (std::vector<std::string>{".hidden", "10", "_x", "a.png", "B.png",
                                                     "b.png", "sub.png", "Zed"}));
}

TEST(FolderListing, FailsOnWhatIsNotAReadableFolder) {
  TempDir dir;
  WriteBytes(dir.File("file"), {1});
  // A missing path and a regular file give the same outcome kind, so only the reason text can tell
  // them apart.
  for (const std::string& path : {dir.File("missing"), dir.File("file")}) {
    const FolderListing listing = ListFolder(path);
    EXPECT_EQ(listing.outcome.kind, BatchOutcome::FolderUnreadable) << path;
    EXPECT_FALSE(listing.outcome.reason.empty()) << path;
    EXPECT_TRUE(listing.names.empty()) << path;
  }
}

TEST(FolderListing, FiltersTakeExtensionsByTheCaseRuleTheyAreGiven) {
  // The imports take exact lower-case extensions; the card commands and box
  // art take any case.
  struct Case {
    const char* entry;
    bool picture;
    bool pictureAnyCase;
    bool rom;
    bool romAnyCase;
  };
  // Only the ending counts: ".png" passes with nothing before its dot, while "png" fails for want
  // of one. The import turns ".png" away later, with the reason NoName.
  for (const Case& c : {
           Case{"x.bmp", true, true, false, false},
           Case{"x.gif", true, true, false, false},
           Case{"x.jpg", true, true, false, false},
           Case{"x.jpeg", true, true, false, false},
           Case{".png", true, true, false, false},
           Case{"photo.PNG", false, true, false, false},
           Case{"photo.Jpg", false, true, false, false},
           Case{"png", false, false, false, false},
           Case{"x.png.txt", false, false, false, false},
           Case{"", false, false, false, false},
           Case{".", false, false, false, false},
           Case{"..", false, false, false, false},
           Case{"alpha.bin", false, false, true, true},
           Case{"a.b.gen", false, false, true, true},
           Case{"Beta.BIN", false, false, false, true},
           Case{"GAME.Gen", false, false, false, true},
           Case{"x.bin.bak", false, false, false, false},
           Case{"x.bi", false, false, false, false},
       }) {
    EXPECT_EQ(IsPictureFileName(c.entry, LetterCase::Exact), c.picture) << c.entry;
    EXPECT_EQ(IsPictureFileName(c.entry, LetterCase::Any), c.pictureAnyCase) << c.entry;
    EXPECT_EQ(IsRomFileName(c.entry, LetterCase::Exact), c.rom) << c.entry;
    EXPECT_EQ(IsRomFileName(c.entry, LetterCase::Any), c.romAnyCase) << c.entry;
  }
}

TEST(FolderListing, NamesThatAreNotUtf8AreReadAsWindows1251) {
  EXPECT_EQ(EntryNameText("Caf\xC3\xA9"), u"Caf\u00E9");
  // A lone E9 opens a UTF-8 sequence that never continues, so the name is read in the code page
  // instead.
  EXPECT_EQ(EntryNameText("Caf\xE9"), u"Caf\u0439");  // Windows-1251 0xE9 is "й"
  EXPECT_EQ(EntryNameText("\xC8\xE3\xF0\xE0"), u"\u0418\u0433\u0440\u0430");
}

TEST(FolderListing, CountsNameLengthInUtf16Units) {
  // The name limit counts the units of the text a name is read as.
  EXPECT_EQ(EntryNameText("abc").size(), 3u);
  EXPECT_EQ(EntryNameText("\xD0\x96\xD0\xB6").size(), 2u);  // two Cyrillic letters
  EXPECT_EQ(EntryNameText("\xF0\x9F\x98\x80").size(), 2u);  // one emoji, a surrogate pair
  // E6 cannot continue a sequence begun by C6, so each byte becomes one character.
  EXPECT_EQ(EntryNameText("\xC6\xE6").size(), 2u);          // the same two in Windows-1251
}

}  // namespace
}  // namespace tessellon
