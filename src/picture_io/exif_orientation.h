// SPDX-License-Identifier: GPL-3.0-or-later
// The EXIF Orientation tag of a JPEG file: how its stored pixels turn into
// the upright picture that cameras mean and viewers show. Read from the
// APP1 "Exif" segment, which is hostile input like the rest of the file:
// anything malformed counts as no tag. Pure functions over bytes; no Qt.
#pragma once

#include <cstdint>
#include <span>

namespace tessellon {

// The eight EXIF values: 1 as stored, 2 mirrored left to right, 3 turned
// 180 degrees, 4 mirrored top to bottom, 5 mirrored along the main diagonal,
// 6 turned 90 degrees clockwise, 7 mirrored along the other diagonal, 8 turned
// 90 degrees anticlockwise.
inline constexpr int kUprightOrientation = 1;

// The orientation an APP1 segment's payload (what follows its length field)
// gives in IFD0; kUprightOrientation for a segment that is not EXIF, that
// has no such tag or whose offsets, counts or value do not hold up.
int ExifOrientation(std::span<const std::uint8_t> app1);

// Whether the upright picture is the stored one with its sides exchanged
// (orientations 5 to 8).
constexpr bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

}  // namespace tessellon
