// The application object: its title is the caption of the error box for
// errors that no command handles, and such an error never ends the program.
#pragma once

#include <QApplication>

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

 private:
  DialogService* dialogs_ = nullptr;
};

}  // namespace tessellon::ui
