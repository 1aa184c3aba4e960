// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/command_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace tessellon::ui {

namespace {

// Makes the icon for a command in two ways. CommandIcon looks up a ThemeName in the desktop theme
// and passes the result of DrawnIcon as the fallback. DrawnIcon paints the glyph at 16 and at 32
// pixels through Draw, which works in a 16 by 16 square at both sizes and puts its shapes together
// from the small helpers below. The helpers change the painter's pen and brush and do not restore
// them, so the order of calls inside a case matters. ThemeName and Draw each switch over Glyph, so
// a new glyph needs a case in both.
const char* ThemeName(Glyph glyph) {
  switch (glyph) {
    case Glyph::New:
      return "document-new";
    case Glyph::Open:
      return "document-open";
    case Glyph::Save:
      return "document-save";
    case Glyph::SaveAs:
      return "document-save-as";
    case Glyph::ImportImages:
      return "insert-image";
    case Glyph::ImportList:
      return "document-import";
    case Glyph::ExportHtml:
      return "document-export";
    case Glyph::Exit:
      return "application-exit";
    case Glyph::Copy:
      return "edit-copy";
    case Glyph::Paste:
      return "edit-paste";
    case Glyph::Delete:
      return "edit-delete";
    case Glyph::DeleteAll:
      return "edit-clear";
    case Glyph::LoadImage:
      return "image-x-generic";
    // The same theme name as Save: with a theme that has it the two commands look alike, and only
    // the drawn glyphs tell them apart.
    case Glyph::SaveImage:
      return "document-save";
    case Glyph::Apply:
      return "dialog-ok-apply";
    case Glyph::Add:
      return "list-add";
    case Glyph::Insert:
      return "insert-object";
    case Glyph::Sort:
      return "view-sort-ascending";
    case Glyph::Up:
      return "go-up";
    case Glyph::Down:
      return "go-down";
    case Glyph::Top:
      return "go-top";
    case Glyph::Bottom:
      return "go-bottom";
    case Glyph::Help:
      return "help-contents";
    case Glyph::About:
      return "help-about";
    case Glyph::Undo:
      return "edit-undo";
    case Glyph::Redo:
      return "edit-redo";
    case Glyph::None:
      break;
  }
  return "";
}

const QColor kInk(40, 40, 40);
const QColor kPaper(250, 250, 250);
const QColor kBlue(40, 90, 170);
const QColor kGreen(30, 140, 50);
const QColor kRed(190, 40, 40);

// Callers give edges at half units such as 3.5: the one-unit outline then covers 3 to 4, a whole
// pixel at size 16, and stays sharp under antialiasing.
void Page(QPainter& p, QRectF r) {
  p.setPen(kInk);
  p.setBrush(kPaper);
  p.drawRect(r);
}

// Does not check the lines against the bottom of r, so count must fit. With top 1.5 four lines
// fall at 4.5, 7.5, 10.5 and 13.5, inside a page that ends at 14.5; a fifth at 16.5 would lie
// outside it.
void Lines(QPainter& p, QRectF r, int count) {
  p.setPen(QPen(kBlue, 1));
  for (int i = 0; i < count; ++i) {
    const qreal y = r.top() + 3 + i * 3;
    p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
  }
}

// Only the vertical extent can be chosen; the arrow is centred on x = 8. The head takes the half
// at the tip and the shaft the other: up from 2 to 14 puts the tip at 2, the base of the head at 8
// and the shaft from 8 to 14.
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

// The pen's square caps add half its width to each arm: centre 8 and half 6 paint from 0.5 to
// 15.5, which just fits the square.
void Plus(QPainter& p, QColor color, QPointF centre, qreal half) {
  p.setPen(QPen(color, 3));
  p.drawLine(centre - QPointF(half, 0), centre + QPointF(half, 0));
  p.drawLine(centre - QPointF(0, half), centre + QPointF(0, half));
}

void Cross(QPainter& p, QPointF centre, qreal half) {
  p.setPen(QPen(kRed, 2.5));
  p.drawLine(centre - QPointF(half, half), centre + QPointF(half, half));
  p.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

void Picture(QPainter& p, QRectF r) {
  p.setPen(kInk);
  p.setBrush(QColor(170, 210, 250));
  p.drawRect(r);
  p.setPen(Qt::NoPen);
  p.setBrush(kGreen);
  QPolygonF hill;
  hill << QPointF(r.left() + 1, r.bottom()) << QPointF(r.left() + r.width() / 3, r.center().y())
       << QPointF(r.right() - 1, r.bottom());
  p.drawPolygon(hill);
}

// The label is 6 units narrower than the disk, so r must be wider than that: 11 leaves a label of
// 5, and the 7 used by SaveImage leaves 1.
void Disk(QPainter& p, QRectF r) {
  p.setPen(kInk);
  p.setBrush(kBlue);
  p.drawRect(r);
  p.setBrush(kPaper);
  p.drawRect(QRectF(r.left() + 3, r.top(), r.width() - 6, r.height() * 0.4));
}

void Letters(QPainter& p, const QString& text, QRectF r, QColor color) {
  QFont font = p.font();
  // A pixel size is in the painter's own units, so the text grows with the scale: height 12 gives
  // 12 pixels in the small icon and 24 in the large one.
  font.setPixelSize(static_cast<int>(r.height()));
  font.setBold(true);
  p.setFont(font);
  p.setPen(color);
  p.drawText(r, Qt::AlignCenter, text);
}

void Draw(QPainter& p, Glyph glyph) {
  switch (glyph) {
    case Glyph::New:
      Page(p, QRectF(3.5, 1.5, 9, 13));
      Plus(p, kGreen, QPointF(11, 11), 3);
      break;
    case Glyph::Open:
      p.setPen(kInk);
      p.setBrush(QColor(230, 190, 80));
      p.drawRect(QRectF(1.5, 4.5, 13, 9));
      p.drawRect(QRectF(1.5, 2.5, 5, 2));
      break;
    case Glyph::Save:
      Disk(p, QRectF(2.5, 2.5, 11, 11));
      break;
    case Glyph::SaveAs:
      Disk(p, QRectF(1.5, 1.5, 10, 10));
      p.setPen(QPen(kRed, 2));
      p.drawLine(QPointF(9, 14), QPointF(15, 8));
      break;
    case Glyph::ImportImages:
      Picture(p, QRectF(1.5, 5.5, 11, 9));
      // Painted after the picture, whose top is at 5.5, so that the tip at 7 stays visible over
      // it.
      Arrow(p, false, 0, 7, kGreen);
      break;
    case Glyph::ImportList:
      Page(p, QRectF(3.5, 1.5, 10, 13));
      Lines(p, QRectF(3.5, 1.5, 10, 13), 4);
      break;
    case Glyph::ExportHtml:
      Letters(p, QStringLiteral("<>"), QRectF(0, 2, 16, 12), kBlue);
      break;
    case Glyph::Exit:
      p.setPen(kInk);
      p.setBrush(QColor(160, 110, 60));
      p.drawRect(QRectF(2.5, 1.5, 7, 13));
      p.setPen(QPen(kRed, 2));
      p.drawLine(QPointF(7, 8), QPointF(15, 8));
      p.drawLine(QPointF(12, 5), QPointF(15, 8));
      p.drawLine(QPointF(12, 11), QPointF(15, 8));
      break;
    case Glyph::Copy:
      Page(p, QRectF(1.5, 1.5, 8, 10));
      Page(p, QRectF(6.5, 4.5, 8, 10));
      break;
    case Glyph::Paste:
      p.setPen(kInk);
      p.setBrush(QColor(190, 140, 80));
      p.drawRect(QRectF(2.5, 2.5, 10, 12));
      Page(p, QRectF(5.5, 5.5, 9, 9));
      break;
    case Glyph::Delete:
      Cross(p, QPointF(8, 8), 5);
      break;
    case Glyph::DeleteAll:
      Page(p, QRectF(1.5, 1.5, 10, 13));
      Lines(p, QRectF(1.5, 1.5, 10, 13), 4);
      Cross(p, QPointF(11, 11), 3.5);
      break;
    case Glyph::LoadImage:
      Picture(p, QRectF(1.5, 3.5, 13, 10));
      break;
    case Glyph::SaveImage:
      Picture(p, QRectF(1.5, 1.5, 10, 8));
      Disk(p, QRectF(8.5, 8.5, 7, 7));
      break;
    case Glyph::Apply:
      p.setPen(QPen(kGreen, 3));
      p.drawLine(QPointF(2, 8), QPointF(6, 13));
      p.drawLine(QPointF(6, 13), QPointF(14, 3));
      break;
    case Glyph::Add:
      Plus(p, kGreen, QPointF(8, 8), 6);
      break;
    case Glyph::Insert:
      Page(p, QRectF(1.5, 1.5, 10, 13));
      Plus(p, kGreen, QPointF(11, 8), 4);
      break;
    case Glyph::Sort:
      p.setPen(QPen(kBlue, 2));
      // Bars that grow downwards: they lie at y 3, 6.5, 10 and 13.5 and end at x 5, 8, 11 and 14.
      for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(2, 3 + i * 3.5), QPointF(5 + i * 3, 3 + i * 3.5));
      break;
    case Glyph::Up:
      Arrow(p, true, 2, 14, kBlue);
      break;
    case Glyph::Down:
      Arrow(p, false, 2, 14, kBlue);
      break;
    case Glyph::Top:
      Arrow(p, true, 4, 15, kBlue);
      // The bar relies on the blue brush and the missing outline that Arrow leaves behind. It ends
      // at 3, one unit above the tip.
      p.drawRect(QRectF(2, 1, 12, 2));
      break;
    case Glyph::Bottom:
      Arrow(p, false, 1, 12, kBlue);
      p.drawRect(QRectF(2, 13, 12, 2));
      break;
    case Glyph::Help:
      p.setPen(Qt::NoPen);
      p.setBrush(kBlue);
      p.drawEllipse(QRectF(1, 1, 14, 14));
      Letters(p, QStringLiteral("?"), QRectF(1, 2, 14, 12), Qt::white);
      break;
    case Glyph::About:
      p.setPen(Qt::NoPen);
      p.setBrush(kBlue);
      p.drawEllipse(QRectF(1, 1, 14, 14));
      Letters(p, QStringLiteral("i"), QRectF(1, 2, 14, 12), Qt::white);
      break;
    case Glyph::Undo:
    case Glyph::Redo: {
      // A half-turn arrow, pointing left to undo and right to redo.
      const bool undo = glyph == Glyph::Undo;
      p.setPen(QPen(kBlue, 2));
      p.setBrush(Qt::NoBrush);
      // Angles are in sixteenths of a degree, from three o'clock, positive counter-clockwise. Undo
      // runs from the right end over the top to the left, redo from the left end over the top to
      // the right.
      p.drawArc(QRectF(3, 4, 10, 9), undo ? 0 : 180 * 16, undo ? 180 * 16 : -180 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(kBlue);
      QPolygonF head;
      // The end of the arc, where the head goes. The head reaches 3 to each side, so 3 and 13 keep
      // it within 0 to 16.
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

QIcon DrawnIcon(Glyph glyph) {
  QIcon icon;
  for (const int size : {16, 32}) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents; without the fill they would show around the glyph.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 16-unit square of Draw to the pixmap: factor 1 for 16 pixels, 2 for 32.
    painter.scale(size / 16.0, size / 16.0);
    Draw(painter, glyph);
    // Painting has to end before the icon takes the pixmap, and the painter would otherwise stay
    // active until the end of the loop body.
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QIcon CommandIcon(Glyph glyph) {
  // A null icon, whereas DrawnIcon would return transparent pixmaps, which still count as an icon.
  if (glyph == Glyph::None) return {};
  // The fallback is an ordinary argument, so the glyph is drawn on each call, even when the theme
  // has the icon.
  return QIcon::fromTheme(QString::fromLatin1(ThemeName(glyph)), DrawnIcon(glyph));
}

}  // namespace tessellon::ui
