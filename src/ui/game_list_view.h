// SPDX-License-Identifier: GPL-3.0-or-later
// The list of games: a letter typed in it goes to the next game whose name
// starts with it (accents and letter case aside, as the search matches), and
// lines dragged within it move their games.
#pragma once

#include <QElapsedTimer>
#include <QListView>
#include <QString>

#include "language/language_list.h"

namespace tessellon::editor {
class EditorDocument;
}

namespace tessellon::ui {

class GameListModel;

inline constexpr int kListSearchSlot = 173;
inline constexpr int kListFiltersSlot = 174;
inline constexpr int kNoPictureFilterSlot = 175;
inline constexpr int kNoRomFilterSlot = 176;
inline constexpr int kSameNameFilterSlot = 177;
inline constexpr int kListPicturesSlot = 178;
inline constexpr int kGamesShownSlot = 179;
inline constexpr int kGamesCountSlot = 180;

// The texts of the search and filters above the list and of its count.
struct ListViewTexts {
  QString search = RussianDefault(kListSearchSlot);
  QString filters = RussianDefault(kListFiltersSlot);
  QString noPicture = RussianDefault(kNoPictureFilterSlot);
  QString noRom = RussianDefault(kNoRomFilterSlot);
  QString sameName = RussianDefault(kSameNameFilterSlot);
  QString pictures = RussianDefault(kListPicturesSlot);
  QString gamesShown = RussianDefault(kGamesShownSlot);  // "%1 of %2 games"
  QString gamesCount = RussianDefault(kGamesCountSlot);  // "%1 games"

  static ListViewTexts FromLanguage(const LanguageList& language);
};

class GameListView : public QListView {
  Q_OBJECT

 public:
  GameListView(const editor::EditorDocument& document, GameListModel& model,
               QWidget* parent = nullptr);

  void keyboardSearch(const QString& search) override;

 private:
  const editor::EditorDocument& document_;
  GameListModel& model_;
  QString typed_;
  QElapsedTimer sinceKey_;
};

}  // namespace tessellon::ui
