// SPDX-License-Identifier: GPL-3.0-or-later
// The game list as the window shows it: a view of the document's games, one
// row per game, each row the name its entry holds. The document stays the
// one copy of the names; the window hands the model the change records the
// document announces, so the view hears about every change.
#pragma once

#include <QAbstractListModel>
#include <vector>

#include "editor/editor_document.h"

namespace tessellon::ui {

class GameListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit GameListModel(const editor::EditorDocument& document, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // The text of a row, the stored name; empty for a row that does not exist.
  QString Name(int row) const;

  // Tells the view what a command changed, record by record.
  void Apply(const std::vector<editor::ListChange>& changes);

 private:
  const editor::EditorDocument& document_;
  // The rows the view knows of. The document has changed already when the
  // records arrive, so the count the view is told moves with the records.
  int rows_ = 0;
};

}  // namespace tessellon::ui
