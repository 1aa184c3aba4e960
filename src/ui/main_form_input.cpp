// SPDX-License-Identifier: GPL-3.0-or-later
// What the window takes from its controls' events: the list's Delete and
// F2, the name box's keys beside the shortcuts, and dropped files (a list
// anywhere, a picture on the picture views).
#include <QAction>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMetaObject>
#include <QMimeData>
#include <QUrl>

#include "container/file_names.h"
#include "picture_io/picture_file.h"
#include "ui/main_form.h"
#include "ui/picture_box.h"
#include "ui/window_strings.h"

namespace tessellon::ui {

namespace {

// The one local file a drag carries, or an empty string for anything else
// (several files, a remote address, text).
QString DraggedLocalFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return {};
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
  return urls.front().toLocalFile();
}

bool IsLibraryFileName(const QString& path) { return editor::IsListFileName(ToPath(path)); }

}  // namespace

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // In the list, Delete deletes the selected games and F2 goes to the name
  // box to rename the current one, as in a file manager.
  if (watched == gameList_ && type == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Delete) {
      if (action(Command::DeleteGame)->isEnabled()) action(Command::DeleteGame)->trigger();
      return true;
    }
    if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_F2) {
      if (nameEdit_->isEnabled()) {
        nameEdit_->setFocus(Qt::ShortcutFocusReason);
        nameEdit_->selectAll();
      }
      return true;
    }
  }
  if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    // The name box takes dropped text for itself, but a list file dropped on
    // it opens like anywhere else in the window.
    if (watched == imgPanel_ || watched == image_ || watched == zoomed_ ||
        (watched == nameEdit_ && IsLibraryFileName(DraggedLocalFile(drop->mimeData())))) {
      HandleDrop(watched, drop);
      return true;
    }
  }
  // In the name box its own editing keys act on the text (Ctrl+Z undoes the
  // typing, Ctrl+Home moves the caret); every other shortcut runs its command
  // wherever the command can run, though the box would keep some for itself.
  if (watched == nameEdit_ && type == QEvent::ShortcutOverride) {
    const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
    if (editor::IsTextEditingKey(pressed.toString(QKeySequence::PortableText).toStdString())) {
      event->accept();
      return true;
    }
    for (const QAction* item : actions_) {
      if (item->isEnabled() && item->shortcut() == pressed) {
        event->ignore();
        return true;
      }
    }
  }
  // A one-line box has no lines above or below: Shift+Up and Shift+Down
  // select to its start and its end, as in a browser's text field.
  if (watched == nameEdit_ && type == QEvent::KeyPress) {
    const QKeyCombination pressed = static_cast<QKeyEvent*>(event)->keyCombination();
    if (pressed == QKeyCombination(Qt::SHIFT, Qt::Key_Up)) {
      nameEdit_->home(true);
      return true;
    }
    if (pressed == QKeyCombination(Qt::SHIFT, Qt::Key_Down)) {
      nameEdit_->end(true);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

std::function<void()> MainForm::DropCommand(const QObject* target, const QMimeData* data) {
  const QString path = DraggedLocalFile(data);
  if (path.isEmpty()) return {};
  if (IsLibraryFileName(path)) {
    return [this, path] { OpenLibraryFile(path); };
  }
  const bool onPictureBox = target == imgPanel_ || target == image_ || target == zoomed_;
  if (onPictureBox && action(Command::LoadImage)->isEnabled() &&
      PictureFormatFromPath(ToPath(path))) {
    return [this, path] { LoadPictureFrom(path); };
  }
  return {};
}

void MainForm::HandleDrop(const QObject* target, QDropEvent* event) {
  std::function<void()> command = DropCommand(target, event->mimeData());
  // Only a copy is offered back: accepting a move would let the source
  // delete the file it dragged.
  if (!command || !(event->possibleActions() & Qt::CopyAction)) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  if (event->type() != QEvent::Drop) return;
  // Run once the drop is over: the command may show message boxes and file
  // dialogs, and the program the file came from waits until the drop ends.
  QMetaObject::invokeMethod(
      this, [this, command = std::move(command)] { RunCommand(command); }, Qt::QueuedConnection);
}

void MainForm::dragEnterEvent(QDragEnterEvent* event) { HandleDrop(this, event); }

void MainForm::dragMoveEvent(QDragMoveEvent* event) { HandleDrop(this, event); }

void MainForm::dropEvent(QDropEvent* event) { HandleDrop(this, event); }

}  // namespace tessellon::ui
