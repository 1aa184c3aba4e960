// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/game_list_view.h"

#include <QApplication>

#include "batch/list_search.h"
#include "editor/editor_document.h"
#include "ui/game_list_model.h"

namespace tessellon::ui {

ListViewTexts ListViewTexts::FromLanguage(const LanguageList& language) {
  using T = ListViewTexts;
  return TextsFromLanguage<T>(language, {
                                            {kListSearchSlot, &T::search},
                                            {kListFiltersSlot, &T::filters},
                                            {kNoPictureFilterSlot, &T::noPicture},
                                            {kNoRomFilterSlot, &T::noRom},
                                            {kSameNameFilterSlot, &T::sameName},
                                            {kListPicturesSlot, &T::pictures},
                                            {kGamesShownSlot, &T::gamesShown},
                                            {kGamesCountSlot, &T::gamesCount},
                                        });
}

GameListView::GameListView(const editor::EditorDocument& document, GameListModel& model,
                           QWidget* parent)
    : QListView(parent), document_(document), model_(model) {
  setModel(&model);
  // Lines dragged within the list move their games; nothing comes in from outside.
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::InternalMove);
  setDefaultDropAction(Qt::MoveAction);
}

void GameListView::keyboardSearch(const QString& search) {
  // Keys typed in quick succession spell the start of a name, as in any list.
  if (!sinceKey_.isValid() || sinceKey_.elapsed() > QApplication::keyboardInputInterval()) {
    typed_.clear();
  }
  sinceKey_.start();
  typed_ += search;
  const int current = model_.DocumentRow(currentIndex().row());
  // One letter goes on past the current game; more letters may stay on it.
  const int from = typed_.size() == 1 ? current : current - 1;
  const std::vector<std::uint32_t> shown = model_.ShownRows();
  const int found = NextGameStartingWith(document_.Library(), shown, from, typed_.toStdString());
  if (found < 0) return;
  selectionModel()->setCurrentIndex(model_.index(model_.LineOf(found)),
                                    QItemSelectionModel::ClearAndSelect);
}

}  // namespace tessellon::ui
