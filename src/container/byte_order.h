// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers in byte buffers: the one place that spells out the shifts, for
// every file layout the program reads or writes (little-endian for MDB.DAT,
// BMP and GIF; big-endian for the PNG and JPEG headers).
#pragma once

#include <cstdint>

namespace tessellon {

inline constexpr std::uint16_t ReadLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline constexpr std::uint32_t ReadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline constexpr std::uint16_t ReadBe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

inline constexpr std::uint32_t ReadBe32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(ReadBe16(p)) << 16) | ReadBe16(p + 2);
}

inline constexpr void WriteLe32(std::uint8_t* p, std::uint32_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
  p[2] = static_cast<std::uint8_t>(value >> 16);
  p[3] = static_cast<std::uint8_t>(value >> 24);
}

}  // namespace tessellon
