// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/picture_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch/folder_listing.h"
#include "container/name_tags.h"

namespace tessellon {
namespace {

// One name tried against a folder of its own. An empty expected string works as "no picture"
// because the test turns a missing match into "" before comparing.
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
      {"letters above ASCII lose their case and accents", "Caf\xc3\xa9", {"CAFE.png"}, "CAFE.png"},
      {"the same name beats a loose match",
       "Sonic (USA)",
       {"Sonic.png", "Sonic (USA).png"},
       "Sonic (USA).png"},
      {"different words", "Sonic 2", {"Sonic.png", "Sonic 3.png"}, ""},
      {"tags alone give no loose match", "(USA)", {"[!].png"}, ""},
      {"only picture files", "Sonic", {"Sonic.bin", "Sonic.txt", "Sonic.png.bak"}, ""},
  };
  // Each case is matched alone, so no entry of one case can compete in another.
  for (const MatchCase& c : cases) {
    const std::vector<std::string> names{c.name};
    const PictureMatches matches = MatchPictures(names, c.entries);
    // Stops the test before pictures[0] is read if the result does not have one slot per name.
    ASSERT_EQ(matches.pictures.size(), 1u);
    EXPECT_EQ(matches.pictures[0].value_or(""), c.expected) << c.what;
    // Holds even for the case with two entries: "Sonic (USA).png" has the very name asked for, so
    // passing over the loosely matching "Sonic.png" is not reported as a choice.
    EXPECT_TRUE(matches.ambiguous.empty()) << c.what;
  }
}

TEST(PictureMatch, KeyLeavesOutTagsPunctuationAndCase) {
  // The ampersand, the doubled blanks and the outer blanks shrink to single separators, with none
  // left at either end.
  EXPECT_EQ(PictureMatchKey("  Sonic  &  KNUCKLES (USA) [!] "), "sonic knuckles");
  // A tag separates words just as punctuation does: without that, "Part(1)[a]b" would become
  // "partb" instead of "part b".
  EXPECT_EQ(PictureMatchKey("Vol.2_Part(1)[a]b"), "vol 2 part b");
  // Brackets are followed by depth. Ending the tag at the first closing bracket would leave "tag"
  // in the key.
  EXPECT_EQ(PictureMatchKey("((nested) tag) Name"), "name");
}

TEST(PictureMatch, SeveralCandidatesTakeTheExactNameThenTheRegionOrderAndSaySo) {
  // Folder order, as ListFolder gives it.
  std::vector<std::string> entries = {"sonic.gif",       "Sonic.png",  "Tails (Europe).png",
                                      "Tails (USA).png", "unused.png", "notes.txt"};
  // The matcher gets its entries in folder order, and the lists of unused pictures expected below
  // come in that same order.
  std::sort(entries.begin(), entries.end(), FolderEntryLess);
  const std::vector<std::string> names = {"Sonic", "Tails", "tails"};
  const PictureMatches matches = MatchPictures(names, entries);

  // Both sonic.gif and Sonic.png fit when case is ignored; the one spelled exactly like the name
  // wins.
  EXPECT_EQ(matches.pictures[0], "Sonic.png");
  EXPECT_EQ(matches.pictures[1], "Tails (USA).png") << "USA comes before Europe by default";
  EXPECT_EQ(matches.pictures[2], "Tails (USA).png") << "one picture may serve two games";
  // One report per name, so "tails" has its own although it chose the same picture as "Tails". A
  // name is reported when it had several candidates, even if the choice between them was clear.
  ASSERT_EQ(matches.ambiguous.size(), 3u);
  EXPECT_EQ(matches.ambiguous[0].name, "Sonic");
  EXPECT_EQ(matches.ambiguous[0].chosen, "Sonic.png");
  EXPECT_EQ(matches.ambiguous[0].others, std::vector<std::string>{"sonic.gif"});
  EXPECT_EQ(matches.ambiguous[1].chosen, "Tails (USA).png");
  EXPECT_EQ(matches.ambiguous[1].others, std::vector<std::string>{"Tails (Europe).png"});
  // A picture that lost to another counts as unused, just like one that fits no name. notes.txt is
  // missing because it is no picture file.
  EXPECT_EQ(matches.unused,
            (std::vector<std::string>{"sonic.gif", "Tails (Europe).png", "unused.png"}));

  PictureMatchOptions europeFirst;
  // Region names are compared without regard to case: "europe" matches the tag "(Europe)" and now
  // goes before USA.
  europeFirst.regionOrder = {"europe", "USA"};
  EXPECT_EQ(MatchPictures(names, entries, europeFirst).pictures[1], "Tails (Europe).png");
}

// Box art named the way the common sets name it, against the ROM file's name
// and the name its game gets.
TEST(PictureMatch, PairsBoxArtWithTheGamesAPersonWouldPair) {
  // Each game brings two names, and a picture may pair through either. The ROM name "Sonic &
  // Knuckles" and the game name "Sonic and Knuckles" together must find art written with "_" or
  // with "and".
  struct BoxArtCase {
    const char* rom;   // the ROM file's name without extension
    const char* game;  // the name its game gets
    std::vector<std::string> entries;
    std::string expected;
  };
  // Among equally good names the region decides, whatever the entry order: USA before Europe
  // before Japan. A plain "(USA)" beats "(USA) (Beta)". "Columns (U) [!].bin.png" does not pair,
  // since "bin" remains as a word once .png is gone, so the European picture is taken. A numeral
  // pairs with its digit, II with 2, but a lone X stays a letter, so "Mega Man X" must not take
  // "Mega Man 10.png". Extra words such as "Turbo" prevent a match.
  const std::vector<BoxArtCase> cases = {
      {"Ast\xc3\xa9rix and the Secret Mission",
       "Asterix and the Secret Mission",
       {"Asterix and the Secret Mission (Europe).png"},
       "Asterix and the Secret Mission (Europe).png"},
      {"Ast\xc3\xa9rix and the Secret Mission",
       "Asterix and the Secret Mission",
       {"Asterix and the Secret Mission.png"},
       "Asterix and the Secret Mission.png"},
      {"The Lion King",
       "The Lion King",
       {"Lion King, The (Europe).png"},
       "Lion King, The (Europe).png"},
      {"Legend of Zelda",
       "Legend of Zelda",
       {"Legend of Zelda, The - A Link to the Past.png", "Legend of Zelda, The (USA).png"},
       "Legend of Zelda, The (USA).png"},
      {"Aladdin", "Aladdin", {"Aladdin (Europe).png", "Aladdin (USA).png"}, "Aladdin (USA).png"},
      {"Aladdin",
       "Aladdin",
       {"Aladdin (Japan).png", "Aladdin (Europe).png"},
       "Aladdin (Europe).png"},
      {"Sonic & Knuckles",
       "Sonic and Knuckles",
       {"Sonic _ Knuckles (World).png"},
       "Sonic _ Knuckles (World).png"},
      {"Sonic & Knuckles",
       "Sonic and Knuckles",
       {"Sonic and Knuckles.jpg"},
       "Sonic and Knuckles.jpg"},
      {"Sonic and Knuckles",
       "Sonic and Knuckles",
       {"Sonic + Knuckles.png"},
       "Sonic + Knuckles.png"},
      {"Street Fighter II",
       "Street Fighter II",
       {"Street Fighter 2 (USA).png"},
       "Street Fighter 2 (USA).png"},
      {"Street Fighter 2",
       "Street Fighter 2",
       {"Street Fighter II.png", "Street Fighter 2 Turbo.png"},
       "Street Fighter II.png"},
      {"Mega Man X", "Mega Man X", {"Mega Man 10.png"}, ""},
      {"Columns",
       "Columns",
       {"Columns (U) [!].bin.png", "Columns (E) [b1].png"},
       "Columns (E) [b1].png"},
      {"Columns", "Columns", {"Columns (J).png", "Columns (U) [!].png"}, "Columns (U) [!].png"},
      {"Ecco", "Ecco", {"Ecco (USA) (Beta).png", "Ecco (USA).png"}, "Ecco (USA).png"},
      {"Stripe  Racer [!]", "Stripe Racer [!]", {"Stripe Racer.png"}, "Stripe Racer.png"},
      {"\xd0\xa2\xd0\xb5\xd1\x82\xd1\x80\xd0\xb8\xd1\x81", "Tetris", {"tetris.gif"}, "tetris.gif"},
      {"Sonic 2", "Sonic 2", {"Sonic 3.png", "Sonic.png"}, ""},
  };
  for (const BoxArtCase& c : cases) {
    // The ROM's name comes first and the game's name second; both are strings, so swapping them
    // would still compile.
    const std::vector<MatchName> names{{c.rom, c.game}};
    const PictureMatches matches = MatchPictures(names, c.entries);
    EXPECT_EQ(matches.pictures[0].value_or(""), c.expected) << c.rom;
  }
}

TEST(PictureMatch, KeysReadAsAPersonReadsTheName) {
  // An article is dropped at the start of a name, or after a comma as in "Lion King, The", so both
  // spellings share one key. Inside a name it stays: "a link to the past" keeps its "a". "The"
  // alone is kept too, as the key would otherwise be empty.
  const std::vector<std::pair<std::string, std::string>> keys = {
      {"Lion King, The (Europe)", "lion king"},
      {"The Lion King", "lion king"},
      {"Legend of Zelda, The - A Link to the Past", "legend of zelda a link to the past"},
      {"A Boy and His Blob", "boy his blob"},
      {"Ast\xc3\xa9rix", "asterix"},
      {"Sonic & Knuckles", "sonic knuckles"},
      {"The", "the"},
  };
  for (const auto& [name, key] : keys) EXPECT_EQ(PictureMatchKey(name), key) << name;
  // Whole words that are Roman numerals become digits: II gives 2, XIV gives 14. A single X is
  // left alone because it is as likely a letter, and "Vixen" shows that letters within a word are
  // not converted.
  EXPECT_EQ(NumeralMatchKey("Street Fighter II"), "street fighter 2");
  EXPECT_EQ(NumeralMatchKey("Final Fantasy XIV"), "final fantasy 14");
  EXPECT_EQ(NumeralMatchKey("Mega Man X"), "mega man x");
  EXPECT_EQ(NumeralMatchKey("Vixen"), "vixen");
}

TEST(PictureMatch, RegionsFromFullNamesAndShortCodes) {
  using Regions = std::vector<std::string>;
  // Regions come out in the order the tag names them, and "(Rev A)" adds none.
  EXPECT_EQ(PictureRegions("Sonic (USA, Europe) (Rev A)"), (Regions{"USA", "Europe"}));
  // A short code is read letter by letter, J, U, E, giving three regions in that order.
  EXPECT_EQ(PictureRegions("Sonic (JUE) [!]"), (Regions{"Japan", "USA", "Europe"}));
  EXPECT_EQ(PictureRegions("Sonic (W)"), (Regions{"World"}));
  // Language codes look much like region codes but must not be taken for regions.
  EXPECT_EQ(PictureRegions("Sonic (En,Fr,De) (Beta)"), Regions{});
  // The language puts its own region first; the rest keeps the order that "en" gets.
  EXPECT_EQ(DefaultRegionOrder("ru"), (Regions{"Russia", "World", "USA", "Europe", "Japan"}));
  EXPECT_EQ(DefaultRegionOrder("en"), (Regions{"World", "USA", "Europe", "Japan"}));
}

TEST(PictureMatch, EveryRegionInOrderKeepsTheUsersOrderFirstAndAddsTheRest) {
  using Regions = std::vector<std::string>;
  const Regions known = KnownRegions();
  // Guards the next check, which would run past the end if fewer than four regions were known.
  ASSERT_GE(known.size(), 5u);
  EXPECT_EQ((Regions(known.begin(), known.begin() + 4)),
            (Regions{"World", "USA", "Europe", "Japan"}));
  struct Case {
    Regions order;
    Regions first;  // what the result starts with
  };
  // With Japan and "europe" chosen, those two lead, the latter in its known spelling "Europe", and
  // the remaining regions follow in their usual order: World, then USA.
  for (const Case& c :
       {Case{{}, {"World", "USA", "Europe", "Japan"}},
        Case{{"Japan", "europe"}, {"Japan", "Europe", "World", "USA"}},
        // Unknown names and repeats fall away.
        Case{{"Atlantis", "Brazil", "BRAZIL", "USA"}, {"Brazil", "USA", "World"}}}) {
    const Regions every = EveryRegionInOrder(c.order);
    // Only the start is compared, as each case lists just the first few regions. The cast gives
    // the signed offset that iterator arithmetic expects.
    EXPECT_EQ((Regions(every.begin(), every.begin() + static_cast<long>(c.first.size()))), c.first);
    Regions sortedEvery = every;
    Regions sortedKnown = known;
    // Sorting copies of both lists compares them without their order: a region lost, repeated or
    // invented would make them differ.
    std::sort(sortedEvery.begin(), sortedEvery.end());
    std::sort(sortedKnown.begin(), sortedKnown.end());
    EXPECT_EQ(sortedEvery, sortedKnown) << "every region once";
  }
}

TEST(PictureMatch, ProposesTheClosestPicturesWhereNoneMatched) {
  const std::vector<std::string> entries = {"Sonic the Hedgehog 2 (World).png",
                                            "Streets of Rage.png", "Sonic the Hedgehog (USA).png",
                                            "Zany Golf.png"};
  // "Sonik" is one letter off, so it matches nothing but has close neighbours; the second name
  // matches outright.
  const std::vector<std::string> names = {"Sonik the Hedgehog", "Streets of Rage"};
  PictureMatchOptions options;
  // Proposals are made only when a number is set here, and at most that many per name. The default
  // gives none, as the last check shows.
  options.suggestions = 2;
  const PictureMatches matches = MatchPictures(names, entries, options);
  EXPECT_FALSE(matches.pictures[0]);
  // Closest first, not in entry order: the name without the extra "2" goes ahead, although it
  // stands later in the folder.
  EXPECT_EQ(matches.closest[0], (std::vector<std::string>{"Sonic the Hedgehog (USA).png",
                                                          "Sonic the Hedgehog 2 (World).png"}));
  EXPECT_EQ(matches.pictures[1], "Streets of Rage.png");
  EXPECT_TRUE(matches.closest[1].empty()) << "a name with a picture needs no proposals";
  EXPECT_TRUE(MatchPictures(names, entries).closest[0].empty()) << "only when asked for";
}

}  // namespace
}  // namespace tessellon
