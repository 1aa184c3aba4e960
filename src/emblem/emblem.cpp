// SPDX-License-Identifier: GPL-3.0-or-later
#include "emblem/emblem.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <array>

namespace tessellon {
namespace {

// Everything is laid out on the 48 x 48 grid the emblem is designed on.
constexpr qreal kGrid = 48.0;
constexpr QRectF kBody(2.0, 9.0, 44.0, 30.0);
constexpr QRectF kBezel(14.0, 14.0, 20.0, 20.0);
constexpr QPointF kMosaicOrigin(16.0, 16.0);
constexpr int kTilesPerSide = 4;
constexpr qreal kTile = 4.0;

// The mosaic's colours run in diagonals, like the tiles of a picture block.
constexpr std::array<QRgb, 4> kTileColours{0xFF2EC4B6, 0xFFFFBF3C, 0xFFFF6B6B, 0xFF4D7CFF};

void DrawBody(QPainter& p) {
  QLinearGradient shade(kBody.topLeft(), kBody.bottomLeft());
  shade.setColorAt(0.0, QColor(0x4A, 0x53, 0x6B));
  shade.setColorAt(1.0, QColor(0x22, 0x27, 0x36));
  p.setPen(QPen(QColor(0x14, 0x17, 0x22), 1.0));
  p.setBrush(shade);
  p.drawRoundedRect(kBody, 8.0, 8.0);
  // A thin light edge along the top gives the body some depth.
  p.setPen(QPen(QColor(255, 255, 255, 70), 1.0));
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(9.0, 10.5), QPointF(39.0, 10.5));
}

void DrawScreen(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x0D, 0x0F, 0x16));
  p.drawRoundedRect(kBezel, 2.0, 2.0);
  for (int row = 0; row < kTilesPerSide; ++row) {
    for (int column = 0; column < kTilesPerSide; ++column) {
      p.setBrush(QColor::fromRgba(kTileColours[(row + column) % kTileColours.size()]));
      p.drawRect(QRectF(kMosaicOrigin.x() + column * kTile, kMosaicOrigin.y() + row * kTile, kTile,
                        kTile));
    }
  }
}

void DrawControls(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x0D, 0x0F, 0x16));
  QPainterPath pad;
  pad.setFillRule(Qt::WindingFill);
  pad.addRect(QRectF(4.5, 22.5, 7.0, 3.0));
  pad.addRect(QRectF(6.5, 20.5, 3.0, 7.0));
  p.drawPath(pad.simplified());
  p.setBrush(QColor(0xE0, 0x48, 0x48));
  p.drawEllipse(QPointF(38.5, 26.5), 2.2, 2.2);
  p.setBrush(QColor(0xFF, 0xBF, 0x3C));
  p.drawEllipse(QPointF(42.0, 21.5), 2.2, 2.2);
}

}  // namespace

QImage DrawEmblem(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / kGrid, size / kGrid);
  DrawBody(p);
  DrawScreen(p);
  DrawControls(p);
  return image;
}

}  // namespace tessellon
