// SPDX-License-Identifier: GPL-3.0-or-later
// tessellon [FILE]: the editor window, opening FILE (an MDB.DAT) as Open
// would when one is named. Further arguments are ignored.
#include <QString>
#include <exception>
#include <utility>

#include "language/language_list.h"
#include "ui/dialog_service.h"
#include "ui/editor_windows.h"
#include "ui/tessellon_application.h"

int main(int argc, char** argv) {
  using namespace tessellon::ui;
  TessellonApplication app(argc, argv);
  QtDialogService dialogs;
  app.SetDialogs(&dialogs);
  try {
    tessellon::LanguageList language = tessellon::LoadLanguageList();
    app.UseLanguage(tessellon::InterfaceLanguage(language));
    EditorWindows windows(dialogs, std::move(language));
    windows.main.show();
    // A lang.dat that is there but unused is said, not silently ignored.
    if (!windows.language.Problem().isEmpty()) {
      dialogs.Ask(&windows.main, BoxKind::Warning, windows.language.Problem(),
                  QStringLiteral("Tessellon"));
    }
    windows.main.OpenCommandLineFile(QCoreApplication::arguments());
    return app.exec();
  } catch (const std::exception& error) {
    app.ReportError(QString::fromLocal8Bit(error.what()));
  }
  return 1;
}
