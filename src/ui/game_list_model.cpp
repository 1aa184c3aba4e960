// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/game_list_model.h"

#include <QIODevice>
#include <QMimeData>
#include <algorithm>

#include "picture_io/bitmap_image.h"

namespace tessellon::ui {
namespace {

// Dragged lines carry nothing but their kind: the document's selection is
// what moves.
const QString kRowsMime = QStringLiteral("application/x-tessellon-games");

}  // namespace

// Presents the document's names as a flat Qt list, reading each name from the document on demand
// and storing only a row count. Apply replays the change records in order as Qt's begin and end
// notifications, so the count steps from old to new although the document has already changed. The
// document is held by reference and must outlive the model.
GameListModel::GameListModel(const editor::EditorDocument& document, QObject* parent)
    : QAbstractListModel(parent), document_(document), rows_(static_cast<int>(document.Count())) {}

int GameListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

QVariant GameListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() != 0) return {};
  const int row = DocumentRow(index.row());
  // The tooltip holds the whole name, which a narrow list cuts off.
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    return QString::fromStdString(document_.Name(row));
  }
  if (role != Qt::DecorationRole || !thumbnails_ || !document_.IsRow(row)) return {};
  if (const QPixmap* kept = pictures_.object(row)) return *kept;
  Bitmap picture;
  document_.ReadPicture(row, picture);
  if (picture.Empty()) return {};
  auto* small = new QPixmap(QPixmap::fromImage(ToQImage(picture).scaled(
      kThumbnailWidth, kThumbnailHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  const QPixmap shown = *small;
  pictures_.insert(row, small);
  return shown;
}

Qt::ItemFlags GameListModel::flags(const QModelIndex& index) const {
  const Qt::ItemFlags base = QAbstractListModel::flags(index) | Qt::ItemIsDropEnabled;
  return index.isValid() ? base | Qt::ItemIsDragEnabled : base;
}

QStringList GameListModel::mimeTypes() const { return {kRowsMime}; }

QMimeData* GameListModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty()) return nullptr;
  auto* data = new QMimeData;
  data->setData(kRowsMime, QByteArray());
  return data;
}

bool GameListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                 const QModelIndex& parent) {
  if (data == nullptr || !data->hasFormat(kRowsMime) || action != Qt::MoveAction) return false;
  // Between lines: before `row`; on a line: before that line; below the
  // last line: at the end.
  int line = row >= 0 ? row : (parent.isValid() ? parent.row() : rows_);
  const int target = line >= rows_ ? static_cast<int>(document_.Count()) : DocumentRow(line);
  // The view is still in its drop: the move waits until it is over.
  QMetaObject::invokeMethod(
      this, [this, target] { emit GamesDropped(target); }, Qt::QueuedConnection);
  // Nothing for the view to take out: the document moves the games.
  return false;
}

QString GameListModel::Name(int row) const { return QString::fromStdString(document_.Name(row)); }

int GameListModel::DocumentRow(int line) const {
  if (!shown_) return line;
  return line >= 0 && static_cast<std::size_t>(line) < shown_->size()
             ? static_cast<int>((*shown_)[static_cast<std::size_t>(line)])
             : -1;
}

int GameListModel::LineOf(int documentRow) const {
  if (!shown_) return documentRow;
  const auto at =
      std::lower_bound(shown_->begin(), shown_->end(), static_cast<std::uint32_t>(documentRow));
  return at != shown_->end() && *at == static_cast<std::uint32_t>(documentRow)
             ? static_cast<int>(at - shown_->begin())
             : -1;
}

std::vector<std::uint32_t> GameListModel::ShownRows() const {
  if (shown_) return *shown_;
  std::vector<std::uint32_t> all(document_.Count());
  for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
  return all;
}

void GameListModel::SetFilter(const ListFilter& filter, std::vector<std::string> romEntries) {
  filter_ = filter;
  romEntries_ = std::move(romEntries);
  beginResetModel();
  Refilter();
  endResetModel();
}

void GameListModel::Refilter() {
  if (filter_.Any()) {
    shown_ = FilterGames(document_.Library(), filter_, romEntries_);
    rows_ = static_cast<int>(shown_->size());
  } else {
    shown_.reset();
    rows_ = static_cast<int>(document_.Count());
  }
}

void GameListModel::SetThumbnails(bool on) {
  if (on == thumbnails_) return;
  thumbnails_ = on;
  pictures_.clear();
  if (rows_ > 0) emit dataChanged(index(0), index(rows_ - 1), {Qt::DecorationRole});
  emit layoutChanged();
}

void GameListModel::Apply(const std::vector<editor::ListChange>& changes) {
  using editor::ListChange;
  // Rows move and pictures change: what was kept by row is no longer sure.
  pictures_.clear();
  if (shown_) {
    // Under a search the games shown are looked for again.
    beginResetModel();
    Refilter();
    endResetModel();
    return;
  }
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
                         {Qt::DisplayRole, Qt::ToolTipRole, Qt::DecorationRole});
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
