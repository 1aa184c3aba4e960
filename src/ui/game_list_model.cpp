// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/game_list_model.h"

namespace tessellon::ui {

GameListModel::GameListModel(const editor::EditorDocument& document, QObject* parent)
    : QAbstractListModel(parent), document_(document), rows_(static_cast<int>(document.Count())) {}

int GameListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

QVariant GameListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() != 0) return {};
  // The tooltip holds the whole name, which a narrow list cuts off.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  return Name(index.row());
}

QString GameListModel::Name(int row) const { return QString::fromStdString(document_.Name(row)); }

void GameListModel::Apply(const std::vector<editor::ListChange>& changes) {
  using editor::ListChange;
  for (const ListChange& change : changes) {
    const int count = change.last - change.first + 1;
    switch (change.kind) {
      case ListChange::Reset:
        beginResetModel();
        rows_ = static_cast<int>(document_.Count());
        endResetModel();
        break;
      case ListChange::Inserted:
        beginInsertRows(QModelIndex(), change.first, change.last);
        rows_ += count;
        endInsertRows();
        break;
      case ListChange::Removed:
        beginRemoveRows(QModelIndex(), change.first, change.last);
        rows_ -= count;
        endRemoveRows();
        break;
      case ListChange::Changed:
        emit dataChanged(index(change.first), index(change.last),
                         {Qt::DisplayRole, Qt::ToolTipRole});
        break;
      case ListChange::Moved:
        if (change.first == change.to) break;
        // Qt counts the destination as the row before which the line lands.
        beginMoveRows(QModelIndex(), change.first, change.first, QModelIndex(),
                      change.to > change.first ? change.to + 1 : change.to);
        endMoveRows();
        break;
    }
  }
}

}  // namespace tessellon::ui
