// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between the codec's Bitmap and QImage, at the window's edge.
#pragma once

#include <QImage>

#include "picture/bitmap.h"

namespace tessellon {

QImage ToQImage(const Bitmap& bitmap);
// Any QImage as 24-bit pixels; transparent parts are composed over white.
Bitmap FromQImage(const QImage& image);

}  // namespace tessellon
