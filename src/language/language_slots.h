// SPDX-License-Identifier: GPL-3.0-or-later
// Which text each line of lang.dat replaces, and the steps that apply a
// LanguageList to the message texts and to the windows' captions.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <span>
#include <string_view>

#include "language/language_list.h"

namespace tessellon {

// Slots 0 to 23 are the message texts (MessageTable), numbered like the lines.
inline constexpr int kMessageSlotCount = 24;

// Lines only the page shows: the invitation in an empty list's place (the
// window's empty list needs none, its File menu is in sight).
inline constexpr int kEmptyListSlot = 202;
inline constexpr std::array kPageOnlySlots = {kEmptyListSlot};

enum class CaptionWindow { Main, About, Progress };

// One caption that a line of the file replaces.
struct CaptionSlot {
  int slot;
  CaptionWindow window;
  // The control's name in its window: a menu, menu item, group box, label or
  // button; "AboutForm" and "ProgressForm" stand for the window caption.
  std::string_view control;

  QString ControlName() const {
    return QString::fromUtf8(control.data(), static_cast<qsizetype>(control.size()));
  }
  // The built-in text (the slot's line of ru.dat); blanks are part of it.
  QString DefaultText() const { return RussianDefault(slot); }
};

// Slots 24 to 79, 83, 84, 90, 91, 107 to 111, 114, 115, 181 to 183 and 218 in slot order. Slot 52
// belongs to no caption and is absent.
extern const std::array<CaptionSlot, 71> kCaptionSlots;

// The table entry for a slot, or nullptr for a slot without a caption.
const CaptionSlot* FindCaptionSlot(int slot);

// The main window's captions, the About window's and the progress window's.
inline constexpr int kMainCaptionFirst = 24;
inline constexpr int kMainCaptionLast = 66;
inline constexpr int kAboutCaptionFirst = 67;
inline constexpr int kAboutCaptionLast = 69;
inline constexpr int kProgressCaptionSlot = 70;
// Main window captions (Undo, Redo) past the other windows' slots.
inline constexpr int kLaterMainCaptionFirst = 71;
inline constexpr int kLaterMainCaptionLast = 72;
// The picture choices' submenus and items.
inline constexpr int kPictureCaptionFirst = 73;
inline constexpr int kPictureCaptionLast = 79;
// The menu items of the ROM card commands.
inline constexpr int kCardCaptionFirst = 83;
inline constexpr int kCardCaptionLast = 84;
// The dithering and keep-the-original toggles.
inline constexpr int kSettingCaptionFirst = 90;
inline constexpr int kSettingCaptionLast = 91;
// The Fit background colour item.
inline constexpr int kBackgroundCaptionSlot = 107;
// The sort order submenu and the transliteration of typed names.
inline constexpr int kNameCaptionFirst = 108;
inline constexpr int kNameCaptionLast = 111;
// The list's CSV and plain-text exports.
inline constexpr int kExportCsvCaptionSlot = 114;
inline constexpr int kExportTextCaptionSlot = 115;
inline constexpr int kExportCaptionFirst = kExportCsvCaptionSlot;
inline constexpr int kExportCaptionLast = kExportTextCaptionSlot;
// File -> Open an earlier save.
inline constexpr int kHistoryCaptionSlot = 181;
// Tidy names and Find duplicates of the Games menu.
inline constexpr int kNameToolCaptionFirst = 182;
inline constexpr int kNameToolCaptionLast = 183;
// The panel's choice that Apply renames the ROM file too.
inline constexpr int kRomChoiceCaptionSlot = 218;
inline constexpr int kRegionOrderCaptionSlot = 227;

using MessageSetter = std::function<void(int slot, const QString& text)>;
using CaptionSetter = std::function<void(const CaptionSlot& caption, const QString& text)>;

// Sets message slots 0, 1, 2, ... 23 in this order from the file's lines, line
// 2 after ExpandLineBreakEscapes, and stops silently at the first line the
// file does not have. Returns true when all 24 were set.
bool ApplyMessageSlots(const LanguageList& list, const MessageSetter& set);
bool ApplyMessageSlots(const LanguageList& list, std::span<QString, kMessageSlotCount> messages);

// Sets the captions of slots first to last in slot order, passing over slots
// without a caption, and stops silently at the first line the file does not
// have. Returns true when the range was applied to its end.
bool ApplyCaptionSlots(const LanguageList& list, int first, int last, const CaptionSetter& set);

// The main window's language step: the messages, then, only when the file has
// all 24 message lines, the captions of slots 24 to 66 and, when the file
// reaches them, those of slots 71 and 72, 73 to 79, 83 and 84, 90 and 91, 107, 108 to
// 111, and 114 and 115. Lines the file lacks leave their texts, and every later one, at the
// default.
void ApplyMainWindowLanguage(const LanguageList& list, const MessageSetter& setMessage,
                             const CaptionSetter& setCaption);

}  // namespace tessellon
