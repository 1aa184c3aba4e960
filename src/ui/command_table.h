// SPDX-License-Identifier: GPL-3.0-or-later
// Every command of the main window in one table: its menu, shortcut, icon,
// object name, the language slot whose built-in text is its caption, what
// runs it and when it may run. The menus and the buttons are built from here
// and nowhere else, and every action's enabled state comes from here.
#pragma once

#include <QKeyCombination>
#include <QRect>
#include <QString>
#include <array>
#include <span>

#include "ui/command_icons.h"

namespace tessellon::editor {
class EditorDocument;
}

namespace tessellon::ui {

class MainForm;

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
  ExportCsv,
  ExportText,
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
  // How pictures come in and how the list is saved: checkable items.
  PlaceCrop,
  PlaceFit,
  PlaceFill,
  PlaceBackground,
  ReduceClassic,
  ReduceBest,
  Dither,
  KeepOriginal,
  // How names are sorted and typed names taken: checkable items.
  SortNatural,
  SortIgnoreArticles,
  TransliterateTyped,
};
inline constexpr int kCommandCount = static_cast<int>(Command::TransliterateTyped) + 1;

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
// Whether the command may run on the document as it stands.
using CommandEnabled = bool (*)(const editor::EditorDocument& document);

struct CommandRow {
  Command command;
  Menu menu;
  bool separatorBefore;  // a line above the item in its menu
  const char* objectName;
  int slot;
  QKeyCombination shortcut;
  Glyph glyph;
  CommandHandler handler;
  CommandEnabled enabled;
  Submenu submenu = Submenu::None;
  Check check = Check::None;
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
extern const std::array<SubmenuRow, 3> kSubmenus;
// The menu items in menu order; row i is Command i.
extern const std::array<CommandRow, kCommandCount> kCommands;
extern const std::array<ButtonRow, 13> kButtons;

const CommandRow& CommandInfo(Command command);

// The built-in text of a language slot (a caption).
QString DefaultCaption(int slot);

}  // namespace tessellon::ui
