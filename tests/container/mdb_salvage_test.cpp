// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/mdb_salvage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "container/list_ops.h"
#include "container/mdb_file.h"
#include "container/names.h"

namespace tessellon {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Five games named Game 0 to Game 4, each picture a pattern of its own.
Bytes FiveGames() {
  // Game i gets b * 3 + i at byte b, so at byte 8 game 0 holds 24 and game 1 holds 25. Neighbours
  // differ in each patterned byte, and a mixed-up picture can't pass unseen.
  GameLibrary library;
  for (std::size_t i = 0; i < 5; ++i) {
    AddGame(library, "Game " + std::to_string(i));
    auto picture = library.Games[i].Picture();
    // The pattern starts at byte 8 because the bytes before it hold the block's signature, without
    // which the reader refuses the list.
    for (std::size_t b = 8; b < kPictureDataLength; ++b) {
      picture[b] = static_cast<std::uint8_t>(b * 3 + i);
    }
  }
  return SerializeMdb(library);
}

// Salvage keeps an unbroken run from the first game. With the third picture damaged it offers two
// games, though the fourth and fifth are whole.
TEST(MdbSalvage, KeepsTheWholeGamesBeforeTheFirstDamagedOne) {
  const Bytes whole = FiveGames();
  GameLibrary reference;
  ASSERT_TRUE(ParseMdb(whole, reference).Ok());
  // Six entries are counted for five games: the pictures begin one entry past the last game's.
  const std::size_t pictures = kHeaderSize + kEntrySize * 6;

  struct Case {
    const char* what;
    std::function<Bytes()> bytes;
    std::size_t kept;  // 0: nothing to offer
  };
  const Case cases[] = {
      {"cut inside the fourth picture",
       [&] { return Bytes(whole.begin(), whole.begin() + pictures + kPictureBlockSize * 3 + 100); },
       3},
      {"cut after the first picture",
       [&] { return Bytes(whole.begin(), whole.begin() + pictures + kPictureBlockSize); }, 1},
      {"the third picture without its signature",
       [&] {
         Bytes bytes = whole;
         bytes[pictures + kPictureBlockSize * 2 + 4] ^= 0x55;
         return bytes;
       },
       2},
      {"bytes after the list",
       [&] {
         Bytes bytes = whole;
         // The ten added zero bytes damage no picture, so all five games come back even though the
         // reader refuses the file for its size.
         bytes.resize(bytes.size() + 10);
         return bytes;
       },
       5},
      {"cut inside the entries", [&] { return Bytes(whole.begin(), whole.begin() + 300); }, 0},
      {"shorter than a header", [&] { return Bytes(whole.begin(), whole.begin() + 200); }, 0},
      {"not a list", [] { return Bytes(20000, 0x5a); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes bytes = c.bytes();
    GameLibrary refused;
    ASSERT_FALSE(ParseMdb(bytes, refused).Ok()) << "a list the reader takes needs no salvage";
    const std::optional<MdbSalvage> salvage = SalvageWholeGames(bytes);
    if (c.kept == 0) {
      // With no whole game to keep, the result is empty, not a library of zero games.
      EXPECT_FALSE(salvage.has_value());
      continue;
    }
    ASSERT_TRUE(salvage.has_value());
    // This is the number of games the file lists, not the number kept, so it stays 5 even where
    // only one survives.
    EXPECT_EQ(salvage->listed, 5u);
    ASSERT_EQ(salvage->library.Count(), c.kept);
    for (std::size_t i = 0; i < c.kept; ++i) {
      EXPECT_EQ(EntryToName(salvage->library.Games[i].Entry()),
                u"Game " + std::u16string(1, static_cast<char16_t>(u'0' + i)));
      const auto kept = salvage->library.Games[i].Picture();
      const auto original = reference.Games[i].Picture();
      EXPECT_TRUE(std::equal(kept.begin(), kept.end(), original.begin(), original.end())) << i;
    }
  }
}

}  // namespace
}  // namespace tessellon
