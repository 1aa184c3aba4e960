// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/mdb_salvage.h"

#include <algorithm>
#include <array>

#include "container/byte_order.h"
#include "container/mdb_file.h"
#include "container/scramble.h"

namespace tessellon {

namespace {

// The header bytes every list holds unchanged: its signature and sizes.
constexpr std::size_t kFixedBegin = 4;
// The range stops before byte 36 because the game count and picture offset differ from list to
// list, and it skips the checksum in bytes 0-3 for the same reason.
constexpr std::size_t kFixedEnd = 36;

}  // namespace

std::optional<MdbSalvage> SalvageWholeGames(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  std::array<std::uint8_t, kHeaderSize> header{};
  std::copy_n(bytes.begin(), kHeaderSize, header.begin());
  UnscrambleBlock(header, kHeaderSize);
  if (!std::equal(kMdbHeaderTemplate.begin() + kFixedBegin, kMdbHeaderTemplate.begin() + kFixedEnd,
                  header.begin() + kFixedBegin)) {
    return std::nullopt;
  }
  MdbSalvage salvage;
  salvage.listed = ReadLe16(header.data() + kHeaderCountOffset);
  // Held in 64 bits so that a damaged offset near 4 GiB plus 16384 * i cannot wrap round and pass
  // the bounds check below.
  const std::uint64_t pictures = ReadLe32(header.data() + kHeaderPictureOffsetOffset);
  const std::uint64_t size = bytes.size();
  for (std::uint64_t i = 0; i < salvage.listed; ++i) {
    const std::uint64_t entry = kHeaderSize + kEntrySize * i;
    const std::uint64_t picture = pictures + kPictureBlockSize * i;
    // With three games and pictures starting at 512, the second picture ends at 33280, so a
    // 33000-byte file yields one game although all its entries are present.
    if (entry + kEntrySize > size || picture + kPictureBlockSize > size) break;
    Game game;
    UnscrambleCopy(bytes.subspan(entry, kEntrySize), game.Entry());
    UnscrambleCopy(bytes.subspan(picture, kPictureBlockSize), game.Picture());
    const auto block = game.Picture();
    if (!std::equal(kPictureSignature.begin(), kPictureSignature.end(),
                    block.begin() + kPictureSignatureOffset)) {
      // Stopping here instead of skipping keeps the result an unbroken run from the first game, so
      // positions still match the stored list.
      break;
    }
    salvage.library.Games.push_back(game);
  }
  if (salvage.library.Games.empty()) return std::nullopt;
  return salvage;
}

}  // namespace tessellon
