// SPDX-License-Identifier: GPL-3.0-or-later
#include "container/game.h"

#include <algorithm>

namespace tessellon {

void BlankPictureBlock(PictureBytes block) {
  std::fill(block.begin(), block.end(), std::uint8_t{0});
  std::copy(kPictureSignature.begin(), kPictureSignature.end(),
            block.begin() + kPictureSignatureOffset);
}

}  // namespace tessellon
