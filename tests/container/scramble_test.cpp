// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/scramble.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "container/names.h"

namespace tessellon {
namespace {

TEST(Scramble, EntryScramblesToKnownBytes) {
  std::array<std::uint8_t, 64> entry{};
  NameToEntry("abc", entry);
  // The checksum stops at byte 60 while scrambling runs to 64. For abc it is 0x61 + 0x62 * 2 +
  // 0x63 * 4 = 0x2B1, stored low byte first as B1 02. Those two bytes are then the repeating XOR
  // key: 0x61 ^ 0xB1 = 0xD0 and 0x62 ^ 0x02 = 0x60.
  ScrambleBlock(entry, 4, 4, 60, 64);
  EXPECT_EQ(entry[0], 0xB1);
  EXPECT_EQ(entry[1], 0x02);
  EXPECT_EQ(entry[2], 0x00);
  EXPECT_EQ(entry[3], 0x00);
  const std::array<std::uint8_t, 4> name{0xD0, 0x60, 0xD2, 0x02};
  EXPECT_TRUE(std::equal(name.begin(), name.end(), entry.begin() + 4));
  for (int i = 8; i < 60; i += 2) {
    EXPECT_EQ(entry[i], 0xB1) << i;
    EXPECT_EQ(entry[i + 1], 0x02) << i;
  }
  const std::array<std::uint8_t, 4> length{0xD9, 0x2A, 0xB1, 0x02};
  EXPECT_TRUE(std::equal(length.begin(), length.end(), entry.begin() + 60));

  // Unscrambling does not bring back the first four bytes: it clears bytes 0 and 1 and leaves the
  // key in 2 and 3. Comparisons with the plain entry therefore start at byte 4.
  UnscrambleBlock(entry, 64);
  const std::array<std::uint8_t, 4> key{0x00, 0x00, 0xB1, 0x02};
  EXPECT_TRUE(std::equal(key.begin(), key.end(), entry.begin()));
  std::array<std::uint8_t, 64> plain{};
  NameToEntry("abc", plain);
  EXPECT_TRUE(std::equal(plain.begin() + 4, plain.end(), entry.begin() + 4));
}

TEST(Scramble, ShiftWrapsAfter25Bytes) {
  std::array<std::uint8_t, 256> block{};
  for (int i = 4; i < 34; ++i) block[i] = 1;
  // The first 25 ones are shifted by 0 to 24 and add up to 33554431. The last five start again at
  // shift 0 and add 31.
  EXPECT_EQ(BlockChecksum(block, 4, 256), 33554462u);
}

TEST(Scramble, AllZeroContentIsWrittenUnchanged) {
  std::array<std::uint8_t, 256> block{};
  // A zero checksum gives a zero key, and XOR with zero changes nothing.
  ScrambleBlock(block, 4, 4, 256, 256);
  for (std::uint8_t b : block) EXPECT_EQ(b, 0);
}

TEST(Scramble, RoundTripRestoresContentForEveryBlockKind) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(7);
  struct Kind {
    std::uint32_t length, checksumEnd;
  };
  for (const Kind kind : {Kind{256, 256}, Kind{64, 60}, Kind{16384, 16384}}) {
    std::vector<std::uint8_t> plain(kind.length);
    for (auto& b : plain) b = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> block = plain;
    ScrambleBlock(block, 4, 4, kind.checksumEnd, kind.length);
    EXPECT_NE(block, plain);
    UnscrambleBlock(block, kind.length);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], 0);
    EXPECT_TRUE(std::equal(plain.begin() + 4, plain.end(), block.begin() + 4)) << kind.length;
  }
}

TEST(Scramble, WrongChecksumUnscramblesWithTheWrongKeyWithoutError) {
  std::array<std::uint8_t, 8> block{0x01, 0x02, 0, 0, 0x10, 0x20, 0x30, 0x40};
  // The key is taken from the first two bytes as stored and is not checked against the content.
  // Here 0x10 ^ 0x01 = 0x11 and 0x20 ^ 0x02 = 0x22, so a caller has to detect a bad block by other
  // means.
  UnscrambleBlock(block, 8);
  const std::array<std::uint8_t, 8> expected{0, 0, 0x01, 0x02, 0x11, 0x22, 0x31, 0x42};
  EXPECT_EQ(block, expected);
}

}  // namespace
}  // namespace tessellon
