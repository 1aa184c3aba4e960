// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/scramble.h"

#include <cstring>

#include "container/byte_order.h"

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

// Opening a list sums every stored block: where the processor has the wider
// vectors, a second build of the loop uses them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__) && defined(__ELF__)
#define TESSELLON_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TESSELLON_WIDE_VECTORS
#endif

// The checksum of [start, end) of the block whose bytes are `bytes` exclusive-
// ored with k0 on even offsets and k1 on odd ones (both zero for plain bytes).
TESSELLON_WIDE_VECTORS std::uint32_t KeyedChecksum(const std::uint8_t* block, std::uint32_t start,
                                                   std::uint32_t end, std::uint8_t k0,
                                                   std::uint8_t k1) {
  // Byte i is shifted left by i mod 25. Shifting distributes over the
  // wrapping sum, so bytes are first summed per position in a period of 400
  // bytes (a multiple of 25 and of 16), 16 at a time in 16-bit lanes, and
  // each of the 400 column sums is shifted once at the end.
  using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
  using Wide16 = std::uint16_t __attribute__((vector_size(32)));
  constexpr std::uint32_t kPeriod = 400;
  constexpr std::uint32_t kVectors = kPeriod / 16;
  // 16-bit lanes hold 257 rounds of 255 at most; flush to 32 bits before that.
  constexpr std::uint32_t kRoundsPerFlush = 256;

  const std::uint8_t* bytes = block + start;
  const std::uint32_t length = end - start;
  // Every vector starts at an even distance from `start`.
  const Lanes key = (start & 1) == 0 ? KeyLanes(k0, k1) : KeyLanes(k1, k0);
  std::uint32_t columns[kPeriod] = {};
  Wide16 lanes[kVectors] = {};
  std::uint32_t rounds = 0;
  const auto flush = [&] {
    for (std::uint32_t v = 0; v < kVectors; ++v) {
      for (std::uint32_t k = 0; k < 16; ++k) columns[v * 16 + k] += lanes[v][k];
      lanes[v] = Wide16{};
    }
    rounds = 0;
  };
  std::uint32_t i = 0;
  for (; i + kPeriod <= length; i += kPeriod) {
    for (std::uint32_t v = 0; v < kVectors; ++v) {
      Bytes16 chunk;
      std::memcpy(&chunk, bytes + i + v * 16, 16);
      chunk ^= key;
      lanes[v] += __builtin_convertvector(chunk, Wide16);
    }
    if (++rounds == kRoundsPerFlush) flush();
  }
  flush();
  for (std::uint32_t k = 0; i < length; ++i, ++k) {
    columns[k] += bytes[i] ^ (((start + i) & 1) == 0 ? k0 : k1);
  }
  std::uint32_t sum = 0;
  for (std::uint32_t k = 0; k < kPeriod; ++k) sum += columns[k] << (k % 25);
  return sum;
}

}  // namespace

std::uint32_t BlockChecksum(std::span<const std::uint8_t> block, std::uint32_t start,
                            std::uint32_t end) {
  return KeyedChecksum(block.data(), start, end, 0, 0);
}

std::uint32_t StoredBlockChecksum(std::span<const std::uint8_t> stored, std::uint32_t start,
                                  std::uint32_t end) {
  return KeyedChecksum(stored.data(), start, end, stored[0], stored[1]);
}

void ScrambleBlock(std::span<std::uint8_t> block, std::uint32_t checksumStart,
                   std::uint32_t xorStart, std::uint32_t checksumEnd, std::uint32_t xorEnd) {
  const std::uint32_t sum = BlockChecksum(block, checksumStart, checksumEnd);
  std::uint8_t* bytes = block.data();
  WriteLe32(bytes, sum);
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
