// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_io/bitmap_image.h"

#include <QPainter>
#include <cstring>

namespace tessellon {

// Converts pictures between Bitmap and QImage, copying the pixels both ways so that neither result
// depends on its input's memory.
QImage ToQImage(const Bitmap& bitmap) {
  if (bitmap.Empty()) return {};
  // Bitmap rows are red, green, blue without padding: exactly RGB888.
  return QImage(bitmap.Data(), bitmap.Width(), bitmap.Height(),
                static_cast<qsizetype>(bitmap.Stride()), QImage::Format_RGB888)
      .copy();
}

Bitmap FromQImage(const QImage& image) {
  if (image.isNull()) return {};
  QImage rgb;
  if (image.hasAlphaChannel()) {
    rgb = QImage(image.size(), QImage::Format_RGB888);
    // A new QImage starts with undefined pixels, and drawImage blends over what is there, so the
    // white must come first.
    rgb.fill(Qt::white);
    QPainter painter(&rgb);
    painter.drawImage(0, 0, image);
  } else {
    rgb = image.convertToFormat(QImage::Format_RGB888);
  }
  Bitmap bitmap(rgb.width(), rgb.height());
  // Copied row by row because QImage pads its lines to four bytes: 5 pixels take 15 bytes here but
  // 16 there.
  for (int y = 0; y < rgb.height(); ++y) {
    std::memcpy(bitmap.Data() + bitmap.Stride() * static_cast<std::size_t>(y), rgb.constScanLine(y),
                bitmap.Stride());
  }
  return bitmap;
}

}  // namespace tessellon
