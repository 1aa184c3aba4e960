// SPDX-License-Identifier: GPL-3.0-or-later
// Icons of the menu items and buttons: the desktop theme's icon when it has
// one, otherwise a small glyph drawn here, so no command is ever iconless.
#pragma once

#include <QIcon>

#include "emblem/command_glyphs.h"

namespace tessellon::ui {

using Glyph = tessellon::Glyph;

QIcon CommandIcon(Glyph glyph);

// The drawn glyph alone, without asking the theme.
QIcon DrawnIcon(Glyph glyph);

}  // namespace tessellon::ui
