#include "container/scramble.h"

namespace tessellon {

std::uint32_t BlockChecksum(std::span<const std::uint8_t> block, std::uint32_t start,
                            std::uint32_t end) {
  std::uint32_t sum = 0;
  std::uint32_t shift = 0;
  const std::uint8_t* bytes = block.data();
  for (std::uint32_t i = start; i < end; ++i) {
    sum += static_cast<std::uint32_t>(bytes[i]) << shift;
    if (++shift == 25) shift = 0;
  }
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
  const std::uint8_t k0 = bytes[0];
  const std::uint8_t k1 = bytes[1];
  for (std::uint32_t j = xorStart; j < xorEnd; j += 2) {
    bytes[j] ^= k0;
    bytes[j + 1] ^= k1;
  }
}

void UnscrambleBlock(std::span<std::uint8_t> block, std::uint32_t length) {
  std::uint8_t* bytes = block.data();
  const std::uint8_t k0 = bytes[0];
  const std::uint8_t k1 = bytes[1];
  for (std::uint32_t i = 0; i < length; i += 2) {
    bytes[i] ^= k0;
    bytes[i + 1] ^= k1;
  }
}

}  // namespace tessellon
