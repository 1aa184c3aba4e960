// SPDX-License-Identifier: GPL-3.0-or-later
// Internal to the picture code: 8-bit sRGB channels to linear light and back.
// Scaling averages in linear light, since averaging gamma-encoded values
// darkens edges and fine detail.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tessellon::detail {

// Linear value (0..1) of each 8-bit sRGB code.
const std::array<float, 256>& SrgbToLinearTable();

// The 8-bit sRGB code nearest to a linear value, rounded in the encoded
// domain (exact inverse of SrgbToLinearTable); values outside 0..1 are clamped.
std::uint8_t LinearToSrgb(float linear);
// LinearToSrgb of each of `count` values, into `codes`.
void LinearToSrgb(const float* linear, std::size_t count, std::uint8_t* codes);

}  // namespace tessellon::detail
