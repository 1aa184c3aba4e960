// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialog_service.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>

namespace tessellon::ui {

BoxAnswer QtDialogService::Ask(QWidget* parent, BoxKind kind, const QString& text,
                               const QString& caption) {
  QMessageBox::Icon icon = QMessageBox::Critical;
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  switch (kind) {
    case BoxKind::Error:
      break;
    case BoxKind::Warning:
      icon = QMessageBox::Warning;
      break;
    case BoxKind::Information:
      icon = QMessageBox::Information;
      break;
    case BoxKind::Question:
      icon = QMessageBox::Question;
      buttons = QMessageBox::Yes | QMessageBox::No;
      break;
    case BoxKind::SaveQuestion:
      icon = QMessageBox::Warning;
      buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      break;
    case BoxKind::ApplyQuestion:
      icon = QMessageBox::Warning;
      buttons = QMessageBox::Apply | QMessageBox::Discard | QMessageBox::Cancel;
      break;
  }
  QMessageBox box(icon, caption, text, buttons, parent);
  box.setWindowModality(Qt::ApplicationModal);
  // Enter keeps the user's edit; dropping it is always a choice of its own.
  if (kind == BoxKind::ApplyQuestion) box.setDefaultButton(QMessageBox::Apply);
  // Long texts break between words; the texts keep sizes and names whole
  // with non-breaking spaces.
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    label->setWordWrap(true);
  }
  switch (box.exec()) {
    case QMessageBox::Ok:
      return BoxAnswer::Ok;
    case QMessageBox::Yes:
      return BoxAnswer::Yes;
    case QMessageBox::No:
      return BoxAnswer::No;
    case QMessageBox::Apply:
      return BoxAnswer::Apply;
    case QMessageBox::Discard:
      return BoxAnswer::Discard;
    default:
      return kind == BoxKind::Question ? BoxAnswer::No : BoxAnswer::Cancel;
  }
}

namespace {

constexpr QSize kFileDialogSize(820, 460);

// The Qt file dialog, with its columns in the interface language.
void UseInterfaceLanguageColumns(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setProxyModel(new InterfaceLanguageFileColumns(&dialog));
  // Sizes, types and dates are short: their columns take the width their
  // texts need, in either language, and the name column the rest.
  if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column) {
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
  }
  // Wide enough that the names keep most of the room, where the screen has it.
  QSize size = dialog.sizeHint().expandedTo(dialog.size()).expandedTo(kFileDialogSize);
  if (const QScreen* screen = dialog.screen()) {
    size = size.boundedTo(screen->availableGeometry().size());
  }
  dialog.resize(size);
}

}  // namespace

QVariant InterfaceLanguageFileColumns::data(const QModelIndex& index, int role) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (role != Qt::DisplayRole || files == nullptr ||
      (index.column() != kSizeColumn && index.column() != kDateColumn)) {
    return QIdentityProxyModel::data(index, role);
  }
  const QModelIndex source = mapToSource(index);
  const QLocale language;
  if (index.column() == kDateColumn) {
    return language.toString(files->lastModified(source), QLocale::ShortFormat);
  }
  // A folder has no size of its own.
  if (files->isDir(source)) return QIdentityProxyModel::data(index, role);
  return language.formattedDataSize(files->size(source));
}

QString DialogTitle(QString caption) {
  // "&&" is a real ampersand; a single one marks the mnemonic.
  caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  // Removing the marks directly would also strip both characters of "&&"; the control character
  // holds their place. "Save && &close..." ends as "Save & close".
  caption.remove(QLatin1Char('&'));
  caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  caption = caption.trimmed();
  if (caption.endsWith(QStringLiteral("..."))) caption.chop(3);
  if (caption.endsWith(QChar(0x2026))) caption.chop(1);
  // Trimmed again because "Open ..." leaves "Open " once the dots are cut.
  return caption.trimmed();
}

bool MayReplaceFile(DialogService& dialogs, QWidget* parent, const QString& path,
                    const QString& question, const QString& caption) {
  if (!QFileInfo::exists(path)) return true;
  // replace() edits in place, hence the copy; a question without %1 is shown as it is.
  const QString text =
      QString(question).replace(QLatin1String("%1"), QDir::toNativeSeparators(path));
  return dialogs.Ask(parent, BoxKind::Question, text, caption) == BoxAnswer::Yes;
}

QString QtDialogService::OpenFile(QWidget* parent, const FileDialogRequest& request) {
  QFileDialog dialog(parent);
  UseInterfaceLanguageColumns(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A typed name of a file that does not exist is handed on; the command reports it.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setNameFilter(request.filter);
  dialog.setDefaultSuffix(request.defaultSuffix);
  if (!request.startFolder.isEmpty()) dialog.setDirectory(request.startFolder);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

QString QtDialogService::SaveFile(QWidget* parent, const FileDialogRequest& request,
                                  int* filterIndex) {
  QFileDialog dialog(parent);
  UseInterfaceLanguageColumns(dialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  if (!request.title.isEmpty()) dialog.setWindowTitle(request.title);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The command asks before replacing, once the name has its final extension.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setNameFilter(request.filter);
  dialog.setDefaultSuffix(request.defaultSuffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  if (filterIndex != nullptr) {
    const QStringList filters = request.filter.split(QStringLiteral(";;"));
    *filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  }
  return dialog.selectedFiles().constFirst();
}

QString QtDialogService::ChooseFolder(QWidget* parent, const QString& title, const QString& start) {
  QFileDialog dialog(parent, title, start);
  UseInterfaceLanguageColumns(dialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

QColor QtDialogService::ChooseColour(QWidget* parent, const QString& title, const QColor& start) {
  return QColorDialog::getColor(start, parent, title);
}

}  // namespace tessellon::ui
