// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_io/exif_orientation.h"

#include <cstring>

#include "container/byte_order.h"

namespace tessellon {
namespace {

constexpr std::uint8_t kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::size_t kTiffHeaderSize = 8;  // byte order, 42, offset of IFD0
constexpr std::size_t kIfdEntrySize = 12;   // tag, type, count, value or offset
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

}  // namespace

int ExifOrientation(std::span<const std::uint8_t> app1) {
  if (app1.size() < sizeof kExifSignature ||
      std::memcmp(app1.data(), kExifSignature, sizeof kExifSignature) != 0) {
    return kUprightOrientation;
  }
  // Offsets inside EXIF count from the start of the TIFF header.
  const std::span<const std::uint8_t> tiff = app1.subspan(sizeof kExifSignature);
  if (tiff.size() < kTiffHeaderSize) return kUprightOrientation;
  bool little;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    little = true;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    little = false;
  } else {
    return kUprightOrientation;
  }
  const auto u16 = [&](std::size_t at) {
    return little ? ReadLe16(&tiff[at]) : ReadBe16(&tiff[at]);
  };
  const auto u32 = [&](std::size_t at) {
    return little ? ReadLe32(&tiff[at]) : ReadBe32(&tiff[at]);
  };
  if (u16(2) != 42) return kUprightOrientation;
  // Compared in 64 bits, so that no offset or count from the file can wrap.
  const std::uint64_t size = tiff.size();
  const std::uint64_t ifd = u32(4);
  if (ifd < kTiffHeaderSize || ifd + 2 > size) return kUprightOrientation;
  const std::uint64_t entries = u16(static_cast<std::size_t>(ifd));
  if (ifd + 2 + entries * kIfdEntrySize > size) return kUprightOrientation;
  for (std::uint64_t i = 0; i < entries; ++i) {
    const auto entry = static_cast<std::size_t>(ifd + 2 + i * kIfdEntrySize);
    if (u16(entry) != kOrientationTag) continue;
    // One SHORT, held in the first two bytes of the value field.
    if (u16(entry + 2) != kShortType || u32(entry + 4) != 1) return kUprightOrientation;
    const int value = u16(entry + 8);
    return value >= 1 && value <= 8 ? value : kUprightOrientation;
  }
  return kUprightOrientation;
}

}  // namespace tessellon
