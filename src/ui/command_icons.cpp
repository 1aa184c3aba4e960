// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/command_icons.h"

#include <QPixmap>

namespace tessellon::ui {

namespace {

// Gives a command's icon in two steps: the glyph is mapped to a name of the desktop's icon theme,
// and a QIcon made from drawn images stands in when the theme has no such icon. CommandIcon()
// joins the two, while DrawnIcon() can be used alone. Glyph::None has an empty name here, but
// CommandIcon() returns before asking for it.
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

}  // namespace

QIcon DrawnIcon(Glyph glyph) {
  QIcon icon;
  // Two sizes, so that QIcon can pick the nearer one, for instance 16 for a menu and 32 for a
  // larger button or a dense screen.
  for (const int size : {16, 32}) {
    icon.addPixmap(QPixmap::fromImage(GlyphImage(glyph, size)));
  }
  return icon;
}

QIcon CommandIcon(Glyph glyph) {
  // A null icon, so items such as the placement choices show their text alone.
  if (glyph == Glyph::None) return {};
  // The drawn icon is an argument, so it is built on each call, even when the theme's icon wins.
  return QIcon::fromTheme(QString::fromLatin1(ThemeName(glyph)), DrawnIcon(glyph));
}

}  // namespace tessellon::ui
