// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/tidy_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "container/list_ops.h"
#include "container/name_tags.h"

namespace tessellon {
namespace {

// The defaults must leave some parentheses alone: (Hack) belongs to none of the kinds removed
// here, (Revenge) is no revision although it begins with Rev, and "(USA)" as a whole name stays,
// since dropping it would leave nothing.
TEST(TidyNames, EachRuleTidiesWhatItNames) {
  struct Case {
    std::string name;
    std::string tidied;
  };
  const std::vector<Case> cases = {
      {"Lion King, The (Europe)", "The Lion King"},
      {"Sonic the Hedgehog (USA, Europe) (Rev A)", "Sonic the Hedgehog"},
      {"Columns (JUE) [!]", "Columns"},
      {"Asterix (En,Fr,De)", "Asterix"},
      {"Asterix (M3) (Beta 2)", "Asterix"},
      {"Ecco (v1.1) [b1] [h]", "Ecco"},
      {"Legend of Zelda, The - A Link to the Past (USA)",
       "The Legend of Zelda - A Link to the Past"},
      {"Sonic & Knuckles (World)", "Sonic and Knuckles"},
      {"Sonic  3   (Proto)", "Sonic 3"},
      {"Streets of Rage (Hack)", "Streets of Rage (Hack)"},
      {"Revenge of Shinobi, The", "The Revenge of Shinobi"},
      {"Mario (Revenge)", "Mario (Revenge)"},
      {"Boy and His Blob, A", "A Boy and His Blob"},
      {"(USA)", "(USA)"},
      {"The Ooze", "The Ooze"},
  };
  for (const Case& c : cases) EXPECT_EQ(TidyNameText(c.name, TidyRules{}), c.tidied) << c.name;
}

// The name holds something for every rule in the table, so each row shows what one missing rule
// leaves behind.
TEST(TidyNames, RulesSwitchedOffLeaveTheirPart) {
  const std::string name = "Lion King, The (Europe) (Rev A) (En,Fr) [!]  &  Co";
  struct Case {
    // A pointer to member lets one loop turn off a different switch for each row.
    bool TidyRules::*rule;
    std::string tidied;
  };
  const std::vector<Case> cases = {
      {&TidyRules::regionTags, "The Lion King (Europe) and Co"},
      {&TidyRules::versionTags, "The Lion King (Rev A) and Co"},
      {&TidyRules::languageTags, "The Lion King (En,Fr) and Co"},
      {&TidyRules::dumpTags, "The Lion King [!] and Co"},
      {&TidyRules::ampersandAsAnd, "Lion King, The & Co"},
      {&TidyRules::articleFirst, "Lion King, The and Co"},
  };
  for (const Case& c : cases) {
    // Fresh rules for each row: with shared ones the switches turned off would add up, and later
    // rows would fail.
    TidyRules rules;
    rules.*c.rule = false;
    EXPECT_EQ(TidyNameText(name, rules), c.tidied);
  }
  // Set by position, so the list depends on the order of the fields. With all seven off the name
  // comes back unchanged, double spaces included.
  TidyRules none{false, false, false, false, false, false, false};
  EXPECT_EQ(TidyNameText(name, none), name);
}

// Near misses mark the borders: (U) is a region but (UZ) is not, and (REV01) is a version but
// (Revenge) is not. A list such as (USA, Europe) counts as one tag.
TEST(TidyNames, TagsAreToldApartByKind) {
  const std::vector<std::pair<std::string, NameTag>> tags = {
      {"(Europe)", NameTag::Region},     {"(USA, Europe)", NameTag::Region},
      {"(U)", NameTag::Region},          {"(Rev A)", NameTag::Version},
      {"(REV01)", NameTag::Version},     {"(v1.02)", NameTag::Version},
      {"(En,Fr,De)", NameTag::Language}, {"(Zh-Hant)", NameTag::Language},
      {"[T+Rus]", NameTag::Dump},        {"(Hack)", NameTag::Other},
      {"(Revenge)", NameTag::Other},     {"(UZ)", NameTag::Other},
  };
  for (const auto& [tag, kind] : tags) {
    const std::vector<TagSpan> found = TagsOf("Name " + tag);
    // Stops here on an empty result, which found[0] below could not be read from.
    ASSERT_EQ(found.size(), 1u) << tag;
    EXPECT_EQ(found[0].kind, kind) << tag;
  }
}

// The plan tests name games by their index in `names`, so the games are added in that order.
GameLibrary ListOf(const std::vector<std::string>& names) {
  GameLibrary library;
  for (const std::string& name : names) AddGame(library, name);
  return library;
}

TEST(TidyNames, PlanListsChangesAndLeavesGamesThatWouldShareANameAlone) {
  const GameLibrary library = ListOf({
      "Aladdin (Europe)",    // 0: meets 1
      "Aladdin (USA)",       // 1
      "Lion King, The (E)",  // 2: changes
      "Sonic",               // 3: already tidy
      "SONIC (Japan)",       // 4: meets 3, as FAT sees names
      "Columns",             // 5: shares its name with 6 from before: not a clash
      "Columns",             // 6
      "Ecco [!]",            // 7: changes
  });
  const TidyPlan plan = PlanTidyNames(library, TidyRules{});
  ASSERT_EQ(plan.changes.size(), 2u);
  EXPECT_EQ(plan.changes[0].game, 2u);
  EXPECT_EQ(plan.changes[0].before, "Lion King, The (E)");
  EXPECT_EQ(plan.changes[0].after, "The Lion King");
  EXPECT_EQ(plan.changes[1].game, 7u);
  EXPECT_EQ(plan.changes[1].after, "Ecco");
  // A clash lists every game that would end up with the name, also one that tidying would not
  // touch: game 3 is already "Sonic" and still stands beside 4.
  ASSERT_EQ(plan.clashes.size(), 2u);
  EXPECT_EQ(plan.clashes[0].name, "Aladdin");
  EXPECT_EQ(plan.clashes[0].games, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(plan.clashes[1].games, (std::vector<std::uint32_t>{3, 4}));
}

TEST(TidyNames, AGameKeptBackMayKeepBackTheGameThatWouldTakeItsName) {
  // 0 and 1 clash, so 0 keeps "Ecco (USA)", which 2 would have become.
  const GameLibrary library = ListOf({"Ecco (USA)", "Ecco (Europe)", "Ecco (USA) [!]"});
  // With the default rules all three names come down to "Ecco", so none may change.
  const TidyPlan plan = PlanTidyNames(library, TidyRules{});
  EXPECT_TRUE(plan.changes.empty());
  // With the region rule off, games 0 and 1 keep their names, and only 2 would change, to "Ecco
  // (USA)". That meets game 0, so the clash is 0 and 2, without 1.
  TidyRules dumpsOnly{false, false, false, true, false, false, true};
  const TidyPlan dumps = PlanTidyNames(library, dumpsOnly);
  EXPECT_TRUE(dumps.changes.empty()) << "Ecco (USA) [!] would become the first game's name";
  ASSERT_EQ(dumps.clashes.size(), 1u);
  EXPECT_EQ(dumps.clashes[0].games, (std::vector<std::uint32_t>{0, 2}));
}

}  // namespace
}  // namespace tessellon
