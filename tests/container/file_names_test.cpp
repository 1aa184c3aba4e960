// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/file_names.h"

#include <gtest/gtest.h>

namespace tessellon {
namespace {

// Checks the path helpers on plain strings: splitting a path into name and extension, and
// comparing extensions with or without regard to case.
TEST(FileNames, SplitTheLastComponentAtItsLastDot) {
  struct Case {
    const char* path;
    const char* extension;
    const char* withoutExtension;
  };
  // The extension keeps its dot, so the two parts joined give the path again. A dot in a folder
  // name does not count: "shots.d/noext" has no extension.
  for (const Case& c :
       {Case{"a.b.jpg", ".jpg", "a.b"}, Case{".png", ".png", ""}, Case{"noext", "", "noext"},
        Case{"trail.", ".", "trail"}, Case{"shots.d/photo.PNG", ".PNG", "shots.d/photo"},
        Case{"shots.d/noext", "", "shots.d/noext"}, Case{"", "", ""}}) {
    EXPECT_EQ(FileExtension(c.path), c.extension) << c.path;
    EXPECT_EQ(WithoutExtension(c.path), c.withoutExtension) << c.path;
  }
  EXPECT_EQ(FileNameOf("a/b.d/c.e"), "c.e");
  EXPECT_EQ(FileNameOf("c.e"), "c.e");
}

TEST(FileNames, ExtensionsCompareByTheCaseRule) {
  static constexpr std::string_view kDat[] = {".dat"};
  struct Case {
    const char* path;
    bool exact;
    bool anyCase;
  };
  for (const Case& c :
       {Case{"MDB.dat", true, true}, Case{"MDB.DAT", false, true}, Case{"MDB.Dat", false, true},
        Case{"MDB.data", false, false}, Case{"dat", false, false}, Case{"x.dat/MDB", false, false},
        Case{"MDB.d\xC3\xA1t", false, false}}) {
    EXPECT_EQ(HasExtension(c.path, kDat, LetterCase::Exact), c.exact) << c.path;
    EXPECT_EQ(HasExtension(c.path, kDat, LetterCase::Any), c.anyCase) << c.path;
  }
  // Only A-Z fold: bytes above ASCII keep their case.
  EXPECT_TRUE(EqualIgnoringCase("Caf\xE9", "cAF\xE9"));
  // 0xC9 and 0xE9 are one letter in two cases in Latin-1, yet they must differ here.
  EXPECT_FALSE(EqualIgnoringCase("Caf\xC9", "caf\xE9"));
  EXPECT_FALSE(EqualIgnoringCase("ab", "abc"));
}

}  // namespace
}  // namespace tessellon
