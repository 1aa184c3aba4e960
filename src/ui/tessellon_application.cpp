// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tessellon_application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <exception>

#include "ui/dialog_service.h"
#include "ui/main_form.h"

namespace tessellon::ui {

TessellonApplication::TessellonApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QString::fromLatin1(kApplicationTitle));
  // Names the folder of the user's settings, the one that may hold lang.dat too.
  setOrganizationName(QStringLiteral("tessellon"));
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

void TessellonApplication::UseLanguage(const QString& language) {
  removeTranslator(&standardTexts_);
  // Sizes, dates and file type names in the file dialogs follow the locale.
  const QLocale locale(language);
  QLocale::setDefault(locale);
  const QString separator = QStringLiteral("_");
  if (standardTexts_.load(locale, QStringLiteral("standard_texts"), separator,
                          QStringLiteral(":/i18n")) ||
      standardTexts_.load(locale, QStringLiteral("qtbase"), separator,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(&standardTexts_);
  }
}

}  // namespace tessellon::ui
