// SPDX-License-Identifier: GPL-3.0-or-later
// Tessellon's emblem, drawn by code so that no binary picture is kept in the
// sources: a handheld console whose screen is a mosaic of coloured tiles.
#pragma once

#include <QImage>

namespace tessellon {

// The emblem as a size x size ARGB32 picture (premultiplied) with a
// transparent background. 48 is the size it is designed for; others scale.
QImage DrawEmblem(int size = 48);

}  // namespace tessellon
