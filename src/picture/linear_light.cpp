// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/linear_light.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessellon::detail {
namespace {

double DecodeSrgb(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// Linear value of the point halfway between code k and k + 1: every value
// below entry k encodes to at most k.
const std::array<float, 255>& CodeBoundaries() {
  static const std::array<float, 255> table = [] {
    std::array<float, 255> bounds{};
    for (int k = 0; k < 255; ++k)
      bounds[static_cast<std::size_t>(k)] = static_cast<float>(DecodeSrgb((k + 0.5) / 255.0));
    return bounds;
  }();
  return table;
}

// The cube root without the library call's cost: a guess from the exponent
// bits (within 4%), then one Halley step, which cubes the relative error
// (below 1e-4: a tenth of what an 8-bit step moves in Oklab).
float CubeRoot(float x) {
  if (x < 0.0f) return -CubeRoot(-x);
  if (x < 1e-30f) return 0.0f;  // and no denormal guess
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits = bits / 3 + 0x2A514067u;
  float y;
  std::memcpy(&y, &bits, sizeof y);
  const float cube = y * y * y;
  return y * (cube + 2.0f * x) / (2.0f * cube + x);
}

// A search of the 255 boundaries for each of the 40,320 channels a scaled
// picture has cost more than the scaling, so a table of 4,096 even steps of
// the linear range gives where to start: no two boundaries lie closer than
// 1/3,295, so a step holds at most one and one comparison is left. The
// answer is the search's (the number of boundaries at or below the value),
// exactly.
class SrgbEncoder {
 public:
  SrgbEncoder() : bounds_(CodeBoundaries()) {
    for (int i = 0; i <= kSteps; ++i) {
      const float value = static_cast<float>(i) / kSteps;
      startCode_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
          std::upper_bound(bounds_.begin(), bounds_.end(), value) - bounds_.begin());
    }
  }

  std::uint8_t operator()(float linear) const {
    if (!(linear > 0.0f)) return 0;  // below the first boundary, or not a number
    if (linear >= 1.0f) return 255;
    std::size_t code = startCode_[static_cast<std::size_t>(linear * kSteps)];
    if (code < bounds_.size() && bounds_[code] <= linear) ++code;
    return static_cast<std::uint8_t>(code);
  }

  static const SrgbEncoder& Get() {
    static const SrgbEncoder encoder;
    return encoder;
  }

 private:
  static constexpr int kSteps = 4096;
  const std::array<float, 255>& bounds_;
  std::array<std::uint8_t, kSteps + 1> startCode_{};
};

}  // namespace

const std::array<float, 256>& SrgbToLinearTable() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> linear{};
    for (int k = 0; k < 256; ++k)
      linear[static_cast<std::size_t>(k)] = static_cast<float>(DecodeSrgb(k / 255.0));
    return linear;
  }();
  return table;
}

std::uint8_t LinearToSrgb(float linear) { return SrgbEncoder::Get()(linear); }

void LinearToSrgb(const float* linear, std::size_t count, std::uint8_t* codes) {
  const SrgbEncoder& encode = SrgbEncoder::Get();
  for (std::size_t i = 0; i < count; ++i) codes[i] = encode(linear[i]);
}

Oklab LinearToOklab(float red, float green, float blue) {
  const float l = CubeRoot(0.4122214708f * red + 0.5363325363f * green + 0.0514459929f * blue);
  const float m = CubeRoot(0.2119034982f * red + 0.6806995451f * green + 0.1073969566f * blue);
  const float s = CubeRoot(0.0883024619f * red + 0.2817188376f * green + 0.6299787005f * blue);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

void OklabToLinear(const Oklab& lab, float& red, float& green, float& blue) {
  const float l = lab.l + 0.3963377774f * lab.a + 0.2158037573f * lab.b;
  const float m = lab.l - 0.1055613458f * lab.a - 0.0638541728f * lab.b;
  const float s = lab.l - 0.0894841775f * lab.a - 1.2914855480f * lab.b;
  const float l3 = l * l * l, m3 = m * m * m, s3 = s * s * s;
  red = 4.0767416621f * l3 - 3.3077115913f * m3 + 0.2309699292f * s3;
  green = -1.2684380046f * l3 + 2.6097574011f * m3 - 0.3413193965f * s3;
  blue = -0.0041960863f * l3 - 0.7034186147f * m3 + 1.7076147010f * s3;
}

}  // namespace tessellon::detail
