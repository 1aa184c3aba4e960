// SPDX-License-Identifier: GPL-3.0-or-later
// Every command of the main window in one table: its menu, icon, object
// name, the language slot whose built-in text is its caption and what runs
// it. The menus and the buttons are built from here and nowhere else; when a
// command may run and its key come from the document's command table.
#pragma once

#include <QKeyCombination>
#include <QRect>
#include <QString>
#include <array>
#include <span>

#include "editor/commands.h"
#include "ui/command_icons.h"

namespace tessellon::ui {

class MainForm;

// The commands and their rules (when each may run, its question about an
// unapplied edit, its key) are the document's; this table adds how the
// window shows and runs them.
using editor::Command;
using editor::kCommandCount;

enum class Menu { File, Edit, Games, Help };

struct MenuRow {
  Menu menu;
  const char* objectName;
  int slot;
};

// A submenu of a menu, made where its first item stands.
enum class Submenu { None, Placement, Reduction, SortOrder };

struct SubmenuRow {
  Submenu submenu;
  Menu menu;
  bool separatorBefore;
  const char* objectName;
  int slot;
};

// How an item shows a setting.
enum class Check {
  None,    // a command
  Toggle,  // on or off by itself
  OneOf,   // one of the OneOf items of its submenu is on
};

// For the items that have no shortcut.
inline constexpr QKeyCombination kNoShortcut = QKeyCombination::fromCombined(0);

// Runs a command in the window; the window reaches the command's other
// parts (the batch and card commands, About) through itself.
using CommandHandler = void (*)(MainForm& window);

struct CommandRow {
  Command command;
  Menu menu;
  bool separatorBefore;  // a line above the item in its menu
  const char* objectName;
  int slot;
  Glyph glyph;
  CommandHandler handler;
  Submenu submenu = Submenu::None;
  Check check = Check::None;
};

// Where a button stands.
// Where a button stands: beside the list (the moves), below it, or in the
// editing panel.
enum class Panel { Moves, List, Edit };

struct ButtonRow {
  Command command;
  const char* objectName;
  int slot;  // -1: an icon without a caption
  Panel panel;
  int row;  // its cell in its panel's grid of buttons
  int column;
};

// The menu bar's menus, in their order.
extern const std::array<MenuRow, 4> kMenus;
extern const std::array<SubmenuRow, 3> kSubmenus;
// The menu items in menu order; row i is Command i.
extern const std::array<CommandRow, kCommandCount> kCommands;
extern const std::array<ButtonRow, 13> kButtons;

const CommandRow& CommandInfo(Command command);
// The command's key from the document's table; kNoShortcut for none.
QKeyCombination Shortcut(Command command);

// The built-in text of a language slot (a caption).
QString DefaultCaption(int slot);

}  // namespace tessellon::ui
