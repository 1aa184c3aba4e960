// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/names.h"

#include <gtest/gtest.h>

#include <array>

#include "container/codepage.h"

namespace tessellon {
namespace {

// Characters that can't be stored are dropped and not replaced, so a name made only of them, such
// as the Cyrillic one, comes out empty.
TEST(Names, TypedTextIsConvertedAndFiltered) {
  struct Case {
    std::u16string typed;
    std::string stored;
  };
  const Case cases[] = {
      {u"Tank Battle 2.", "Tank Battle 2"},
      {u"a&b*c", "abc"},
      {u"x:/y", "xy"},
      {u"Танки", ""},
      {std::u16string(60, u'A'), std::string(55, 'A')},
      {u"caf\u00e9 \U0001F600!", "caf !"},
  };
  for (const Case& c : cases) EXPECT_EQ(NameFromUtf16(c.typed), c.stored);
}

// Cutting 60 characters to 55 first leaves all three dots inside, and filtering then gives 52.
// Filtering first would leave 57 and the cut 55.
TEST(Names, CutComesBeforeFiltering) {
  std::string name(60, 'b');
  name[3] = name[10] = name[50] = '.';
  EXPECT_EQ(SanitizeGameName(name).size(), 52u);
}

// The loop runs over all 256 byte values, so high bytes are counted too. The 95 printable ASCII
// characters less the 11 refused below make 84.
TEST(Names, AllowedSetIsExactly84AsciiCharacters) {
  int allowed = 0;
  for (int b = 0; b < 256; ++b) allowed += IsAllowedNameChar(static_cast<std::uint8_t>(b));
  EXPECT_EQ(allowed, 84);
  for (char c : std::string("\"&*./:<>?\\|")) EXPECT_FALSE(IsAllowedNameChar(c)) << c;
  for (char c : std::string("~`!@#$%^()-+=';,[]{}_ ")) EXPECT_TRUE(IsAllowedNameChar(c)) << c;
}

// The name lies in bytes 4 to 59, so a full entry gives 56 characters with no zero to end it.
TEST(Names, EntryNameStopsAtZeroAndNeverReadsTheLengthField) {
  std::array<std::uint8_t, 64> entry{};
  entry.fill('Z');
  EXPECT_EQ(EntryToName(entry), std::u16string(56, u'Z'));
  entry.fill(0);
  // Byte 6 stays zero and ends the name, though C and D follow it.
  entry[4] = 'A', entry[5] = 'B', entry[7] = 'C', entry[8] = 'D';
  EXPECT_EQ(EntryToName(entry), u"AB");
}

TEST(Names, HighBytesReadThroughWindows1251) {
  std::array<std::uint8_t, 64> entry{};
  entry[4] = 0xC8;  // И
  entry[5] = 0xE3;  // г
  entry[6] = 0xF0;  // р
  entry[7] = 0xE0;  // а
  EXPECT_EQ(EntryToName(entry), u"Игра");
  EXPECT_EQ(Utf16ToCp1251(u"Игра"), "\xC8\xE3\xF0\xE0");
}

TEST(Names, NameToEntryLayout) {
  std::array<std::uint8_t, 64> entry;
  // Any byte that NameToEntry leaves unwritten would still show 0xEE.
  entry.fill(0xEE);
  NameToEntry("Hi", entry);
  std::array<std::uint8_t, 64> expected{};
  expected[4] = 'H', expected[5] = 'i';
  expected[60] = 0x68, expected[61] = 0x28;
  EXPECT_EQ(entry, expected);
}

TEST(Codepage, Utf8RoundTripAndInvalidBytes) {
  EXPECT_EQ(Utf8ToCp1251("Жук"), "\xC6\xF3\xEA");
  EXPECT_EQ(Cp1251ToUtf8("\xC6\xF3\xEA"), "Жук");
  // The literal is split because a b straight after \xFF would be read as another hex digit.
  EXPECT_EQ(Utf8ToCp1251("a\xFF"
                         "b"),
            "a?b");
  // A sequence cut short gives one question mark for each of its bytes.
  EXPECT_EQ(Utf8ToCp1251("\xE2\x82"), "??");
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("x\U0001F600y")), "x\U0001F600y");
}

}  // namespace
}  // namespace tessellon
