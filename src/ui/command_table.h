// Every command of the main window in one table: its menu, shortcut, icon,
// object name and the language slot whose built-in text is its caption. The
// menus and the buttons are built from here and nowhere else.
#pragma once

#include <QKeyCombination>
#include <QRect>
#include <QString>
#include <array>
#include <span>

#include "ui/command_icons.h"

namespace tessellon::ui {

enum class Command {
  New,
  Open,
  Save,
  SaveAs,
  ImportImages,
  ImportList,
  ImportGames,
  CheckRoms,
  ExportHtml,
  Exit,
  Undo,
  Redo,
  CopyName,
  CopyBitmap,
  PastePic,
  DeleteGame,
  DeleteGames,
  LoadImage,
  SaveImage,
  Apply,
  AddGame,
  InsertGame,
  Sort,
  MoveUp,
  MoveDown,
  MoveTop,
  MoveBottom,
  HelpIndex,
  About,
};
inline constexpr int kCommandCount = static_cast<int>(Command::About) + 1;

enum class Menu { File, Edit, Games, Help };

struct MenuRow {
  Menu menu;
  const char* objectName;
  int slot;
};

struct CommandRow {
  Command command;
  Menu menu;
  bool separatorBefore;  // a line above the item in its menu
  const char* objectName;
  int slot;
  QKeyCombination shortcut;
  Glyph glyph;
};

// Where a button stands.
enum class Panel { List, Edit };

struct ButtonRow {
  Command command;
  const char* objectName;
  int slot;  // -1: an icon without a caption
  Panel panel;
  QRect place;
};

// The menu bar's menus, in their order.
extern const std::array<MenuRow, 4> kMenus;
// The menu items in menu order; row i is Command i.
extern const std::array<CommandRow, kCommandCount> kCommands;
extern const std::array<ButtonRow, 13> kButtons;

const CommandRow& CommandInfo(Command command);

// The built-in text of a language slot (a caption).
QString DefaultCaption(int slot);

}  // namespace tessellon::ui
