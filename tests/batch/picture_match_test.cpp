// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/picture_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch/folder_listing.h"

namespace tessellon {
namespace {

// Checks how MatchPictures pairs game names with the picture files of a folder listing, using
// strings alone and no disk. Each table row is one call with one name, and expects one picture or
// none, with nothing reported as ambiguous. The key behind the loose match, which leaves out tags,
// punctuation and ASCII letter case, has a test of its own. The last test gives several candidates
// for one name, where the choice depends on the order of the entries.
struct MatchCase {
  const char* what;
  std::string name;
  std::vector<std::string> entries;
  std::string expected;  // "" for no picture
};

TEST(PictureMatch, FindsThePictureOfEachName) {
  const std::vector<MatchCase> cases = {
      {"same name", "Sonic", {"Sonic.png"}, "Sonic.png"},
      {"letter case of name and extension",
       "sonic the hedgehog",
       {"SONIC THE HEDGEHOG.JPG"},
       "SONIC THE HEDGEHOG.JPG"},
      {"tags on the ROM",
       "Sonic the Hedgehog (USA, Europe)",
       {"Sonic the Hedgehog.png"},
       "Sonic the Hedgehog.png"},
      {"tags on the picture", "Sonic", {"Sonic (Japan) [!].gif"}, "Sonic (Japan) [!].gif"},
      {"punctuation and spaces", "Ms. Pac-Man", {"ms  pac man.jpeg"}, "ms  pac man.jpeg"},
      {"ampersand written as _",
       "Sonic & Knuckles",
       {"Sonic _ Knuckles.png"},
       "Sonic _ Knuckles.png"},
      {"colon written as _", "Game: The Sub", {"Game_ The Sub.bmp"}, "Game_ The Sub.bmp"},
      {"apostrophe dropped", "Sonic's Quest", {"Sonics Quest.png"}, "Sonics Quest.png"},
      {"unclosed bracket is punctuation", "Sonic (USA", {"Sonic USA.png"}, "Sonic USA.png"},
      {"bytes above ASCII kept", "Caf\xe9", {"caf\xe9.png"}, "caf\xe9.png"},
      {"bytes above ASCII keep their case", "Caf\xc9", {"caf\xe9.png"}, ""},
      {"the same name beats a loose match",
       "Sonic (USA)",
       {"Sonic.png", "Sonic (USA).png"},
       "Sonic (USA).png"},
      {"different words", "Sonic 2", {"Sonic.png", "Sonic 3.png"}, ""},
      {"tags alone give no loose match", "(USA)", {"[!].png"}, ""},
      {"only picture files", "Sonic", {"Sonic.bin", "Sonic.txt", "Sonic.png.bak"}, ""},
  };
  for (const MatchCase& c : cases) {
    const std::vector<std::string> names{c.name};
    const PictureMatches matches = MatchPictures(names, c.entries);
    ASSERT_EQ(matches.pictures.size(), 1u);
    // A name without a match has no value, which value_or turns into the table's empty string.
    EXPECT_EQ(matches.pictures[0].value_or(""), c.expected) << c.what;
    EXPECT_TRUE(matches.ambiguous.empty()) << c.what;
  }
}

TEST(PictureMatch, KeyLeavesOutTagsPunctuationAndCase) {
  EXPECT_EQ(PictureMatchKey("  Sonic  &  KNUCKLES (USA) [!] "), "sonic knuckles");
  // A tag also parts words: "Part(1)[a]b" gives "part b", not "partb".
  EXPECT_EQ(PictureMatchKey("Vol.2_Part(1)[a]b"), "vol 2 part b");
  // The outer bracket ends at its own partner, so "((nested) tag)" goes as a whole and "tag" does
  // not survive.
  EXPECT_EQ(PictureMatchKey("((nested) tag) Name"), "name");
}

TEST(PictureMatch, SeveralCandidatesTakeTheExactNameElseTheFirstAndSaySo) {
  // Folder order, as ListFolder gives it.
  std::vector<std::string> entries = {"sonic.gif",       "Sonic.png",  "Tails (Europe).png",
                                      "Tails (USA).png", "unused.png", "notes.txt"};
  // Among equal candidates the first entry is taken, so the entries must be in folder order before
  // the call.
  std::sort(entries.begin(), entries.end(), FolderEntryLess);
  const std::vector<std::string> names = {"Sonic", "Tails", "tails"};
  const PictureMatches matches = MatchPictures(names, entries);

  EXPECT_EQ(matches.pictures[0], "Sonic.png");
  EXPECT_EQ(matches.pictures[1], "Tails (Europe).png");
  EXPECT_EQ(matches.pictures[2], "Tails (Europe).png") << "one picture may serve two games";
  // Reports are made for each name, so "Tails" and "tails" each get one although they share a
  // picture.
  ASSERT_EQ(matches.ambiguous.size(), 3u);
  EXPECT_EQ(matches.ambiguous[0].name, "Sonic");
  EXPECT_EQ(matches.ambiguous[0].chosen, "Sonic.png");
  EXPECT_EQ(matches.ambiguous[0].others, std::vector<std::string>{"sonic.gif"});
  EXPECT_EQ(matches.ambiguous[1].chosen, "Tails (Europe).png");
  EXPECT_EQ(matches.ambiguous[1].others, std::vector<std::string>{"Tails (USA).png"});
  // A candidate that lost is unused as well, even though it already stands in others; notes.txt is
  // no picture and is left out.
  EXPECT_EQ(matches.unused,
            (std::vector<std::string>{"sonic.gif", "Tails (USA).png", "unused.png"}));
}

}  // namespace
}  // namespace tessellon
