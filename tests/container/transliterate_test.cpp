// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/transliterate.h"

#include <gtest/gtest.h>

#include <string>

#include "container/codepage.h"
#include "container/names.h"

namespace tessellon {
namespace {

TEST(ProposeGameName, TransliteratesWhatTheConsoleCannotShow) {
  const struct {
    const char* text;  // UTF-8
    const char* stored;
  } cases[] = {
      {"Pokémon", "Pokemon"},
      {"Straße Øresund Æon Łódź Œuvre", "Strasse Oresund AEon Lodz OEuvre"},
      {"Sonic – Special — Edition", "Sonic - Special - Edition"},
      {"Don’t Stop ‘Now’", "Don't Stop 'Now'"},
      {"Wait…", "Wait"},  // the three full stops are filtered as every full stop is
      {"Mario™ Kart® ©1992", "Mario Kart 1992"},
      {"Жук", "Zhuk"},
      {"ЖУК ЩИТ", "ZHUK SHCHIT"},
      {"Съешь щи, Юля", "Sieesh shchi, Iulia"},
      {"Ёлка Хоккей Цирк", "Elka Khokkei Tsirk"},
      {"  a \t\u00a0\u3000 b  ", "a b"},
      {"Ｆｕｌｌ", "Full"},
      {"e\u0301clair", "eclair"},  // a combining accent
      {"a * b", "a b"},            // what the filter takes out leaves no double space
      {"Sonic & Knuckles", "Sonic and Knuckles"},
      {"Tom&Jerry ＆ Co", "Tom and Jerry and Co"},
  };
  for (const auto& c : cases) {
    const ProposedName name = ProposeGameName(Utf8ToUtf16(c.text));
    EXPECT_EQ(name.stored, c.stored) << c.text;
    EXPECT_FALSE(name.placeholder) << c.text;
  }
}

TEST(ProposeGameName, NothingLeftGivesThePlaceholder) {
  EXPECT_EQ(ProposeGameName(Utf8ToUtf16("")).stored, "");
  for (const char* text : {"★★", "俄罗斯方块", "…", "™"}) {
    const ProposedName name = ProposeGameName(Utf8ToUtf16(text));
    EXPECT_EQ(name.stored, kDefaultGameName) << text;
    EXPECT_TRUE(name.placeholder) << text;
  }
}

TEST(ProposeGameName, LongTransliterationsAreCutTo55) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "щ";  // "shch" each
  const ProposedName name = ProposeGameName(Utf8ToUtf16(text));
  EXPECT_EQ(name.stored.size(), kMaxGameNameLength);
  EXPECT_EQ(name.stored.substr(0, 8), "shchshch");
}

TEST(TypedNames, KeepTheFilterAlone) {
  // What the window's name box stores without transliteration: the plain filter.
  EXPECT_EQ(NameFromUtf8("Pokémon"), "Pokmon");
}

}  // namespace
}  // namespace tessellon
