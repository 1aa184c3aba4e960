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

// Checks how a folder is read and how its entry names are judged before an import. ListFolder
// returns sorted names or an error; the other functions work on a name's text alone, splitting it
// at the last dot, matching its extension and measuring its length. The imports process entries in
// this sorted order, so it also decides the order of added games.
TEST(FolderListing, ListsEveryEntryButDotsInCaseBlindThenByteOrder) {
  TempDir dir;
  for (const char* name : {"b.png", "B.png", "a.png", "_x", "10", ".hidden", "Zed"}) {
    WriteBytes(dir.File(name), {});
  }
  // A folder is listed like a file, even with a picture's extension.
  std::filesystem::create_directory(dir.Path() / "sub.png");

  const FolderListing listing = ListFolder(dir.Path().string());
  ASSERT_TRUE(listing.ok);
  // Capitals fold to small letters, so "_" (0x5F) sorts before every letter.
  EXPECT_EQ(listing.names, (std::vector<std::string>{".hidden", "10", "_x", "a.png", "B.png",
                                                     "b.png", "sub.png", "Zed"}));
}

TEST(FolderListing, FailsOnWhatIsNotAReadableFolder) {
  TempDir dir;
  WriteBytes(dir.File("file"), {1});
  // On failure the names must be empty and the error filled in, for a missing path and for a plain
  // file alike.
  for (const std::string& path : {dir.File("missing"), dir.File("file")}) {
    const FolderListing listing = ListFolder(path);
    EXPECT_FALSE(listing.ok) << path;
    EXPECT_FALSE(listing.error.empty()) << path;
    EXPECT_TRUE(listing.names.empty()) << path;
  }
}

TEST(FolderListing, SplitsNamesAtTheLastDot) {
  struct Case {
    const char* entry;
    const char* extension;
    const char* gameName;
  };
  // The extension includes its dot. A leading dot therefore gives an empty game name, and a
  // trailing dot gives the extension ".".
  for (const Case& c : {Case{"a.b.jpg", ".jpg", "a.b"}, Case{".png", ".png", ""},
                        Case{"noext", "", "noext"}, Case{"trail.", ".", "trail"}}) {
    EXPECT_EQ(EntryExtension(c.entry), c.extension) << c.entry;
    EXPECT_EQ(EntryGameName(c.entry), c.gameName) << c.entry;
  }
}

TEST(FolderListing, FiltersTakeExactLowerCaseExtensionsOnly) {
  struct Case {
    const char* entry;
    bool picture;
    bool rom;
  };
  // Only the text after the last dot counts, so "x.png.txt" is no picture, while ".png" is one
  // although nothing stands before the dot.
  for (const Case& c :
       {Case{"x.bmp", true, false}, Case{"x.gif", true, false}, Case{"x.jpg", true, false},
        Case{"x.jpeg", true, false}, Case{".png", true, false}, Case{"photo.PNG", false, false},
        Case{"photo.Jpg", false, false}, Case{"png", false, false}, Case{"x.png.txt", false, false},
        Case{"", false, false}, Case{".", false, false}, Case{"..", false, false},
        Case{"alpha.bin", false, true}, Case{"a.b.gen", false, true},
        Case{"Beta.BIN", false, false}, Case{"x.bin.bak", false, false}}) {
    EXPECT_EQ(PassesPictureFilter(c.entry), c.picture) << c.entry;
    EXPECT_EQ(IsRomListEntry(c.entry), c.rom) << c.entry;
  }
}

// Both non-Latin samples are 4 bytes long and give 2, yet one holds two characters and the other
// one: the count is neither bytes nor characters.
TEST(FolderListing, CountsNameLengthInUtf16Units) {
  EXPECT_EQ(NameLengthInUnits("abc"), 3u);
  EXPECT_EQ(NameLengthInUnits("\xD0\x96\xD0\xB6"), 2u);  // two Cyrillic letters
  EXPECT_EQ(NameLengthInUnits("\xF0\x9F\x98\x80"), 2u);  // one emoji, a surrogate pair
}

}  // namespace
}  // namespace tessellon
