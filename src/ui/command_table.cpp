// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/command_table.h"

#include <QKeySequence>
#include <cassert>

#include "editor/editor_document.h"
#include "language/language_slots.h"
#include "ui/about_form.h"
#include "ui/batch_commands.h"
#include "ui/card_commands.h"
#include "ui/main_form.h"
#include "ui/name_tools.h"
#include "ui/region_order.h"

namespace tessellon::ui {

namespace {

// What runs a command: the window's own slot, or the slot of the part that
// the window was given for it (nothing while the window has none).
template <void (MainForm::*slot)()>
void Run(MainForm& window) {
  (window.*slot)();
}

// The slot is a template argument, not a captured value, so each instantiation is a plain function
// that fits the CommandHandler pointer. The part is looked up at every run, so it may be given to
// the window after the tables exist.
template <void (BatchCommands::*slot)()>
void Batch(MainForm& window) {
  if (BatchCommands* batch = window.parts().batch) (batch->*slot)();
}

// The same for the ROM card commands: Card<&CardCommands::NCheckRomsClick> is a function of its
// own that takes only the window.
template <void (CardCommands::*slot)()>
void Card(MainForm& window) {
  if (CardCommands* card = window.parts().card) (card->*slot)();
}

// A plain function is enough here, as one command alone uses the About part.
void ShowAbout(MainForm& window) {
  if (AboutForm* about = window.parts().about) about->NAboutClick();
}

}  // namespace

// The number is the language slot of the menu's caption.
const std::array<MenuRow, 4> kMenus{{
    {Menu::File, "NFile", 24},
    {Menu::Edit, "NEdit", 33},
    {Menu::Games, "NGames", 42},
    {Menu::Help, "NHelp", 50},
}};

// A submenu's menu has to agree with the menu of the rows that name it: the Placement and
// Reduction items are Menu::Edit rows, the SortOrder items Menu::Games rows. The flag asks for a
// separator above the submenu.
const std::array<SubmenuRow, 3> kSubmenus{{
    {Submenu::Placement, Menu::Edit, true, "NPlacement", 73},
    {Submenu::Reduction, Menu::Edit, false, "NColours", 77},
    {Submenu::SortOrder, Menu::Games, true, "NSortOrder", 108},
}};

using enum Command;

// The order serves two purposes: it is the order of the items within their menus and the index by
// which CommandInfo() finds a row, so a row moves only together with its Command value. Rows that
// end at the handler stand directly in their menu and show no setting. Several rows share a slot,
// such as PictureChoiceClick; a handler receives only the window, not the row that started it. In
// Reduction the two OneOf rows exclude each other, while Dither is a Toggle and stays independent
// of them.
constexpr std::array<CommandRow, kCommandCount> kCommands{{
    {New, Menu::File, false, "NNew", 25, Glyph::New, Run<&MainForm::NNewClick>},
    {Open, Menu::File, false, "NOpen", 26, Glyph::Open, Run<&MainForm::NOpenClick>},
    {Save, Menu::File, false, "NSave", 27, Glyph::Save, Run<&MainForm::NSaveClick>},
    {SaveAs, Menu::File, false, "NSaveAs", 28, Glyph::SaveAs, Run<&MainForm::NSaveAsClick>},
    {OpenEarlier, Menu::File, false, "NOpenEarlier", kHistoryCaptionSlot, Glyph::None,
     Run<&MainForm::NOpenEarlierClick>},
    {ImportImages, Menu::File, true, "NImportImages", 29, Glyph::ImportImages,
     Batch<&BatchCommands::NImportImagesClick>},
    {ImportList, Menu::File, false, "NImportList", 30, Glyph::ImportList,
     Batch<&BatchCommands::NImportListClick>},
    {ImportGames, Menu::File, false, "NImportGames", 83, Glyph::ImportImages,
     Card<&CardCommands::NImportGamesClick>},
    {CheckRoms, Menu::File, false, "NCheckRoms", 84, Glyph::ImportList,
     Card<&CardCommands::NCheckRomsClick>},
    {ExportHtml, Menu::File, false, "NExportHTML", 31, Glyph::ExportHtml,
     Batch<&BatchCommands::NExportHTMLClick>},
    {ExportCsv, Menu::File, false, "NExportCSV", kExportCsvCaptionSlot, Glyph::ExportHtml,
     Batch<&BatchCommands::NExportCSVClick>},
    {ExportText, Menu::File, false, "NExportText", kExportTextCaptionSlot, Glyph::ExportHtml,
     Batch<&BatchCommands::NExportTextClick>},
    {Exit, Menu::File, true, "NExit", 32, Glyph::Exit, Run<&MainForm::NExitClick>},
    {Undo, Menu::Edit, false, "NUndo", 71, Glyph::Undo, Run<&MainForm::NUndoClick>},
    {Redo, Menu::Edit, false, "NRedo", 72, Glyph::Redo, Run<&MainForm::NRedoClick>},
    {CopyName, Menu::Edit, true, "NCopyName", 34, Glyph::Copy, Run<&MainForm::NCopyNameClick>},
    {CopyBitmap, Menu::Edit, false, "NCopyBitmap", 35, Glyph::Copy,
     Run<&MainForm::CopyButtonClick>},
    {PastePic, Menu::Edit, false, "NPastePic", 36, Glyph::Paste,
     Run<&MainForm::PastePicButtonClick>},
    {DeleteGame, Menu::Edit, true, "NDeleteGame", 37, Glyph::Delete,
     Run<&MainForm::DeleteButtonClick>},
    {DeleteGames, Menu::Edit, false, "NDeleteGames", 38, Glyph::DeleteAll,
     Run<&MainForm::DeleteAllButtonClick>},
    {LoadImage, Menu::Edit, true, "NLoadImage", 39, Glyph::LoadImage,
     Run<&MainForm::LoadButtonClick>},
    {SaveImage, Menu::Edit, false, "NSaveImage", 40, Glyph::SaveImage,
     Run<&MainForm::SavePicButtonClick>},
    {Apply, Menu::Edit, true, "NApply", 41, Glyph::Apply, Run<&MainForm::SaveButtonClick>},
    {AddGame, Menu::Games, false, "NAddGame", 43, Glyph::Add, Run<&MainForm::AddButtonClick>},
    {InsertGame, Menu::Games, false, "NInsertGame", 44, Glyph::Insert,
     Run<&MainForm::InsertButtonClick>},
    {Sort, Menu::Games, false, "NSort", 45, Glyph::Sort, Run<&MainForm::NSortClick>},
    {MoveUp, Menu::Games, true, "NMoveUp", 46, Glyph::Up, Run<&MainForm::UpButtonClick>},
    {MoveDown, Menu::Games, false, "NMoveDown", 47, Glyph::Down, Run<&MainForm::DownButtonClick>},
    {MoveTop, Menu::Games, true, "NMoveTop", 48, Glyph::Top, Run<&MainForm::TopButtonClick>},
    {MoveBottom, Menu::Games, false, "NMoveBottom", 49, Glyph::Bottom,
     Run<&MainForm::BottomButtonClick>},
    {HelpIndex, Menu::Help, false, "NHelpIndex", 51, Glyph::Help, Run<&MainForm::NHelpIndexClick>},
    {About, Menu::Help, false, "NAbout", 53, Glyph::About, ShowAbout},
    {PlaceCrop, Menu::Edit, false, "NPlaceCrop", 74, Glyph::None,
     Run<&MainForm::PictureChoiceClick>, Submenu::Placement, Check::OneOf},
    {PlaceFit, Menu::Edit, false, "NPlaceFit", 75, Glyph::None, Run<&MainForm::PictureChoiceClick>,
     Submenu::Placement, Check::OneOf},
    {PlaceFill, Menu::Edit, false, "NPlaceFill", 76, Glyph::None,
     Run<&MainForm::PictureChoiceClick>, Submenu::Placement, Check::OneOf},
    {PlaceBackground, Menu::Edit, true, "NPlaceBackground", 107, Glyph::None,
     Run<&MainForm::NPlaceBackgroundClick>, Submenu::Placement},
    {ReduceClassic, Menu::Edit, false, "NReduceClassic", 78, Glyph::None,
     Run<&MainForm::PictureChoiceClick>, Submenu::Reduction, Check::OneOf},
    {ReduceBest, Menu::Edit, false, "NReduceBest", 79, Glyph::None,
     Run<&MainForm::PictureChoiceClick>, Submenu::Reduction, Check::OneOf},
    {Dither, Menu::Edit, true, "NDither", 90, Glyph::None, Run<&MainForm::PictureChoiceClick>,
     Submenu::Reduction, Check::Toggle},
    {KeepOriginal, Menu::Edit, true, "NKeepOriginal", 91, Glyph::None,
     Run<&MainForm::NKeepOriginalClick>, Submenu::None, Check::Toggle},
    {SortNatural, Menu::Games, false, "NSortNatural", 109, Glyph::None,
     Run<&MainForm::NameChoiceClick>, Submenu::SortOrder, Check::Toggle},
    {SortIgnoreArticles, Menu::Games, false, "NSortIgnoreArticles", 110, Glyph::None,
     Run<&MainForm::NameChoiceClick>, Submenu::SortOrder, Check::Toggle},
    {TransliterateTyped, Menu::Edit, false, "NTransliterateTyped", 111, Glyph::None,
     Run<&MainForm::NameChoiceClick>, Submenu::None, Check::Toggle},
    {TidyNames, Menu::Games, true, "NTidyNames", kTidyNamesCaptionSlot, Glyph::Sort,
     Run<&MainForm::NTidyNamesClick>},
    {FindDuplicates, Menu::Games, false, "NFindDuplicates", kFindDuplicatesCaptionSlot, Glyph::Copy,
     Run<&MainForm::NFindDuplicatesClick>},
    {RegionOrder, Menu::Edit, true, "NRegionOrder", kRegionOrderCaptionSlot, Glyph::None,
     Run<&MainForm::NRegionOrderClick>},
}};

// A button names a Command and has a caption slot of its own, apart from the menu item's: AddGame
// is slot 43 in the menu and 55 here. The last two numbers are row and column, counted from 0 in
// each panel, so a cell may be used once per panel. The array size must follow the rows: with a
// larger size the remaining rows would be zeroed, with a null object name and Command 0.
const std::array<ButtonRow, 13> kButtons{{
    {MoveTop, "TopButton", -1, Panel::Moves, 0, 0},
    {MoveUp, "UpButton", -1, Panel::Moves, 1, 0},
    {MoveDown, "DownButton", -1, Panel::Moves, 2, 0},
    {MoveBottom, "BottomButton", -1, Panel::Moves, 3, 0},
    {AddGame, "AddButton", 55, Panel::List, 0, 0},
    {DeleteGame, "DeleteButton", 57, Panel::List, 0, 1},
    {InsertGame, "InsertButton", 56, Panel::List, 1, 0},
    {DeleteGames, "DeleteAllButton", 58, Panel::List, 1, 1},
    {LoadImage, "LoadButton", 62, Panel::Edit, 0, 0},
    {CopyBitmap, "CopyButton", 64, Panel::Edit, 0, 1},
    {SaveImage, "SavePicButton", 63, Panel::Edit, 1, 0},
    {PastePic, "PastePicButton", 65, Panel::Edit, 1, 1},
    {Apply, "SaveButton", 66, Panel::Edit, 2, 0},
}};

// Row i is Command i, so a command finds its row by its value.
static_assert([] {
  // Swapping two rows stops the build. So does a new Command without a row: the array grows with
  // kCommandCount, its last row is zero-filled and holds Command 0, which does not match its
  // index.
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    if (kCommands[i].command != static_cast<Command>(i)) return false;
  }
  return true;
}());

// Direct indexing, which the check above makes correct. The value has to be a real command below
// kCommandCount, as nothing here tests the range.
const CommandRow& CommandInfo(Command command) {
  return kCommands[static_cast<std::size_t>(command)];
}

// Translates the key text of the document's table into the single key combination that a menu item
// takes.
QKeyCombination Shortcut(Command command) {
  const std::string_view key = editor::KeyOf(command);
  // An empty text is the normal case of a command without a key, so it returns before the
  // assertion below.
  if (key.empty()) return kNoShortcut;
  // The length is passed along because a string_view need not end in a null character.
  // PortableText reads the key names the same way on every platform and in every interface
  // language.
  const QKeySequence sequence =
      QKeySequence::fromString(QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size())),
                               QKeySequence::PortableText);
  // A QKeySequence can hold up to four combinations. A text such as "Ctrl+K, Ctrl+S" counts 2: it
  // stops a debug build here, and with assertions off the command gets no shortcut rather than
  // half of one.
  assert(sequence.count() == 1 && "every key is one key combination");
  return sequence.count() == 1 ? sequence[0] : kNoShortcut;
}

// Returns the built-in text, not a line of a loaded language file.
QString DefaultCaption(int slot) {
  const CaptionSlot* caption = FindCaptionSlot(slot);
  // An unknown slot is a mistake in the tables above. With assertions off it gives an empty
  // caption instead of following a null pointer.
  assert(caption != nullptr && "every caption has its language slot");
  return caption != nullptr ? caption->DefaultText() : QString();
}

}  // namespace tessellon::ui
