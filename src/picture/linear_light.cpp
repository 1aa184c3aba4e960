// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/linear_light.h"

#include <algorithm>
#include <cmath>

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

}  // namespace tessellon::detail
