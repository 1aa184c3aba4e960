// SPDX-License-Identifier: GPL-3.0-or-later
#include "emblem/command_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

namespace tessellon {

// Draws small command icons with QPainter on a 16 x 16 grid and gives them text names. A caller
// picks a light or dark ink set, then either paints through DrawGlyph on its own painter or gets a
// finished picture from GlyphImage. Both end in Draw, which builds a glyph from shared shape
// helpers and a few direct calls, later shapes covering earlier ones. The helpers set pen and
// brush on the painter and leave them so, and some cases rely on what the last helper left. The
// ink sets are filled by position, so their order must match the fields of GlyphInks.
GlyphInks LightGlyphInks() {
  return {QColor(40, 40, 40),   QColor(250, 250, 250), QColor(40, 90, 170),   QColor(30, 140, 50),
          QColor(190, 40, 40),  QColor(170, 210, 250), QColor(255, 255, 255), QColor(230, 190, 80),
          QColor(160, 110, 60), QColor(190, 140, 80)};
}

// Same field order as the light set. The seventh colour, onBlue, turns from white to near black
// because blue is much brighter here and the letters on it must still stand out.
GlyphInks DarkGlyphInks() {
  return {QColor(200, 204, 214), QColor(236, 238, 242), QColor(125, 165, 250), QColor(90, 205, 110),
          QColor(250, 115, 105), QColor(150, 195, 245), QColor(16, 22, 44),    QColor(235, 195, 90),
          QColor(190, 140, 90),  QColor(205, 160, 100)};
}

namespace {

void Page(QPainter& p, const GlyphInks& k, QRectF r) {
  p.setPen(k.ink);
  p.setBrush(k.paper);
  p.drawRect(r);
}

// Rules start 3 units below the top and are 3 apart, with no check against the bottom. A page from
// 1.5 to 14.5 gets them at 4.5, 7.5, 10.5 and 13.5, so four fit and a fifth would fall outside.
void Lines(QPainter& p, const GlyphInks& k, QRectF r, int count) {
  p.setPen(QPen(k.blue, 1));
  for (int i = 0; i < count; ++i) {
    const qreal y = r.top() + 3 + i * 3;
    p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
  }
}

// The arrow is always centred on x = 8 and 12 wide; the caller chooses just its vertical span. The
// head takes one half and the shaft the other: up from 2 to 14 puts the head at 2 to 8 and the
// shaft at 8 to 14. It returns with no pen and the arrow's colour as brush.
void Arrow(QPainter& p, bool up, qreal top, qreal bottom, QColor color) {
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  const qreal mid = (top + bottom) / 2;
  QPolygonF head;
  if (up) {
    head << QPointF(8, top) << QPointF(14, mid) << QPointF(2, mid);
    p.drawPolygon(head);
    p.drawRect(QRectF(6, mid, 4, bottom - mid));
  } else {
    head << QPointF(8, bottom) << QPointF(14, mid) << QPointF(2, mid);
    p.drawPolygon(head);
    p.drawRect(QRectF(6, top, 4, mid - top));
  }
}

// Qt's default square caps lengthen each stroke by half the pen width, 1.5 here. With half = 6
// around 8 the sign therefore reaches from 0.5 to 15.5, almost the whole grid.
void Plus(QPainter& p, QColor color, QPointF centre, qreal half) {
  p.setPen(QPen(color, 3));
  p.drawLine(centre - QPointF(half, 0), centre + QPointF(half, 0));
  p.drawLine(centre - QPointF(0, half), centre + QPointF(0, half));
}

void Cross(QPainter& p, const GlyphInks& k, QPointF centre, qreal half) {
  p.setPen(QPen(k.red, 2.5));
  p.drawLine(centre - QPointF(half, half), centre + QPointF(half, half));
  p.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

void Picture(QPainter& p, const GlyphInks& k, QRectF r) {
  p.setPen(k.ink);
  p.setBrush(k.sky);
  p.drawRect(r);
  p.setPen(Qt::NoPen);
  p.setBrush(k.green);
  QPolygonF hill;
  hill << QPointF(r.left() + 1, r.bottom()) << QPointF(r.left() + r.width() / 3, r.center().y())
       << QPointF(r.right() - 1, r.bottom());
  p.drawPolygon(hill);
}

void Disk(QPainter& p, const GlyphInks& k, QRectF r) {
  p.setPen(k.ink);
  p.setBrush(k.blue);
  p.drawRect(r);
  p.setBrush(k.paper);
  // The light strip is inset 3 on both sides, so a disk must be wider than 6. An 11-wide disk gets
  // a strip of 5, the 7-wide one in SaveImage a strip of 1.
  p.drawRect(QRectF(r.left() + 3, r.top(), r.width() - 6, r.height() * 0.4));
}

void Letters(QPainter& p, const QString& text, QRectF r, QColor color) {
  QFont font = p.font();
  // The pixel size counts in painter units, so the text grows with the painter's scale like the
  // shapes. The cast drops fractions, and a height below 1 would give a size Qt rejects.
  font.setPixelSize(static_cast<int>(r.height()));
  font.setBold(true);
  p.setFont(font);
  p.setPen(color);
  p.drawText(r, Qt::AlignCenter, text);
}

void Draw(QPainter& p, const GlyphInks& k, Glyph glyph) {
  switch (glyph) {
    case Glyph::New:
      // Outlines sit on half units so that a pen of width 1 fills whole grid cells: an edge at 3.5
      // covers 3 to 4 and stays sharp at 16 pixels even with antialiasing.
      Page(p, k, QRectF(3.5, 1.5, 9, 13));
      Plus(p, k.green, QPointF(11, 11), 3);
      break;
    case Glyph::Open:
      p.setPen(k.ink);
      p.setBrush(k.folder);
      p.drawRect(QRectF(1.5, 4.5, 13, 9));
      p.drawRect(QRectF(1.5, 2.5, 5, 2));
      break;
    case Glyph::Save:
      Disk(p, k, QRectF(2.5, 2.5, 11, 11));
      break;
    case Glyph::SaveAs:
      Disk(p, k, QRectF(1.5, 1.5, 10, 10));
      p.setPen(QPen(k.red, 2));
      p.drawLine(QPointF(9, 14), QPointF(15, 8));
      break;
    case Glyph::ImportImages:
      Picture(p, k, QRectF(1.5, 5.5, 11, 9));
      // Drawn after the picture, whose top is at 5.5, so that the tip at 7 shows over it.
      Arrow(p, false, 0, 7, k.green);
      break;
    case Glyph::ImportList:
      Page(p, k, QRectF(3.5, 1.5, 10, 13));
      Lines(p, k, QRectF(3.5, 1.5, 10, 13), 4);
      break;
    case Glyph::ExportHtml:
      Letters(p, QStringLiteral("<>"), QRectF(0, 2, 16, 12), k.blue);
      break;
    case Glyph::Exit:
      p.setPen(k.ink);
      p.setBrush(k.wood);
      p.drawRect(QRectF(2.5, 1.5, 7, 13));
      p.setPen(QPen(k.red, 2));
      p.drawLine(QPointF(7, 8), QPointF(15, 8));
      p.drawLine(QPointF(12, 5), QPointF(15, 8));
      p.drawLine(QPointF(12, 11), QPointF(15, 8));
      break;
    case Glyph::Copy:
      Page(p, k, QRectF(1.5, 1.5, 8, 10));
      Page(p, k, QRectF(6.5, 4.5, 8, 10));
      break;
    case Glyph::Paste:
      p.setPen(k.ink);
      p.setBrush(k.board);
      p.drawRect(QRectF(2.5, 2.5, 10, 12));
      Page(p, k, QRectF(5.5, 5.5, 9, 9));
      break;
    case Glyph::Delete:
      Cross(p, k, QPointF(8, 8), 5);
      break;
    case Glyph::DeleteAll:
      Page(p, k, QRectF(1.5, 1.5, 10, 13));
      Lines(p, k, QRectF(1.5, 1.5, 10, 13), 4);
      Cross(p, k, QPointF(11, 11), 3.5);
      break;
    case Glyph::LoadImage:
      Picture(p, k, QRectF(1.5, 3.5, 13, 10));
      break;
    case Glyph::SaveImage:
      Picture(p, k, QRectF(1.5, 1.5, 10, 8));
      Disk(p, k, QRectF(8.5, 8.5, 7, 7));
      break;
    case Glyph::Apply:
      p.setPen(QPen(k.green, 3));
      p.drawLine(QPointF(2, 8), QPointF(6, 13));
      p.drawLine(QPointF(6, 13), QPointF(14, 3));
      break;
    case Glyph::Add:
      Plus(p, k.green, QPointF(8, 8), 6);
      break;
    case Glyph::Insert:
      Page(p, k, QRectF(1.5, 1.5, 10, 13));
      Plus(p, k.green, QPointF(11, 8), 4);
      break;
    case Glyph::Sort:
      p.setPen(QPen(k.blue, 2));
      // Four bars 3.5 apart, growing by 3: their lengths are 3, 6, 9 and 12.
      for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(2, 3 + i * 3.5), QPointF(5 + i * 3, 3 + i * 3.5));
      break;
    case Glyph::Up:
      Arrow(p, true, 2, 14, k.blue);
      break;
    case Glyph::Down:
      Arrow(p, false, 2, 14, k.blue);
      break;
    case Glyph::Top:
      Arrow(p, true, 4, 15, k.blue);
      // The bar takes the brush and the missing pen that Arrow left behind, so it must follow that
      // call. The arrow starts at 4 to leave room for the bar at 1 to 3.
      p.drawRect(QRectF(2, 1, 12, 2));
      break;
    case Glyph::Bottom:
      Arrow(p, false, 1, 12, k.blue);
      p.drawRect(QRectF(2, 13, 12, 2));
      break;
    case Glyph::Help:
      p.setPen(Qt::NoPen);
      p.setBrush(k.blue);
      p.drawEllipse(QRectF(1, 1, 14, 14));
      Letters(p, QStringLiteral("?"), QRectF(1, 2, 14, 12), k.onBlue);
      break;
    case Glyph::About:
      p.setPen(Qt::NoPen);
      p.setBrush(k.blue);
      p.drawEllipse(QRectF(1, 1, 14, 14));
      Letters(p, QStringLiteral("i"), QRectF(1, 2, 14, 12), k.onBlue);
      break;
    case Glyph::Undo:
    case Glyph::Redo: {
      // A half-turn arrow, pointing left to undo and right to redo.
      const bool undo = glyph == Glyph::Undo;
      p.setPen(QPen(k.blue, 2));
      p.setBrush(Qt::NoBrush);
      // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Both
      // variants trace the same upper half, from opposite ends, so what tells undo from redo is
      // the side the head is on.
      p.drawArc(QRectF(3, 4, 10, 9), undo ? 0 : 180 * 16, undo ? 180 * 16 : -180 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(k.blue);
      QPolygonF head;
      const qreal x = undo ? 3 : 13;
      head << QPointF(x - 3, 8) << QPointF(x + 3, 8) << QPointF(x, 12);
      p.drawPolygon(head);
      break;
    }
    case Glyph::None:
      break;
  }
}

}  // namespace

// Paints in the caller's coordinates, without scaling or clearing. Pen, brush and, for glyphs with
// letters, the font stay changed afterwards; a caller that needs its own must save and restore
// them.
void DrawGlyph(QPainter& painter, Glyph glyph, const GlyphInks& inks) {
  Draw(painter, inks, glyph);
}

QImage GlyphImage(Glyph glyph, int size, const GlyphInks& inks) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, so it is cleared before painting; for None this leaves a
  // fully transparent picture.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Dividing by 16.0 keeps the fraction: size 24 scales by 1.5, where whole-number division would
  // give 1.
  painter.scale(size / 16.0, size / 16.0);
  Draw(painter, inks, glyph);
  painter.end();
  return image;
}

// The names are string literals, so the returned view stays valid for the whole run. A new glyph
// needs a case here as well as in Draw, or its name comes back empty.
std::string_view GlyphName(Glyph glyph) {
  switch (glyph) {
    case Glyph::New:
      return "new";
    case Glyph::Open:
      return "open";
    case Glyph::Save:
      return "save";
    case Glyph::SaveAs:
      return "save-as";
    case Glyph::ImportImages:
      return "import-images";
    case Glyph::ImportList:
      return "import-list";
    case Glyph::ExportHtml:
      return "export-html";
    case Glyph::Exit:
      return "exit";
    case Glyph::Copy:
      return "copy";
    case Glyph::Paste:
      return "paste";
    case Glyph::Delete:
      return "delete";
    case Glyph::DeleteAll:
      return "delete-all";
    case Glyph::LoadImage:
      return "load-image";
    case Glyph::SaveImage:
      return "save-image";
    case Glyph::Apply:
      return "apply";
    case Glyph::Add:
      return "add";
    case Glyph::Insert:
      return "insert";
    case Glyph::Sort:
      return "sort";
    case Glyph::Up:
      return "up";
    case Glyph::Down:
      return "down";
    case Glyph::Top:
      return "top";
    case Glyph::Bottom:
      return "bottom";
    case Glyph::Help:
      return "help";
    case Glyph::About:
      return "about";
    case Glyph::Undo:
      return "undo";
    case Glyph::Redo:
      return "redo";
    case Glyph::None:
      break;
  }
  return {};
}

}  // namespace tessellon
