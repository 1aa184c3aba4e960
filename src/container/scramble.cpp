#include "container/scramble.h"

#include <cstring>

namespace tessellon {
namespace {

using Lanes = std::uint8_t __attribute__((vector_size(16)));

Lanes KeyLanes(std::uint8_t k0, std::uint8_t k1) {
  Lanes key;
  for (int lane = 0; lane < 16; lane += 2) {
    key[lane] = k0;
    key[lane + 1] = k1;
  }
  return key;
}

// Writes to[i] = from[i] ^ key for [begin, end), k0 on even offsets; `from`
// and `to` may be the same buffer. 64 bytes a step with the compiler's vector
// type: the hot path of reading and writing thousands of 16 KB blocks.
void XorPairs(const std::uint8_t* from, std::uint8_t* to, std::uint32_t begin, std::uint32_t end,
              std::uint8_t k0, std::uint8_t k1) {
  const Lanes key = KeyLanes(k0, k1);
  std::uint32_t i = begin;
  for (; i + 64 <= end; i += 64) {
    Lanes a, b, c, d;
    std::memcpy(&a, from + i, 16);
    std::memcpy(&b, from + i + 16, 16);
    std::memcpy(&c, from + i + 32, 16);
    std::memcpy(&d, from + i + 48, 16);
    a ^= key, b ^= key, c ^= key, d ^= key;
    std::memcpy(to + i, &a, 16);
    std::memcpy(to + i + 16, &b, 16);
    std::memcpy(to + i + 32, &c, 16);
    std::memcpy(to + i + 48, &d, 16);
  }
  for (; i < end; i += 2) {
    to[i] = from[i] ^ k0;
    to[i + 1] = from[i + 1] ^ k1;
  }
}

}  // namespace

std::uint32_t BlockChecksum(std::span<const std::uint8_t> block, std::uint32_t start,
                            std::uint32_t end) {
  const std::uint8_t* bytes = block.data() + start;
  const std::uint32_t length = end - start;
  std::uint32_t sum = 0;
  std::uint32_t i = 0;
  // The shift runs 0..24 and starts again: whole rounds of 25 have fixed shifts.
  for (; i + 25 <= length; i += 25) {
    std::uint32_t round = 0;
    for (std::uint32_t k = 0; k < 25; ++k) round += static_cast<std::uint32_t>(bytes[i + k]) << k;
    sum += round;
  }
  for (std::uint32_t k = 0; i < length; ++i, ++k) sum += static_cast<std::uint32_t>(bytes[i]) << k;
  return sum;
}

void ScrambleBlock(std::span<std::uint8_t> block, std::uint32_t checksumStart,
                   std::uint32_t xorStart, std::uint32_t checksumEnd, std::uint32_t xorEnd) {
  const std::uint32_t sum = BlockChecksum(block, checksumStart, checksumEnd);
  std::uint8_t* bytes = block.data();
  bytes[0] = static_cast<std::uint8_t>(sum);
  bytes[1] = static_cast<std::uint8_t>(sum >> 8);
  bytes[2] = static_cast<std::uint8_t>(sum >> 16);
  bytes[3] = static_cast<std::uint8_t>(sum >> 24);
  XorPairs(bytes, bytes, xorStart, xorEnd, bytes[0], bytes[1]);
}

void UnscrambleBlock(std::span<std::uint8_t> block, std::uint32_t length) {
  std::uint8_t* bytes = block.data();
  XorPairs(bytes, bytes, 0, length, bytes[0], bytes[1]);
}

void UnscrambleCopy(std::span<const std::uint8_t> stored, std::span<std::uint8_t> plain) {
  XorPairs(stored.data(), plain.data(), 0, static_cast<std::uint32_t>(stored.size()), stored[0],
           stored[1]);
}

}  // namespace tessellon
