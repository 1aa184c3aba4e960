// SPDX-License-Identifier: GPL-3.0-or-later
// The console's block scrambling: a shifted-sum checksum in bytes 0-3 and the
// content exclusive-ored with its low 16 bits.
#pragma once

#include <cstdint>
#include <span>

namespace tessellon {

// Writes the checksum of [checksumStart, checksumEnd) into bytes 0-3 (little
// endian) and exclusive-ors [xorStart, xorEnd) two bytes at a time with its low
// 16 bits. The xor range must have even length and lie inside the block.
void ScrambleBlock(std::span<std::uint8_t> block, std::uint32_t checksumStart,
                   std::uint32_t xorStart, std::uint32_t checksumEnd, std::uint32_t xorEnd);

// Exclusive-ors the first `length` bytes (even) with stored bytes 0 and 1.
// The checksum is never verified; bytes 0-1 come back as zero.
void UnscrambleBlock(std::span<std::uint8_t> block, std::uint32_t length);

// UnscrambleBlock from one buffer into another of the same (even) length.
void UnscrambleCopy(std::span<const std::uint8_t> stored, std::span<std::uint8_t> plain);

// The checksum ScrambleBlock would store for the given range of plain bytes.
std::uint32_t BlockChecksum(std::span<const std::uint8_t> block, std::uint32_t start,
                            std::uint32_t end);
// BlockChecksum of the plain bytes of a stored (scrambled) block, computed
// without unscrambling it: the key is the block's own bytes 0-1.
std::uint32_t StoredBlockChecksum(std::span<const std::uint8_t> stored, std::uint32_t start,
                                  std::uint32_t end);

}  // namespace tessellon
