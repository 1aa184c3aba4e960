// SPDX-License-Identifier: GPL-3.0-or-later
// The small drawings of the commands, drawn by code: the window's menu items
// and buttons use them where the desktop theme has no icon, and the page
// shows the same drawings (rendered at build time, light and dark).
#pragma once

#include <QColor>
#include <QImage>
#include <string_view>

class QPainter;

namespace tessellon {

enum class Glyph {
  New,
  Open,
  Save,
  SaveAs,
  ImportImages,
  ImportList,
  ExportHtml,
  Exit,
  Copy,
  Paste,
  Delete,
  DeleteAll,
  LoadImage,
  SaveImage,
  Apply,
  Add,
  Insert,
  Sort,
  Up,
  Down,
  Top,
  Bottom,
  Help,
  About,
  Undo,
  Redo,
  None,  // no icon: a checkable item shows its check mark instead
};
inline constexpr int kDrawnGlyphCount = static_cast<int>(Glyph::None);

// The colours a glyph is drawn in. The dark set keeps every line visible on
// a dark surface: light outlines, brighter blue, green and red.
struct GlyphInks {
  QColor ink, paper, blue, green, red, sky, onBlue, folder, wood, board;
};
GlyphInks LightGlyphInks();
GlyphInks DarkGlyphInks();

// Draws `glyph` on a 16 x 16 grid (scale the painter for other sizes).
void DrawGlyph(QPainter& painter, Glyph glyph, const GlyphInks& inks = LightGlyphInks());

// The glyph as a size x size ARGB32 picture with a transparent background.
QImage GlyphImage(Glyph glyph, int size, const GlyphInks& inks = LightGlyphInks());

// A short stable name for files and style rules ("new", "save-as", ...);
// empty for None.
std::string_view GlyphName(Glyph glyph);

}  // namespace tessellon
