// SPDX-License-Identifier: GPL-3.0-or-later
#include "emblem/emblem.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <set>
#include <string>

#include "emblem/command_glyphs.h"

namespace tessellon {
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

int InkedPixels(const QImage& image) {
  int inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
  return inked;
}

// Every command's glyph is drawn (a glyph without its drawing would leave a
// button blank), in both ink sets, with a name of its own that the page's
// style sheet and buttons use.
TEST(CommandGlyphs, EachIsDrawnInBothInksUnderANameOfItsOwn) {
  // Some glyphs are letters, and fonts need a GUI application (no screen).
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name0[] = "emblem_tests";
  static char* argv[] = {name0, nullptr};
  static QGuiApplication app(argc, argv);
  std::set<std::string> names;
  for (int i = 0; i < kDrawnGlyphCount; ++i) {
    const auto glyph = static_cast<Glyph>(i);
    const std::string name(GlyphName(glyph));
    ASSERT_FALSE(name.empty()) << i;
    EXPECT_TRUE(names.insert(name).second) << name << " twice";
    const QImage light = GlyphImage(glyph, 40, LightGlyphInks());
    const QImage dark = GlyphImage(glyph, 40, DarkGlyphInks());
    ASSERT_EQ(light.size(), QSize(40, 40));
    EXPECT_GT(InkedPixels(light), 40) << name;
    EXPECT_NE(light, dark) << name << " looks the same on a dark surface";
  }
  EXPECT_TRUE(GlyphName(Glyph::None).empty());
}

}  // namespace
}  // namespace tessellon
