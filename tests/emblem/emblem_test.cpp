// SPDX-License-Identifier: GPL-3.0-or-later
#include "emblem/emblem.h"

#include <gtest/gtest.h>

namespace tessellon::ui {
namespace {

// The About window shows the emblem on its own background, so the corners
// must stay see-through while the console itself is opaque.
TEST(Emblem, TransparentAroundAnOpaqueConsole) {
  for (int size : {16, 48, 256}) {
    const QImage image = DrawEmblem(size);
    ASSERT_EQ(image.size(), QSize(size, size));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
    EXPECT_EQ(qAlpha(image.pixel(size - 1, size - 1)), 0) << size;
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
  }
}

}  // namespace
}  // namespace tessellon::ui
