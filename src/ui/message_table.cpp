// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/message_table.h"

#include "language/language_list.h"

namespace tessellon::ui {

// Fills every slot up front, so Text has something to return for a slot the language step never
// sets.
MessageTable::MessageTable() {
  // The built-in texts are ru.dat's first lines; slot 22 has none.
  for (int slot = 0; slot < kMessageCount; ++slot)
    texts_[static_cast<std::size_t>(slot)] = RussianDefault(slot);
}

// The signed slot is checked before the cast, since -1 would otherwise turn into a huge index.
// Slots 0 to 23 are taken, 24 is dropped; an empty text is stored like any other.
void MessageTable::Set(int slot, const QString& text) {
  if (slot >= 0 && slot < kMessageCount) texts_[static_cast<std::size_t>(slot)] = text;
}

FileTexts FileTexts::FromLanguage(const LanguageList& language) {
  using T = FileTexts;
  // Each pair ties a slot to the field it fills. The slots are not consecutive, so a new field
  // needs its own pair here, or it stays at its Russian initializer.
  return TextsFromLanguage<T>(language, {
                                            {kChangedOnDiskSlot, &T::changedOnDisk},
                                            {kReplaceFileSlot, &T::replaceFile},
                                            {kUntitledSlot, &T::untitled},
                                            {kOpenWholeGamesSlot, &T::openWholeGames},
                                            {kUnappliedEditSlot, &T::unappliedEdit},
                                            {kDeleteSeveralSlot, &T::deleteSeveral},
                                            {kPictureChangedOnDiskSlot, &T::pictureChangedOnDisk},
                                            {kChangedPicturesSlot, &T::changedPictures},
                                            {kChangedPictureTakenSlot, &T::changedPictureTaken},
                                            {kChangedPictureBlackSlot, &T::changedPictureBlack},
                                            {kChangedPicturesMoreSlot, &T::changedPicturesMore},
                                            {kSaveChangedPicturesSlot, &T::saveChangedPictures},
                                            {kHistoryNotKeptSlot, &T::historyNotKept},
                                            {kNotReplacedSlot, &T::notReplaced},
                                        });
}

// Without a language file the texts are returned as constructed.
LanguageTexts ReasonTextsFromLanguage(const LanguageList& language) {
  LanguageTexts texts;
  if (language.IsEmpty()) return texts;
  const bool english = InterfaceLanguage(language) == QLatin1String("en");
  // Both ends of the range are included.
  for (int slot = kFirstReasonSlot; slot <= kLastReasonSlot; ++slot) {
    const std::optional<QString> line = language.Line(slot);
    // A missing line, and every line of an English file, is set to an empty string instead of
    // being skipped: skipping would leave the built-in Russian text in that slot.
    texts.Set(slot, line && !english ? line->toStdString() : std::string());
  }
  return texts;
}

}  // namespace tessellon::ui
