// SPDX-License-Identifier: GPL-3.0-or-later
// The list view and the list commands: the list and the panel follow the
// document's announcements, the user's selection goes back to it, the
// search and the filters choose the lines shown; Add, Delete, the moves,
// Apply, Sort, Undo and Redo.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMetaObject>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <algorithm>
#include <memory>

#include "batch/folder_listing.h"
#include "container/file_identity.h"
#include "picture_io/bitmap_image.h"
#include "ui/card_commands.h"
#include "ui/game_list_model.h"
#include "ui/main_form.h"
#include "ui/picture_box.h"

namespace tessellon::ui {

void MainForm::SetListViewTexts(ListViewTexts texts) {
  listTexts_ = std::move(texts);
  searchEdit_->setPlaceholderText(listTexts_.search);
  searchEdit_->setAccessibleName(listTexts_.search);
  filterButton_->setToolTip(listTexts_.filters);
  filterButton_->setAccessibleName(listTexts_.filters);
  listOption(ListOption::NoPicture)->setText(listTexts_.noPicture);
  listOption(ListOption::NoRom)->setText(listTexts_.noRom);
  listOption(ListOption::SameName)->setText(listTexts_.sameName);
  listOption(ListOption::Pictures)->setText(listTexts_.pictures);
  ShowGameCount();
}

void MainForm::ApplyListFilter() {
  ListFilter filter;
  filter.search = searchEdit_->text().toStdString();
  filter.noPicture = listOption(ListOption::NoPicture)->isChecked();
  filter.noRom = listOption(ListOption::NoRom)->isChecked();
  filter.sameName = listOption(ListOption::SameName)->isChecked();
  std::vector<std::string> roms;
  // Games without ROM need the list's card folder, remembered by the check.
  if (filter.noRom) {
    const std::string folder = RememberedRomFolder(document_.FilePath());
    if (!folder.empty()) roms = ListFolder(folder).names;
  }
  {
    const QScopedValueRollback<bool> reflecting(reflecting_, true);
    model_->SetFilter(filter, std::move(roms));
  }
  SyncHighlight();
  ShowGameCount();
}

void MainForm::ShowGameCount() {
  if (countLabel_ == nullptr) return;
  const QLocale locale;
  const QString total = locale.toString(static_cast<qulonglong>(document_.Count()));
  countLabel_->setText(model_->Filtered()
                           ? listTexts_.gamesShown.arg(locale.toString(model_->rowCount()), total)
                           : listTexts_.gamesCount.arg(total));
}

void MainForm::RowsChanged(const std::vector<editor::ListChange>& changes) {
  {
    const QScopedValueRollback<bool> reflecting(reflecting_, true);
    model_->Apply(changes);
  }
  // The view moved its highlight with the rows; the document's selection holds.
  SyncHighlight();
  ShowGameCount();
  UpdateActions();
}

void MainForm::SelectionChanged() {
  if (!followingList_) SyncHighlight();
  UpdateActions();
}

void MainForm::PendingEditChanged() {
  const editor::PendingEdit& pending = document_.Pending();
  const QString name = QString::fromStdString(pending.name);
  if (nameEdit_->text() != name) {
    // The box shows the document's edit; that is no typing of the user's.
    const QSignalBlocker quiet(nameEdit_);
    nameEdit_->setText(name);
    // A long name shows its start, as the list does.
    nameEdit_->setCursorPosition(0);
  }
  image_->setPixmap(QPixmap::fromImage(ToQImage(pending.picture)));
  zoomed_->SetPixmap(image_->pixmap());
  // A picture that another program changed in the file shows black. Why is
  // said once per opened file, after the command that showed it: a box here
  // would run its own events in the middle of the document's announcement.
  if (pending.pictureRead == editor::Status::ChangedOnDisk && !changedPictureTold_) {
    changedPictureTold_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, file = QFile::decodeName(QByteArray::fromStdString(document_.FilePath()))] {
          TellOfChangedPicture(file);
        },
        Qt::QueuedConnection);
  }
  UpdateActions();
}

void MainForm::SyncHighlight() {
  const QScopedValueRollback<bool> reflecting(reflecting_, true);
  QItemSelectionModel* selection = gameList_->selectionModel();
  if (!document_.HasCurrent()) {
    selection->clear();
    return;
  }
  // Under a search, a game the view does not show has no line to highlight.
  const int currentLine = model_->LineOf(document_.Current());
  if (currentLine < 0) {
    selection->clear();
    return;
  }
  const QModelIndex line = model_->index(currentLine);
  const std::vector<int>& rows = document_.Selected().rows;
  if (rows.size() <= 1) {
    selection->setCurrentIndex(line, QItemSelectionModel::ClearAndSelect);
  } else {
    QItemSelection lines;
    for (const int row : rows) {
      const int shown = model_->LineOf(row);
      if (shown >= 0) lines.select(model_->index(shown), model_->index(shown));
    }
    selection->select(lines, QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(line, QItemSelectionModel::NoUpdate);
  }
  gameList_->scrollTo(line);
}

void MainForm::ShowGame(int index) {
  if (!document_.IsRow(index)) return;
  // Picked again, the game is shown as stored.
  const bool again = document_.Current() == index && document_.Selected().rows.size() == 1;
  document_.Select(index);
  if (again) document_.DiscardPendingEdit();
}

void MainForm::ListSelectionChanged() {
  if (reflecting_) return;
  const QScopedValueRollback<bool> following(followingList_, true);
  const QItemSelectionModel* selection = gameList_->selectionModel();
  const QModelIndexList rows = selection->selectedRows();
  // Another game would take the panel: its unapplied edit is asked about
  // first, and Cancel brings the list back to the game it shows.
  // The panel shows a selected game: the line the keyboard or the mouse is
  // on, or the first selected one when that line was just deselected.
  int current = rows.empty() ? -1 : model_->DocumentRow(rows.front().row());
  if (rows.contains(selection->currentIndex())) {
    current = model_->DocumentRow(selection->currentIndex().row());
  }
  const bool asked = editor::AsksBeforeSelecting(document_, current);
  if (asked && !PendingEditQuery()) {
    SyncHighlight();
    return;
  }
  if (rows.size() > 1) {
    // Several games: the panel shows the one the keyboard or the mouse is on.
    std::vector<int> selected;
    for (const QModelIndex& line : rows) selected.push_back(model_->DocumentRow(line.row()));
    document_.SelectRows(current, std::move(selected));
  } else if (rows.size() == 1) {
    document_.Select(model_->DocumentRow(rows.front().row()));
  } else {
    // The last highlighted line was deselected: no game is current, so no
    // command acts on one the user cannot see selected.
    document_.Select(-1);
  }
  // Apply showed the list its earlier game again, which the user had left.
  if (asked) SyncHighlight();
}

void MainForm::GameListClick() {
  const QModelIndexList rows = gameList_->selectionModel()->selectedRows();
  // The shown game picked again is shown as stored, unless that would drop
  // an edit the user kept.
  if (rows.size() == 1 && !document_.Pending().unapplied) {
    ShowGame(model_->DocumentRow(rows.front().row()));
  }
}

void MainForm::ShowTypedNameAsStored(const QString& text) {
  const QString stored = QString::fromStdString(document_.TypedNamePreview(text.toStdString()));
  if (stored == text) return;
  // The cursor stays after what was typed before it.
  const qsizetype cursor =
      QString::fromStdString(
          document_.TypedNamePreview(text.left(nameEdit_->cursorPosition()).toStdString()))
          .size();
  nameEdit_->setText(stored);
  nameEdit_->setCursorPosition(static_cast<int>(std::min(cursor, stored.size())));
}

// --- List commands ----------------------------------------------------------

void MainForm::AddButtonClick() { Report(document_.Add()); }

void MainForm::InsertButtonClick() { Report(document_.Insert()); }

void MainForm::DeleteButtonClick() {
  // Several games: the question says how many, and which when they are few.
  const std::vector<int>& rows = document_.Selected().rows;
  QString question = messages_.Text(MsgConfirmDelete);
  if (rows.size() > 1) {
    question = QString(fileTexts_.deleteSeveral)
                   .replace(QLatin1String("%1"), QString::number(rows.size()));
    if (rows.size() <= kNamedDeletes) {
      question += u'\n';
      for (const int row : rows) question += u'\n' + QString::fromStdString(document_.Name(row));
    }
  }
  if (dialogs_.Ask(this, BoxKind::Question, question, messages_.Text(CapConfirmDelete)) !=
      BoxAnswer::Yes) {
    return;
  }
  document_.Delete();
}

void MainForm::DeleteAllButtonClick() {
  if (Ask(BoxKind::Question, MsgConfirmDeleteAll, CapConfirmDeleteAll) != BoxAnswer::Yes) return;
  document_.DeleteAll();
}

void MainForm::UpButtonClick() { Note(document_.MoveUp()); }

void MainForm::DownButtonClick() { Note(document_.MoveDown()); }

void MainForm::TopButtonClick() { Note(document_.MoveTop()); }

void MainForm::BottomButtonClick() { Note(document_.MoveBottom()); }

void MainForm::SaveButtonClick() { Note(ApplyPanel()); }

editor::Outcome MainForm::ApplyPanel() {
  // A new name takes the ROM file along only when the user chose so; the
  // file then moves under the list's lock, as a save writes under it.
  const std::string romFolder = !romWithName_->isHidden() && romWithName_->isChecked()
                                    ? RememberedRomFolder(document_.FilePath())
                                    : std::string();
  std::unique_ptr<FileLock> lock;
  if (!romFolder.empty()) {
    lock = LockForSave(document_.FilePath());
    if (!lock) return {};  // NotRun: the edit stays in the panel
  }
  editor::Outcome applied = document_.ApplyPending(romFolder);
  if (applied.status == editor::Status::FileRefused) {
    dialogs_.Ask(this, BoxKind::Warning, QString::fromLocal8Bit(applied.reason),
                 messages_.Text(CapFileSaveError));
  }
  // Nothing of the typed name could be stored: the game is called NewGame.
  if (applied.Has(editor::Warning::PlaceholderName)) {
    dialogs_.Ask(this, BoxKind::Warning, PlaceholderNamesText(passedOverTexts_),
                 messages_.Text(MsgWindowTitle));
  }
  return applied;
}

// The panel keeps what it showed; no game is current until the user picks one.
void MainForm::NSortClick() { Note(document_.SortBy(sortChoices_)); }

void MainForm::NUndoClick() { ReportFileSteps(Note(document_.Undo())); }

void MainForm::NTidyNamesClick() { RunTidyNames(*this, nameToolTexts_); }

void MainForm::NFindDuplicatesClick() { RunFindDuplicates(*this, nameToolTexts_); }

void MainForm::NRedoClick() { ReportFileSteps(Note(document_.Redo())); }

}  // namespace tessellon::ui
