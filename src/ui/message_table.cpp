// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/message_table.h"

#include "language/language_list.h"

namespace tessellon::ui {

MessageTable::MessageTable()
    : texts_{
          QStringLiteral("Данный файл не является корректным файлом MDB.DAT для Sega\u00a0Vantor!"),
          QStringLiteral("Ошибка"),
          QStringLiteral(
              "Разрешены следующие символы: \n Символы латинского алфавита (без умляутов): A-Z, "
              "a-z \n Символы знаков: ~ ` ! @ # $ % ^ ( ) - + = _ ' ; , [ ] { } пробел\n Цифры: "
              "0-9 \n \nТочка и символы национальных алфавитов (русский, испанский и др.) - "
              "недопустимы. \nОшибочно введённые символы автоматически удаляются.\n "
              "Рекомендуемое число символов - не более 18. Максимальное - 55."),
          QStringLiteral("Вы действительно хотите удалить выбранную игру?"),
          QStringLiteral("Подтверждение"),
          QStringLiteral("Вы действительно хотите удалить все игры из списка?"),
          QStringLiteral("Подтверждение"),
          QStringLiteral("Файл был изменён. Сохранить изменения?"),
          QStringLiteral("Подтверждение"),
          QStringLiteral("Загружаемое изображение меньше необходимого размера "
                         "(120\u00a0x\u00a0112).\nЗагрузка изображения не будет выполнена"),
          QStringLiteral("Ошибка"),
          QStringLiteral("Загружаемое изображение больше необходимого размера "
                         "(120\u00a0x\u00a0112).\nЧасть изображения будет отсечена"),
          QStringLiteral("Предупреждение"),
          QStringLiteral("Вы действительно хотите заменить изображение?"),
          QStringLiteral("Подтверждение"),
          QStringLiteral("Ошибка при загрузке изображения"),
          QStringLiteral("Ошибка"),
          QStringLiteral("Произошла ошибка при загрузке файла"),
          QStringLiteral("Ошибка"),
          QStringLiteral("Произошла ошибка при сохранении файла"),
          QStringLiteral("Ошибка"),
          QStringLiteral("Выбор папки с картинками"),
          QString(),
          QStringLiteral("Tessellon - Редактор MDB.DAT"),
      } {}

void MessageTable::Set(int slot, const QString& text) {
  if (slot >= 0 && slot < kMessageCount) texts_[static_cast<std::size_t>(slot)] = text;
}

FileTexts FileTexts::FromLanguage(const LanguageList& language) {
  using T = FileTexts;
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
                                        });
}

}  // namespace tessellon::ui
