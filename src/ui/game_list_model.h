// SPDX-License-Identifier: GPL-3.0-or-later
// The game list as the window shows it: a view of the document's games, one
// row per game, each row the name its entry holds, and with pictures on, a
// small copy of its picture beside it. The document stays the one copy of
// the names; the window hands the model the change records the document
// announces, so the view hears about every change. A search or a filter
// shows some games only: the model then maps its rows to the document's.
#pragma once

#include <QAbstractListModel>
#include <QCache>
#include <QPixmap>
#include <optional>
#include <string>
#include <vector>

#include "batch/list_search.h"
#include "editor/editor_document.h"

namespace tessellon::ui {

class GameListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // The size of a picture in the list: a quarter of the picture's area.
  static constexpr int kThumbnailWidth = 60;
  static constexpr int kThumbnailHeight = 56;

  explicit GameListModel(const editor::EditorDocument& document, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

  // The text of a row, the stored name; empty for a row that does not exist.
  QString Name(int row) const;

  // Tells the view what a command changed, record by record.
  void Apply(const std::vector<editor::ListChange>& changes);

  // Shows only the games that pass `filter` (none: every game); `romEntries`
  // is the remembered ROM folder's listing, for the filter of games without ROM.
  void SetFilter(const ListFilter& filter, std::vector<std::string> romEntries = {});
  const ListFilter& Filter() const { return filter_; }
  bool Filtered() const { return shown_.has_value(); }
  // The document's row of a line of the view, and the line of a document
  // row (-1 when a filter hides it).
  int DocumentRow(int line) const;
  int LineOf(int documentRow) const;
  // The document rows the view shows, ascending.
  std::vector<std::uint32_t> ShownRows() const;

  // Pictures beside the names: decoded only for the lines the view asks
  // for, and kept for the lines seen last.
  void SetThumbnails(bool on);
  bool Thumbnails() const { return thumbnails_; }

 signals:
  // Lines were dragged and dropped before document row `target` (Count():
  // at the end); the window moves the selected games there.
  void GamesDropped(int target);

 private:
  void Refilter();

  const editor::EditorDocument& document_;
  // The rows the view knows of. The document has changed already when the
  // records arrive, so the count the view is told moves with the records.
  int rows_ = 0;
  ListFilter filter_;
  std::vector<std::string> romEntries_;
  std::optional<std::vector<std::uint32_t>> shown_;  // document rows, when filtered
  bool thumbnails_ = false;
  mutable QCache<int, QPixmap> pictures_{4096};  // by document row
};

}  // namespace tessellon::ui
