#include "ui/tessellon_application.h"

#include <exception>

#include "ui/dialog_service.h"
#include "ui/main_form.h"

namespace tessellon::ui {

TessellonApplication::TessellonApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QString::fromLatin1(kApplicationTitle));
}

bool TessellonApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ReportError(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    ReportError(QString());
  }
  return false;
}

void TessellonApplication::ReportError(const QString& message) {
  if (dialogs_ == nullptr) return;
  dialogs_->Ask(activeWindow(), BoxKind::Error, message, QString::fromLatin1(kApplicationTitle));
}

}  // namespace tessellon::ui
