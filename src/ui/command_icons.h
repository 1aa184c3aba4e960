// SPDX-License-Identifier: GPL-3.0-or-later
// Icons of the menu items and buttons: the desktop theme's icon when it has
// one, otherwise a small glyph drawn here, so no command is ever iconless.
#pragma once

#include <QIcon>

namespace tessellon::ui {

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

QIcon CommandIcon(Glyph glyph);

// The drawn glyph alone, without asking the theme.
QIcon DrawnIcon(Glyph glyph);

}  // namespace tessellon::ui
