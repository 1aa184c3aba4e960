// The game list as the window shows it: a view of the library's games, one
// row per game, each row the name its entry holds. The library stays the one
// copy of the names; the window changes it through the wrappers below so the
// view hears about every change.
#pragma once

#include <QAbstractListModel>
#include <utility>

#include "container/game.h"

namespace tessellon::ui {

class GameListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit GameListModel(GameLibrary& library, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // The text of a row, the stored name; empty for a row that does not exist.
  QString Name(int row) const;

  // Runs `change` on the library as a wholesale change (open, sort, clear).
  template <typename Change>
  void Reset(Change&& change) {
    beginResetModel();
    std::forward<Change>(change)();
    endResetModel();
  }
  // `change` adds exactly one game at `row`.
  template <typename Change>
  void InsertRow(int row, Change&& change) {
    beginInsertRows(QModelIndex(), row, row);
    std::forward<Change>(change)();
    endInsertRows();
  }
  // `change` removes exactly the game at `row`.
  template <typename Change>
  void RemoveRow(int row, Change&& change) {
    beginRemoveRows(QModelIndex(), row, row);
    std::forward<Change>(change)();
    endRemoveRows();
  }
  // `change` moves the game at `from` to `to`, the others closing up.
  template <typename Change>
  void MoveRow(int from, int to, Change&& change) {
    if (from == to) {
      std::forward<Change>(change)();
      return;
    }
    // Qt counts the destination as the row before which the line lands.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    std::forward<Change>(change)();
    endMoveRows();
  }
  // The name of `row` changed in the library.
  void RowChanged(int row);

 private:
  GameLibrary& library_;
};

}  // namespace tessellon::ui
