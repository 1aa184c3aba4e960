// SPDX-License-Identifier: GPL-3.0-or-later
// A PNG whose header declares any size but whose data is a few bytes: what a
// hostile or broken file looks like to a reader that trusts the header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessellon {

inline std::uint32_t PngCrc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

inline void AppendPngChunk(std::vector<std::uint8_t>& png, const char* type,
                           const std::vector<std::uint8_t>& payload) {
  const auto length = static_cast<std::uint32_t>(payload.size());
  for (int shift = 24; shift >= 0; shift -= 8)
    png.push_back(static_cast<std::uint8_t>(length >> shift));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), payload.begin(), payload.end());
  png.insert(png.end(), body.begin(), body.end());
  const std::uint32_t crc = PngCrc32(body.data(), body.size());
  for (int shift = 24; shift >= 0; shift -= 8)
    png.push_back(static_cast<std::uint8_t>(crc >> shift));
}

// A valid-looking PNG that declares width x height RGB pixels but holds only
// a few bytes of (zlib) data.
inline std::vector<std::uint8_t> HugePng(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  for (std::uint32_t value : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      ihdr.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  AppendPngChunk(png, "IHDR", ihdr);
  AppendPngChunk(png, "IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
  AppendPngChunk(png, "IEND", {});
  return png;
}

}  // namespace tessellon
