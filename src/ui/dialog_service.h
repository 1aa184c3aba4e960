// SPDX-License-Identifier: GPL-3.0-or-later
// Every message box, file and colour dialog of the editor goes through this seam, so
// the commands can be driven by tests that answer them from a script.
#pragma once

#include <QColor>
#include <QIdentityProxyModel>
#include <QString>

class QWidget;

namespace tessellon::ui {

// The four button and icon sets the editor's message boxes use.
enum class BoxKind {
  Error,          // OK, error icon
  Warning,        // OK, warning icon
  Question,       // Yes and No, question icon
  SaveQuestion,   // Yes, No and Cancel, warning icon
  Information,    // OK, information icon
  ApplyQuestion,  // Apply, Discard and Cancel, warning icon
};

enum class BoxAnswer { Ok, Yes, No, Cancel, Apply, Discard };

// A file dialog's filter in Qt's syntax ("Desc (*.a *.b);;Other (*.c)").
struct FileDialogRequest {
  QString filter;
  QString defaultSuffix;  // without the dot; added by the dialog when a typed name has none
  QString startFolder{};  // the folder shown first; empty for the dialog's own choice
  // What the dialog is for, as its command's menu item says it ("Save picture");
  // empty for the dialog's own title.
  QString title{};
};

class DialogService {
 public:
  virtual ~DialogService() = default;

  // A modal box; closing it without a button counts as Cancel (or No where
  // there is no Cancel).
  virtual BoxAnswer Ask(QWidget* parent, BoxKind kind, const QString& text,
                        const QString& caption) = 0;
  // The chosen path, or an empty string when the user cancelled. The file
  // need not exist.
  virtual QString OpenFile(QWidget* parent, const FileDialogRequest& request) = 0;
  // The chosen path or empty; *filterIndex receives the chosen filter entry,
  // counted from 1. An existing file is never questioned.
  virtual QString SaveFile(QWidget* parent, const FileDialogRequest& request, int* filterIndex) = 0;
  // A folder, or empty when cancelled.
  virtual QString ChooseFolder(QWidget* parent, const QString& title, const QString& start) = 0;
  // A colour, or an invalid one when cancelled.
  virtual QColor ChooseColour(QWidget* parent, const QString& title, const QColor& start) = 0;
};

// The real dialogs: QMessageBox, QFileDialog and QColorDialog.
class QtDialogService : public DialogService {
 public:
  BoxAnswer Ask(QWidget* parent, BoxKind kind, const QString& text,
                const QString& caption) override;
  QString OpenFile(QWidget* parent, const FileDialogRequest& request) override;
  QString SaveFile(QWidget* parent, const FileDialogRequest& request, int* filterIndex) override;
  QString ChooseFolder(QWidget* parent, const QString& title, const QString& start) override;
  QColor ChooseColour(QWidget* parent, const QString& title, const QColor& start) override;
};

// The title of a dialog a command opens: its menu item's caption without the
// mnemonic mark and without the trailing "..." that says a dialog follows.
QString DialogTitle(QString caption);

// True when a save may write `path`: no file is there, or the user answered
// Yes to `question` (its %1 is the file's path), asked with `caption`.
bool MayReplaceFile(DialogService& dialogs, QWidget* parent, const QString& path,
                    const QString& question, const QString& caption);

// The size and date columns of a file dialog, written in the interface
// language (QLocale's default) rather than the system's.
class InterfaceLanguageFileColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  static constexpr int kSizeColumn = 1;
  static constexpr int kDateColumn = 3;
  QVariant data(const QModelIndex& index, int role) const override;
};

}  // namespace tessellon::ui
