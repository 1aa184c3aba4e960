// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/language_slots.h"

#include <algorithm>

namespace tessellon {

using enum CaptionWindow;

// Maps line numbers of a language list to the captions and message texts they replace, and hands
// each text to a callback. FindCaptionSlot searches the table, ApplyCaptionSlots walks a range of
// numbers through it, and ApplyMainWindowLanguage chains the message step and the caption ranges,
// going on only while each returns true. Nothing but this constant table is shared, so the effects
// are those of the setters. Entries must stay in ascending slot order for the binary search. The
// array size must match too: with too few entries, zeroed ones with slot 0 would fill the end and
// break that order.
const std::array<CaptionSlot, 66> kCaptionSlots{{
    {24, Main, "NFile", "&Файл"},
    {25, Main, "NNew", "Новый"},
    {26, Main, "NOpen", "Открыть..."},
    {27, Main, "NSave", "Сохранить"},
    {28, Main, "NSaveAs", "Сохранить как..."},
    {29, Main, "NImportImages", "Импорт изображений"},
    {30, Main, "NImportList", "Импорт списка файлов"},
    {31, Main, "NExportHTML", "Экспорт в HTML"},
    {32, Main, "NExit", "Выход"},
    {33, Main, "NEdit", "&Правка"},
    {34, Main, "NCopyName", "Копировать имя"},
    {35, Main, "NCopyBitmap", "Копировать изображение"},
    {36, Main, "NPastePic", "Вставить изображение"},
    {37, Main, "NDeleteGame", "Удалить"},
    {38, Main, "NDeleteGames", "Удалить все"},
    {39, Main, "NLoadImage", "Загрузить изображение"},
    {40, Main, "NSaveImage", "Сохранить изображение"},
    {41, Main, "NApply", "Применить (сохранить)"},
    {42, Main, "NGames", "&Игры"},
    {43, Main, "NAddGame", "Добавить запись"},
    {44, Main, "NInsertGame", "Вставить запись"},
    {45, Main, "NSort", "Сортировать по имени"},
    {46, Main, "NMoveUp", "Переместить вверх"},
    {47, Main, "NMoveDown", "Переместить вниз"},
    {48, Main, "NMoveTop", "Переместить в начало"},
    {49, Main, "NMoveBottom", "Переместить в конец"},
    {50, Main, "NHelp", "&Справка"},
    {51, Main, "NHelpIndex", "Общие инструкции"},
    {53, Main, "NAbout", "О программе"},
    {54, Main, "ListGroup", " Список игр: "},
    {55, Main, "AddButton", "Добавить игру"},
    {56, Main, "InsertButton", "Вставить игру"},
    {57, Main, "DeleteButton", "Удалить игру"},
    {58, Main, "DeleteAllButton", "Очистить список"},
    {59, Main, "EditGroup", " Редактирование игры: "},
    {60, Main, "GameNameLabel", "Название:"},
    {61, Main, "ImageNameLabel", "Изображение:"},
    {62, Main, "LoadButton", "Загрузить..."},
    {63, Main, "SavePicButton", "Сохранить"},
    {64, Main, "CopyButton", "Копировать"},
    {65, Main, "PastePicButton", "Вставить"},
    {66, Main, "SaveButton", "Сохранить игру"},
    {67, About, "AboutForm", "  О программе Tessellon"},
    {68, About, "TextLabel",
     "Программа для редактирования содержимого файла MDB.DAT для  карманной  консоли  Sega  "
     "Vantor  (добавление записей, замена изображений и подобных операций)."},
    {69, About, "CloseButton", "Закрыть"},
    {70, Progress, "ProgressForm", "Идёт процесс импорта/экспорта..."},
    {71, Main, "NUndo", "Отменить"},
    {72, Main, "NRedo", "Повторить"},
    {73, Main, "NPlacement", "Размещение картинки"},
    {74, Main, "NPlaceCrop", "Обрезать"},
    {75, Main, "NPlaceFit", "Вписать"},
    {76, Main, "NPlaceFill", "Заполнить"},
    {77, Main, "NColours", "Сокращение цветов"},
    {78, Main, "NReduceClassic", "Классическое"},
    {79, Main, "NReduceBest", "Лучшее"},
    {83, Main, "NImportGames", "Игры из ROM с изображениями..."},
    {84, Main, "NCheckRoms", "Проверить по папке ROM..."},
    {90, Main, "NDither", "Смешение цветов (дизеринг)"},
    {91, Main, "NKeepOriginal", "Хранить оригинал (MDB.DAT.orig)"},
    {107, Main, "NPlaceBackground", "Цвет полей при вписывании..."},
    {108, Main, "NSortOrder", "Порядок сортировки"},
    {109, Main, "NSortNatural", "Числа по значению (9 перед 10)"},
    {110, Main, "NSortIgnoreArticles", "Без артиклей The, A, An в начале"},
    {111, Main, "NTransliterateTyped", "Транслитерировать вводимые имена"},
    {114, Main, "NExportCSV", "Экспорт в CSV..."},
    {115, Main, "NExportText", "Экспорт в текст..."},
}};

const CaptionSlot* FindCaptionSlot(int slot) {
  // Finds the first entry whose slot is not below the wanted one, which need not be an exact
  // match.
  const auto it = std::lower_bound(kCaptionSlots.begin(), kCaptionSlots.end(), slot,
                                   [](const CaptionSlot& c, int s) { return c.slot < s; });
  // Slot 52 lands on the entry for 53, so the equality test turns it into nullptr. Slot 116 gives
  // end(), which must be ruled out before it is dereferenced. The pointer leads into the constant
  // table, so callers never free it.
  return it != kCaptionSlots.end() && it->slot == slot ? &*it : nullptr;
}

bool ApplyMessageSlots(const LanguageList& list, const MessageSetter& set) {
  for (int slot = 0; slot < kMessageSlotCount; ++slot) {
    // Not const, so that the text can be moved into ExpandLineBreakEscapes.
    std::optional<QString> line = list.Line(slot);
    // Slots set before the missing line keep their new text; nothing is rolled back.
    if (!line) return false;
    set(slot, slot == kAllowedCharsSlot ? ExpandLineBreakEscapes(std::move(*line)) : *line);
  }
  return true;
}

bool ApplyMessageSlots(const LanguageList& list, std::span<QString, kMessageSlotCount> messages) {
  // The lambda converts to a MessageSetter but not to a span, so this calls the overload above and
  // does not recurse. The span's fixed extent equals the loop's bound, which keeps the index in
  // range.
  return ApplyMessageSlots(list, [&](int slot, const QString& text) { messages[slot] = text; });
}

bool ApplyCaptionSlots(const LanguageList& list, int first, int last, const CaptionSetter& set) {
  // Both ends are included, so a range of one slot passes the same number twice. With first above
  // last nothing is set and the result is true.
  for (int slot = first; slot <= last; ++slot) {
    const CaptionSlot* caption = FindCaptionSlot(slot);
    // Comes before the line is read, so a number without a caption cannot end the range, even when
    // the list has no such line.
    if (!caption) continue;
    const std::optional<QString> line = list.Line(slot);
    if (!line) return false;
    set(*caption, *line);
  }
  return true;
}

void ApplyMainWindowLanguage(const LanguageList& list, const MessageSetter& setMessage,
                             const CaptionSetter& setCaption) {
  if (!ApplyMessageSlots(list, setMessage)) return;
  if (!ApplyCaptionSlots(list, kMainCaptionFirst, kMainCaptionLast, setCaption)) return;
  // The jump from 66 to 71 passes over the About and Progress entries, so setCaption receives only
  // Main entries here. A new range should keep to that.
  if (!ApplyCaptionSlots(list, kLaterMainCaptionFirst, kLaterMainCaptionLast, setCaption)) return;
  if (!ApplyCaptionSlots(list, kPictureCaptionFirst, kPictureCaptionLast, setCaption)) return;
  if (!ApplyCaptionSlots(list, kCardCaptionFirst, kCardCaptionLast, setCaption)) return;
  if (!ApplyCaptionSlots(list, kSettingCaptionFirst, kSettingCaptionLast, setCaption)) return;
  if (!ApplyCaptionSlots(list, kBackgroundCaptionSlot, kBackgroundCaptionSlot, setCaption)) return;
  if (!ApplyCaptionSlots(list, kNameCaptionFirst, kNameCaptionLast, setCaption)) return;
  // The result is dropped because no step follows that would depend on it.
  ApplyCaptionSlots(list, kExportCaptionFirst, kExportCaptionLast, setCaption);
}

}  // namespace tessellon
