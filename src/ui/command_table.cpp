// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/command_table.h"

#include <cassert>

#include "editor/editor_document.h"
#include "language/language_slots.h"
#include "ui/about_form.h"
#include "ui/batch_commands.h"
#include "ui/card_commands.h"
#include "ui/main_form.h"

namespace tessellon::ui {

namespace {

// What runs a command: the window's own slot, or the slot of the part that
// the window was given for it (nothing while the window has none).
template <void (MainForm::*slot)()>
void Run(MainForm& window) {
  (window.*slot)();
}

// The slot is a template argument, so each use in the command table is a plain function that takes
// only the window. That lets the slots of different classes share one field of the row.
template <void (BatchCommands::*slot)()>
void Batch(MainForm& window) {
  // The window is asked for the part on each run, not when the table is built, so a part given to
  // it later is still found.
  if (BatchCommands* batch = window.parts().batch) (batch->*slot)();
}

// The same for the ROM card commands, ImportGames and CheckRoms. It is a template of its own
// because the member pointer's type names the class.
template <void (CardCommands::*slot)()>
void Card(MainForm& window) {
  if (CardCommands* card = window.parts().card) (card->*slot)();
}

// Needs no template, as the About row alone uses it. Like the two above it does nothing while the
// window has no such part.
void ShowAbout(MainForm& window) {
  if (AboutForm* about = window.parts().about) about->NAboutClick();
}

// When a command may run.
using editor::EditorDocument;
// Ignores the document and takes it only to have the signature the rows expect. The conditions
// below wrap the document's own queries for the same reason; they keep no state, so the answer is
// that of the moment they are called.
constexpr bool Always(const EditorDocument&) { return true; }
// For the commands that work on one game: copying, loading, saving or applying its data, deleting
// it and moving it.
bool HasCurrent(const EditorDocument& document) { return document.HasCurrent(); }
// For the commands that take the whole list, the three exports and DeleteGames, whichever game is
// current.
bool HasGames(const EditorDocument& document) { return document.Count() > 0; }
// Sort asks for two games at least, since a list of none or one is already in order.
bool SeveralGames(const EditorDocument& document) { return document.Count() > 1; }
bool CanUndo(const EditorDocument& document) { return document.CanUndo(); }
bool CanRedo(const EditorDocument& document) { return document.CanRedo(); }
// Dithering is a step of the better colour reduction only.
bool BestColours(const EditorDocument& document) {
  return document.Choices().reduction == ColourReduction::Best;
}

}  // namespace

// The row count is written out: a further row does not compile until it is raised, while a count
// set too high leaves a value-initialised row at the end.
const std::array<MenuRow, 4> kMenus{{
    {Menu::File, "NFile", 24},
    {Menu::Edit, "NEdit", 33},
    {Menu::Games, "NGames", 42},
    {Menu::Help, "NHelp", 50},
}};

// A command joins a submenu by naming it in its own row of kCommands. Keep the menu here and the
// menu in those rows the same: the Placement and Reduction commands say Edit, the SortOrder ones
// say Games.
const std::array<SubmenuRow, 3> kSubmenus{{
    {Submenu::Placement, Menu::Edit, true, "NPlacement", 73},
    {Submenu::Reduction, Menu::Edit, false, "NColours", 77},
    {Submenu::SortOrder, Menu::Games, true, "NSortOrder", 108},
}};

using enum Command;
using Key = QKeyCombination;

// One row holds what the window needs for a command: menu, object name, caption slot, shortcut,
// glyph, what runs it and when it may run. Submenu and check kind come last and may be left out.
// Rows follow the order of Command, not that of the menus, because CommandInfo uses the value as
// the index; a new command goes to the same place in both. The table is constexpr so that the
// check below can read it. Several rows share a slot, such as PictureChoiceClick, and Run does not
// tell it which row was chosen.
constexpr std::array<CommandRow, kCommandCount> kCommands{{
    {New, Menu::File, false, "NNew", 25, Key(Qt::CTRL | Qt::Key_E), Glyph::New,
     Run<&MainForm::NNewClick>, Always},
    {Open, Menu::File, false, "NOpen", 26, Key(Qt::CTRL | Qt::Key_O), Glyph::Open,
     Run<&MainForm::NOpenClick>, Always},
    {Save, Menu::File, false, "NSave", 27, Key(Qt::CTRL | Qt::Key_S), Glyph::Save,
     Run<&MainForm::NSaveClick>, Always},
    {SaveAs, Menu::File, false, "NSaveAs", 28, Key(Qt::CTRL | Qt::Key_F), Glyph::SaveAs,
     Run<&MainForm::NSaveAsClick>, Always},
    {ImportImages, Menu::File, true, "NImportImages", 29, Key(Qt::CTRL | Qt::Key_I),
     Glyph::ImportImages, Batch<&BatchCommands::NImportImagesClick>, Always},
    {ImportList, Menu::File, false, "NImportList", 30, Key(Qt::CTRL | Qt::Key_T), Glyph::ImportList,
     Batch<&BatchCommands::NImportListClick>, Always},
    {ImportGames, Menu::File, false, "NImportGames", 83, Key(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
     Glyph::ImportImages, Card<&CardCommands::NImportGamesClick>, Always},
    {CheckRoms, Menu::File, false, "NCheckRoms", 84, Key(Qt::CTRL | Qt::SHIFT | Qt::Key_K),
     Glyph::ImportList, Card<&CardCommands::NCheckRomsClick>, Always},
    {ExportHtml, Menu::File, false, "NExportHTML", 31, Key(Qt::CTRL | Qt::Key_H), Glyph::ExportHtml,
     Batch<&BatchCommands::NExportHTMLClick>, HasGames},
    {ExportCsv, Menu::File, false, "NExportCSV", kExportCsvCaptionSlot, kNoShortcut,
     Glyph::ExportHtml, Batch<&BatchCommands::NExportCSVClick>, HasGames},
    {ExportText, Menu::File, false, "NExportText", kExportTextCaptionSlot, kNoShortcut,
     Glyph::ExportHtml, Batch<&BatchCommands::NExportTextClick>, HasGames},
    {Exit, Menu::File, true, "NExit", 32, Key(Qt::CTRL | Qt::Key_Q), Glyph::Exit,
     Run<&MainForm::NExitClick>, Always},
    {Undo, Menu::Edit, false, "NUndo", 71, Key(Qt::CTRL | Qt::Key_Z), Glyph::Undo,
     Run<&MainForm::NUndoClick>, CanUndo},
    {Redo, Menu::Edit, false, "NRedo", 72, Key(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), Glyph::Redo,
     Run<&MainForm::NRedoClick>, CanRedo},
    {CopyName, Menu::Edit, true, "NCopyName", 34, Key(Qt::CTRL | Qt::Key_N), Glyph::Copy,
     Run<&MainForm::NCopyNameClick>, HasCurrent},
    {CopyBitmap, Menu::Edit, false, "NCopyBitmap", 35, Key(Qt::CTRL | Qt::Key_B), Glyph::Copy,
     Run<&MainForm::CopyButtonClick>, HasCurrent},
    {PastePic, Menu::Edit, false, "NPastePic", 36, Key(Qt::SHIFT | Qt::Key_Insert), Glyph::Paste,
     Run<&MainForm::PastePicButtonClick>, HasCurrent},
    {DeleteGame, Menu::Edit, true, "NDeleteGame", 37, Key(Qt::SHIFT | Qt::Key_Delete),
     Glyph::Delete, Run<&MainForm::DeleteButtonClick>, HasCurrent},
    {DeleteGames, Menu::Edit, false, "NDeleteGames", 38, Key(Qt::CTRL | Qt::Key_D),
     Glyph::DeleteAll, Run<&MainForm::DeleteAllButtonClick>, HasGames},
    {LoadImage, Menu::Edit, true, "NLoadImage", 39, Key(Qt::CTRL | Qt::Key_L), Glyph::LoadImage,
     Run<&MainForm::LoadButtonClick>, HasCurrent},
    {SaveImage, Menu::Edit, false, "NSaveImage", 40, Key(Qt::CTRL | Qt::Key_P), Glyph::SaveImage,
     Run<&MainForm::SavePicButtonClick>, HasCurrent},
    {Apply, Menu::Edit, true, "NApply", 41, Key(Qt::CTRL | Qt::Key_R), Glyph::Apply,
     Run<&MainForm::SaveButtonClick>, HasCurrent},
    {AddGame, Menu::Games, false, "NAddGame", 43, Key(Qt::CTRL | Qt::Key_G), Glyph::Add,
     Run<&MainForm::AddButtonClick>, Always},
    {InsertGame, Menu::Games, false, "NInsertGame", 44, Key(Qt::CTRL | Qt::Key_Insert),
     Glyph::Insert, Run<&MainForm::InsertButtonClick>, Always},
    {Sort, Menu::Games, false, "NSort", 45, Key(Qt::CTRL | Qt::Key_Y), Glyph::Sort,
     Run<&MainForm::NSortClick>, SeveralGames},
    {MoveUp, Menu::Games, true, "NMoveUp", 46, Key(Qt::SHIFT | Qt::Key_Up), Glyph::Up,
     Run<&MainForm::UpButtonClick>, HasCurrent},
    {MoveDown, Menu::Games, false, "NMoveDown", 47, Key(Qt::SHIFT | Qt::Key_Down), Glyph::Down,
     Run<&MainForm::DownButtonClick>, HasCurrent},
    {MoveTop, Menu::Games, true, "NMoveTop", 48, Key(Qt::CTRL | Qt::Key_Home), Glyph::Top,
     Run<&MainForm::TopButtonClick>, HasCurrent},
    {MoveBottom, Menu::Games, false, "NMoveBottom", 49, Key(Qt::CTRL | Qt::Key_End), Glyph::Bottom,
     Run<&MainForm::BottomButtonClick>, HasCurrent},
    {HelpIndex, Menu::Help, false, "NHelpIndex", 51, Key(Qt::Key_F1), Glyph::Help,
     Run<&MainForm::NHelpIndexClick>, Always},
    {About, Menu::Help, false, "NAbout", 53, Key(Qt::Key_F3), Glyph::About, ShowAbout, Always},
    {PlaceCrop, Menu::Edit, false, "NPlaceCrop", 74, kNoShortcut, Glyph::None,
     Run<&MainForm::PictureChoiceClick>, Always, Submenu::Placement, Check::OneOf},
    {PlaceFit, Menu::Edit, false, "NPlaceFit", 75, kNoShortcut, Glyph::None,
     Run<&MainForm::PictureChoiceClick>, Always, Submenu::Placement, Check::OneOf},
    {PlaceFill, Menu::Edit, false, "NPlaceFill", 76, kNoShortcut, Glyph::None,
     Run<&MainForm::PictureChoiceClick>, Always, Submenu::Placement, Check::OneOf},
    {PlaceBackground, Menu::Edit, true, "NPlaceBackground", 107, kNoShortcut, Glyph::None,
     Run<&MainForm::NPlaceBackgroundClick>, Always, Submenu::Placement},
    {ReduceClassic, Menu::Edit, false, "NReduceClassic", 78, kNoShortcut, Glyph::None,
     Run<&MainForm::PictureChoiceClick>, Always, Submenu::Reduction, Check::OneOf},
    {ReduceBest, Menu::Edit, false, "NReduceBest", 79, kNoShortcut, Glyph::None,
     Run<&MainForm::PictureChoiceClick>, Always, Submenu::Reduction, Check::OneOf},
    {Dither, Menu::Edit, true, "NDither", 90, kNoShortcut, Glyph::None,
     Run<&MainForm::PictureChoiceClick>, BestColours, Submenu::Reduction, Check::Toggle},
    {KeepOriginal, Menu::Edit, true, "NKeepOriginal", 91, kNoShortcut, Glyph::None,
     Run<&MainForm::NKeepOriginalClick>, Always, Submenu::None, Check::Toggle},
    {SortNatural, Menu::Games, false, "NSortNatural", 109, kNoShortcut, Glyph::None,
     Run<&MainForm::NameChoiceClick>, Always, Submenu::SortOrder, Check::Toggle},
    {SortIgnoreArticles, Menu::Games, false, "NSortIgnoreArticles", 110, kNoShortcut, Glyph::None,
     Run<&MainForm::NameChoiceClick>, Always, Submenu::SortOrder, Check::Toggle},
    {TransliterateTyped, Menu::Edit, false, "NTransliterateTyped", 111, kNoShortcut, Glyph::None,
     Run<&MainForm::NameChoiceClick>, Always, Submenu::None, Check::Toggle},
}};

// Buttons are a second way to commands that already have a row above, so the action comes from
// there and only name, caption, panel and place are given here. Places are x, y, width and height,
// counted separately for each panel: InsertButton and SaveButton would overlap if they shared one
// origin. Neighbours are 6 apart: a move button at 16 with height 27 ends at 43 and the next
// starts at 49; AddButton ends at 96 + 130 = 226 and DeleteButton starts at 232.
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

// Row i is Command i, so a command finds its row by its value.
static_assert([] {
  // Runs at compile time, so a misplaced row stops the build instead of making one command act as
  // another. With New and Open swapped, row 0 would hold Open and fail at once; a row left out in
  // the middle moves the later ones up by one and fails the same way.
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    if (kCommands[i].command != static_cast<Command>(i)) return false;
  }
  return true;
}());

// The value is used as the index without a range check, so pass only commands that have a row. The
// reference is to the static table and stays valid.
const CommandRow& CommandInfo(Command command) {
  return kCommands[static_cast<std::size_t>(command)];
}

// The text built into the caption table for this slot, not one read from a language file.
QString DefaultCaption(int slot) {
  const CaptionSlot* caption = FindCaptionSlot(slot);
  // The assert stops a debug build at a slot without a caption. With NDEBUG it is gone, so the
  // return tests the pointer again and gives an empty string rather than following null.
  assert(caption != nullptr && "every caption has its language slot");
  return caption != nullptr ? caption->DefaultText() : QString();
}

}  // namespace tessellon::ui
