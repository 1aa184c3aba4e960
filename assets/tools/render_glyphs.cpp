// SPDX-License-Identifier: GPL-3.0-or-later
// Build tool: writes the commands' glyphs as one style sheet for the page,
// each glyph a PNG data address for `.glyph[data-glyph=NAME]`, drawn in the
// light inks and, for a dark system, in the dark ones. One file keeps the
// page's single-file edition free of picture files.
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

#include "emblem/command_glyphs.h"

namespace {

QByteArray Rules(const tessellon::GlyphInks& inks, int size, const char* indent) {
  QByteArray rules;
  for (int i = 0; i < tessellon::kDrawnGlyphCount; ++i) {
    const auto glyph = static_cast<tessellon::Glyph>(i);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tessellon::GlyphImage(glyph, size, inks).save(&buffer, "PNG");
    const std::string_view name = tessellon::GlyphName(glyph);
    rules += indent;
    rules += ".glyph[data-glyph=" + QByteArray(name.data(), static_cast<qsizetype>(name.size())) +
             "] { background-image: url(data:image/png;base64," + png.toBase64() + "); }\n";
  }
  return rules;
}

}  // namespace

int main(int argc, char** argv) {
  // Fonts and painting need a GUI application, never a screen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: render_glyphs <output.css> <size>\n");
    return 2;
  }
  const int size = QByteArray(argv[2]).toInt();
  if (size <= 0) {
    std::fprintf(stderr, "render_glyphs: bad size %s\n", argv[2]);
    return 2;
  }
  QByteArray sheet =
      "/* The commands' glyphs, drawn by the build (assets/tools/render_glyphs.cpp). */\n";
  sheet += Rules(tessellon::LightGlyphInks(), size, "");
  sheet += "@media (prefers-color-scheme: dark) {\n";
  sheet += Rules(tessellon::DarkGlyphInks(), size, "  ");
  sheet += "}\n";
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(sheet) != sheet.size()) {
    std::fprintf(stderr, "render_glyphs: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
