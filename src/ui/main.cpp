// tessellon: the editor window.
#include <QString>
#include <exception>

#include "ui/dialog_service.h"
#include "ui/language/language_list.h"
#include "ui/language/language_slots.h"
#include "ui/main_form.h"
#include "ui/tessellon_application.h"

int main(int argc, char** argv) {
  using namespace tessellon::ui;
  TessellonApplication app(argc, argv);
  QtDialogService dialogs;
  app.SetDialogs(&dialogs);
  try {
    const LanguageList language = LoadLanguageList();
    MainForm form(dialogs, [&language](MainForm& window) {
      ApplyMainWindowLanguage(
          language, [&window](int slot, const QString& text) { window.messages().Set(slot, text); },
          [&window](const CaptionSlot& caption, const QString& text) {
            window.SetControlCaption(
                QString::fromUtf8(caption.control.data(),
                                  static_cast<qsizetype>(caption.control.size())),
                text);
          });
    });
    form.show();
    return app.exec();
  } catch (const std::exception& error) {
    app.ReportError(QString::fromLocal8Bit(error.what()));
  }
  return 1;
}
