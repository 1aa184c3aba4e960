// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between the codec's Bitmap and colours and Qt's, at the
// window's edge.
#pragma once

#include <QColor>
#include <QImage>

#include "picture/bitmap.h"

namespace tessellon {

QImage ToQImage(const Bitmap& bitmap);
// Any QImage as 24-bit pixels; transparent parts are composed over white.
Bitmap FromQImage(const QImage& image);

inline QColor ToQColor(TColor colour) {
  return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}
// The colour's red, green and blue; alpha is dropped.
inline TColor FromQColor(const QColor& colour) {
  return MakeColor(static_cast<std::uint8_t>(colour.red()),
                   static_cast<std::uint8_t>(colour.green()),
                   static_cast<std::uint8_t>(colour.blue()));
}

}  // namespace tessellon
