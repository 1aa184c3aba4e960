// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/language_slots.h"

#include <algorithm>

namespace tessellon {

using enum CaptionWindow;

// Rows must stay in ascending slot order, because FindCaptionSlot does a binary search. The size
// is also written in the header and has to change with the rows: with too few rows, the remaining
// entries would be zero-filled and put slot 0 at the end, breaking the order.
const std::array<CaptionSlot, 71> kCaptionSlots{{
    {24, Main, "NFile"},
    {25, Main, "NNew"},
    {26, Main, "NOpen"},
    {27, Main, "NSave"},
    {28, Main, "NSaveAs"},
    {29, Main, "NImportImages"},
    {30, Main, "NImportList"},
    {31, Main, "NExportHTML"},
    {32, Main, "NExit"},
    {33, Main, "NEdit"},
    {34, Main, "NCopyName"},
    {35, Main, "NCopyBitmap"},
    {36, Main, "NPastePic"},
    {37, Main, "NDeleteGame"},
    {38, Main, "NDeleteGames"},
    {39, Main, "NLoadImage"},
    {40, Main, "NSaveImage"},
    {41, Main, "NApply"},
    {42, Main, "NGames"},
    {43, Main, "NAddGame"},
    {44, Main, "NInsertGame"},
    {45, Main, "NSort"},
    {46, Main, "NMoveUp"},
    {47, Main, "NMoveDown"},
    {48, Main, "NMoveTop"},
    {49, Main, "NMoveBottom"},
    {50, Main, "NHelp"},
    {51, Main, "NHelpIndex"},
    {53, Main, "NAbout"},
    {54, Main, "ListGroup"},
    {55, Main, "AddButton"},
    {56, Main, "InsertButton"},
    {57, Main, "DeleteButton"},
    {58, Main, "DeleteAllButton"},
    {59, Main, "EditGroup"},
    {60, Main, "GameNameLabel"},
    {61, Main, "ImageNameLabel"},
    {62, Main, "LoadButton"},
    {63, Main, "SavePicButton"},
    {64, Main, "CopyButton"},
    {65, Main, "PastePicButton"},
    {66, Main, "SaveButton"},
    {67, About, "AboutForm"},
    {68, About, "TextLabel"},
    {69, About, "CloseButton"},
    {70, Progress, "ProgressForm"},
    {71, Main, "NUndo"},
    {72, Main, "NRedo"},
    {73, Main, "NPlacement"},
    {74, Main, "NPlaceCrop"},
    {75, Main, "NPlaceFit"},
    {76, Main, "NPlaceFill"},
    {77, Main, "NColours"},
    {78, Main, "NReduceClassic"},
    {79, Main, "NReduceBest"},
    {83, Main, "NImportGames"},
    {84, Main, "NCheckRoms"},
    {90, Main, "NDither"},
    {91, Main, "NKeepOriginal"},
    {107, Main, "NPlaceBackground"},
    {108, Main, "NSortOrder"},
    {109, Main, "NSortNatural"},
    {110, Main, "NSortIgnoreArticles"},
    {111, Main, "NTransliterateTyped"},
    {114, Main, "NExportCSV"},
    {115, Main, "NExportText"},
    {181, Main, "NOpenEarlier"},
    {182, Main, "NTidyNames"},
    {183, Main, "NFindDuplicates"},
    {218, Main, "RomWithName"},
    {kRegionOrderCaptionSlot, Main, "NRegionOrder"},
}};

const CaptionSlot* FindCaptionSlot(int slot) {
  const auto it = std::lower_bound(kCaptionSlots.begin(), kCaptionSlots.end(), slot,
                                   [](const CaptionSlot& c, int s) { return c.slot < s; });
  // The search stops at the first row whose slot is not below the one asked for, so it still has
  // to be compared. Slot 52 lands on the row of 53 and gives nullptr; a slot above the last row
  // gives end(), which is tested before it is read. The pointer refers to the table itself, so the
  // caller doesn't own it.
  return it != kCaptionSlots.end() && it->slot == slot ? &*it : nullptr;
}

bool ApplyMessageSlots(const LanguageList& list, const MessageSetter& set) {
  // Texts set before the missing line stay set: a file of 10 lines replaces slots 0 to 9, then
  // slot 10 ends the loop with false. An empty line is present, so it makes its text empty.
  for (int slot = 0; slot < kMessageSlotCount; ++slot) {
    std::optional<QString> line = list.Line(slot);
    if (!line) return false;
    set(slot, slot == kAllowedCharsSlot ? ExpandLineBreakEscapes(std::move(*line)) : *line);
  }
  return true;
}

bool ApplyMessageSlots(const LanguageList& list, std::span<QString, kMessageSlotCount> messages) {
  // The slots passed on run from 0 to kMessageSlotCount - 1, so they fit the span's fixed length
  // without a check.
  return ApplyMessageSlots(list, [&](int slot, const QString& text) { messages[slot] = text; });
}

bool ApplyCaptionSlots(const LanguageList& list, int first, int last, const CaptionSetter& set) {
  for (int slot = first; slot <= last; ++slot) {
    // The table is asked before the file, so a slot without a caption is neither set nor able to
    // end the run. A range with first above last sets nothing and returns true.
    const CaptionSlot* caption = FindCaptionSlot(slot);
    if (!caption) continue;
    const std::optional<QString> line = list.Line(slot);
    if (!line) return false;
    set(*caption, *line);
  }
  return true;
}

void ApplyMainWindowLanguage(const LanguageList& list, const MessageSetter& setMessage,
                             const CaptionSetter& setCaption) {
  // The ranges run in ascending slot order, and a file's lines have no gaps, so the first missing
  // line means that all later slots are missing too and each step may return at once. A file of 80
  // lines holds slots 0 to 79: it fills everything up to the picture captions, then stops at slot
  // 83. A new range belongs at its place in this order.
  if (!ApplyMessageSlots(list, setMessage)) return;
  if (!ApplyCaptionSlots(list, kMainCaptionFirst, kMainCaptionLast, setCaption)) return;
  // Slots 67 to 70, between this range and the one before, belong to the About and progress
  // windows. They are left out so that setCaption receives rows of the main window only.
  if (!ApplyCaptionSlots(list, kLaterMainCaptionFirst, kLaterMainCaptionLast, setCaption)) return;
  if (!ApplyCaptionSlots(list, kPictureCaptionFirst, kPictureCaptionLast, setCaption)) return;
  if (!ApplyCaptionSlots(list, kCardCaptionFirst, kCardCaptionLast, setCaption)) return;
  if (!ApplyCaptionSlots(list, kSettingCaptionFirst, kSettingCaptionLast, setCaption)) return;
  if (!ApplyCaptionSlots(list, kBackgroundCaptionSlot, kBackgroundCaptionSlot, setCaption)) return;
  if (!ApplyCaptionSlots(list, kNameCaptionFirst, kNameCaptionLast, setCaption)) return;
  if (!ApplyCaptionSlots(list, kExportCaptionFirst, kExportCaptionLast, setCaption)) return;
  if (!ApplyCaptionSlots(list, kHistoryCaptionSlot, kHistoryCaptionSlot, setCaption)) return;
  if (!ApplyCaptionSlots(list, kNameToolCaptionFirst, kNameToolCaptionLast, setCaption)) return;
  if (!ApplyCaptionSlots(list, kRomChoiceCaptionSlot, kRomChoiceCaptionSlot, setCaption)) return;
  // Nothing follows this range, so its result isn't needed.
  ApplyCaptionSlots(list, kRegionOrderCaptionSlot, kRegionOrderCaptionSlot, setCaption);
}

}  // namespace tessellon
