// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: its title is the caption of the error box for
// errors that no command handles, and such an error never ends the program.
#pragma once

#include <QApplication>
#include <QTranslator>

namespace tessellon::ui {

class DialogService;

class TessellonApplication : public QApplication {
  Q_OBJECT

 public:
  TessellonApplication(int& argc, char** argv);

  // The box for unhandled errors goes through the same seam as every other box.
  void SetDialogs(DialogService* dialogs) { dialogs_ = dialogs; }

  bool notify(QObject* receiver, QEvent* event) override;

  // Shows `message` in the error box captioned with the application title.
  void ReportError(const QString& message);

  // Qt's standard texts (message box buttons, file dialogs, context menus)
  // and the default locale follow `language` (a tag such as "ru" or "en"):
  // Russian from the program's own translation, another language from Qt's
  // catalogue when the system has one, else Qt's English.
  void UseLanguage(const QString& language);

 private:
  DialogService* dialogs_ = nullptr;
  QTranslator standardTexts_;
};

}  // namespace tessellon::ui
