#include "ui/game_list_model.h"

#include "container/names.h"

namespace tessellon::ui {

GameListModel::GameListModel(GameLibrary& library, QObject* parent)
    : QAbstractListModel(parent), library_(library) {}

int GameListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(library_.Count());
}

QVariant GameListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.column() != 0) return {};
  return Name(index.row());
}

QString GameListModel::Name(int row) const {
  if (row < 0 || static_cast<std::uint32_t>(row) >= library_.Count()) return {};
  return QString::fromStdU16String(
      EntryToName(library_.Games[static_cast<std::size_t>(row)].Entry()));
}

void GameListModel::RowChanged(int row) {
  const QModelIndex changed = index(row);
  emit dataChanged(changed, changed, {Qt::DisplayRole});
}

}  // namespace tessellon::ui
