// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/command_table.h"

#include <cassert>

#include "language/language_slots.h"

namespace tessellon::ui {

const std::array<MenuRow, 4> kMenus{{
    {Menu::File, "NFile", 24},
    {Menu::Edit, "NEdit", 33},
    {Menu::Games, "NGames", 42},
    {Menu::Help, "NHelp", 50},
}};

const std::array<SubmenuRow, 3> kSubmenus{{
    {Submenu::Placement, Menu::Edit, true, "NPlacement", 73},
    {Submenu::Reduction, Menu::Edit, false, "NColours", 77},
    {Submenu::SortOrder, Menu::Games, true, "NSortOrder", 108},
}};

using enum Command;
using Key = QKeyCombination;

const std::array<CommandRow, kCommandCount> kCommands{{
    {New, Menu::File, false, "NNew", 25, Key(Qt::CTRL | Qt::Key_E), Glyph::New},
    {Open, Menu::File, false, "NOpen", 26, Key(Qt::CTRL | Qt::Key_O), Glyph::Open},
    {Save, Menu::File, false, "NSave", 27, Key(Qt::CTRL | Qt::Key_S), Glyph::Save},
    {SaveAs, Menu::File, false, "NSaveAs", 28, Key(Qt::CTRL | Qt::Key_F), Glyph::SaveAs},
    {ImportImages, Menu::File, true, "NImportImages", 29, Key(Qt::CTRL | Qt::Key_I),
     Glyph::ImportImages},
    {ImportList, Menu::File, false, "NImportList", 30, Key(Qt::CTRL | Qt::Key_T),
     Glyph::ImportList},
    {ImportGames, Menu::File, false, "NImportGames", 83, Key(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
     Glyph::ImportImages},
    {CheckRoms, Menu::File, false, "NCheckRoms", 84, Key(Qt::CTRL | Qt::SHIFT | Qt::Key_K),
     Glyph::ImportList},
    {ExportHtml, Menu::File, false, "NExportHTML", 31, Key(Qt::CTRL | Qt::Key_H),
     Glyph::ExportHtml},
    {ExportCsv, Menu::File, false, "NExportCSV", kExportCsvCaptionSlot, kNoShortcut,
     Glyph::ExportHtml},
    {ExportText, Menu::File, false, "NExportText", kExportTextCaptionSlot, kNoShortcut,
     Glyph::ExportHtml},
    {Exit, Menu::File, true, "NExit", 32, Key(Qt::CTRL | Qt::Key_Q), Glyph::Exit},
    {Undo, Menu::Edit, false, "NUndo", 71, Key(Qt::CTRL | Qt::Key_Z), Glyph::Undo},
    {Redo, Menu::Edit, false, "NRedo", 72, Key(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), Glyph::Redo},
    {CopyName, Menu::Edit, true, "NCopyName", 34, Key(Qt::CTRL | Qt::Key_N), Glyph::Copy},
    {CopyBitmap, Menu::Edit, false, "NCopyBitmap", 35, Key(Qt::CTRL | Qt::Key_B), Glyph::Copy},
    {PastePic, Menu::Edit, false, "NPastePic", 36, Key(Qt::SHIFT | Qt::Key_Insert), Glyph::Paste},
    {DeleteGame, Menu::Edit, true, "NDeleteGame", 37, Key(Qt::SHIFT | Qt::Key_Delete),
     Glyph::Delete},
    {DeleteGames, Menu::Edit, false, "NDeleteGames", 38, Key(Qt::CTRL | Qt::Key_D),
     Glyph::DeleteAll},
    {LoadImage, Menu::Edit, true, "NLoadImage", 39, Key(Qt::CTRL | Qt::Key_L), Glyph::LoadImage},
    {SaveImage, Menu::Edit, false, "NSaveImage", 40, Key(Qt::CTRL | Qt::Key_P), Glyph::SaveImage},
    {Apply, Menu::Edit, true, "NApply", 41, Key(Qt::CTRL | Qt::Key_R), Glyph::Apply},
    {AddGame, Menu::Games, false, "NAddGame", 43, Key(Qt::CTRL | Qt::Key_G), Glyph::Add},
    {InsertGame, Menu::Games, false, "NInsertGame", 44, Key(Qt::CTRL | Qt::Key_Insert),
     Glyph::Insert},
    {Sort, Menu::Games, false, "NSort", 45, Key(Qt::CTRL | Qt::Key_Y), Glyph::Sort},
    {MoveUp, Menu::Games, true, "NMoveUp", 46, Key(Qt::SHIFT | Qt::Key_Up), Glyph::Up},
    {MoveDown, Menu::Games, false, "NMoveDown", 47, Key(Qt::SHIFT | Qt::Key_Down), Glyph::Down},
    {MoveTop, Menu::Games, true, "NMoveTop", 48, Key(Qt::CTRL | Qt::Key_Home), Glyph::Top},
    {MoveBottom, Menu::Games, false, "NMoveBottom", 49, Key(Qt::CTRL | Qt::Key_End), Glyph::Bottom},
    {HelpIndex, Menu::Help, false, "NHelpIndex", 51, Key(Qt::Key_F1), Glyph::Help},
    {About, Menu::Help, false, "NAbout", 53, Key(Qt::Key_F3), Glyph::About},
    {PlaceCrop, Menu::Edit, false, "NPlaceCrop", 74, kNoShortcut, Glyph::None, Submenu::Placement,
     Check::OneOf},
    {PlaceFit, Menu::Edit, false, "NPlaceFit", 75, kNoShortcut, Glyph::None, Submenu::Placement,
     Check::OneOf},
    {PlaceFill, Menu::Edit, false, "NPlaceFill", 76, kNoShortcut, Glyph::None, Submenu::Placement,
     Check::OneOf},
    {PlaceBackground, Menu::Edit, true, "NPlaceBackground", 107, kNoShortcut, Glyph::None,
     Submenu::Placement},
    {ReduceClassic, Menu::Edit, false, "NReduceClassic", 78, kNoShortcut, Glyph::None,
     Submenu::Reduction, Check::OneOf},
    {ReduceBest, Menu::Edit, false, "NReduceBest", 79, kNoShortcut, Glyph::None, Submenu::Reduction,
     Check::OneOf},
    {Dither, Menu::Edit, true, "NDither", 90, kNoShortcut, Glyph::None, Submenu::Reduction,
     Check::Toggle},
    {KeepOriginal, Menu::Edit, true, "NKeepOriginal", 91, kNoShortcut, Glyph::None, Submenu::None,
     Check::Toggle},
    {SortNatural, Menu::Games, false, "NSortNatural", 109, kNoShortcut, Glyph::None,
     Submenu::SortOrder, Check::Toggle},
    {SortIgnoreArticles, Menu::Games, false, "NSortIgnoreArticles", 110, kNoShortcut, Glyph::None,
     Submenu::SortOrder, Check::Toggle},
    {TransliterateTyped, Menu::Edit, false, "NTransliterateTyped", 111, kNoShortcut, Glyph::None,
     Submenu::None, Check::Toggle},
}};

const std::array<ButtonRow, 13> kButtons{{
    {MoveTop, "TopButton", -1, Panel::List, {368, 16, 30, 27}},
    {MoveUp, "UpButton", -1, Panel::List, {368, 49, 30, 27}},
    {MoveDown, "DownButton", -1, Panel::List, {368, 82, 30, 27}},
    {MoveBottom, "BottomButton", -1, Panel::List, {368, 115, 30, 27}},
    {AddGame, "AddButton", 55, Panel::List, {96, 263, 130, 27}},
    {DeleteGame, "DeleteButton", 57, Panel::List, {232, 263, 130, 27}},
    {InsertGame, "InsertButton", 56, Panel::List, {96, 296, 130, 27}},
    {DeleteGames, "DeleteAllButton", 58, Panel::List, {232, 296, 130, 27}},
    {LoadImage, "LoadButton", 62, Panel::Edit, {9, 217, 116, 27}},
    {CopyBitmap, "CopyButton", 64, Panel::Edit, {131, 217, 116, 27}},
    {SaveImage, "SavePicButton", 63, Panel::Edit, {9, 250, 116, 27}},
    {PastePic, "PastePicButton", 65, Panel::Edit, {131, 250, 116, 27}},
    {Apply, "SaveButton", 66, Panel::Edit, {8, 296, 240, 27}},
}};

const CommandRow& CommandInfo(Command command) {
  const CommandRow& row = kCommands[static_cast<std::size_t>(command)];
  assert(row.command == command && "kCommands is in Command order");
  return row;
}

QString DefaultCaption(int slot) {
  const CaptionSlot* caption = FindCaptionSlot(slot);
  assert(caption != nullptr && "every caption has its language slot");
  return caption != nullptr ? caption->DefaultText() : QString();
}

}  // namespace tessellon::ui
