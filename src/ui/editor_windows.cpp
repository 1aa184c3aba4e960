#include "ui/editor_windows.h"

#include <QAction>

#include "language/language_slots.h"

namespace tessellon::ui {

namespace {

// The main window's language step: the message texts, then the captions of
// its menus and controls, found by their object names.
void ApplyLanguage(const LanguageList& language, MainForm& window) {
  ApplyMainWindowLanguage(
      language, [&window](int slot, const QString& text) { window.messages().Set(slot, text); },
      [&window](const CaptionSlot& caption, const QString& text) {
        window.SetControlCaption(caption.ControlName(), text);
      });
  window.SetHelpTexts(HelpTexts::FromLanguage(language));
}

}  // namespace

EditorWindows::EditorWindows(DialogService& dialogs, LanguageList languageList,
                             BatchOptions batchOptions)
    : language(std::move(languageList)),
      main(dialogs, [this](MainForm& window) { ApplyLanguage(language, window); }),
      progress(language),
      about(language, &main),
      batch(main, progress, batchOptions) {
  if (auto* item = main.findChild<QAction*>(QStringLiteral("NAbout"))) {
    QObject::connect(item, &QAction::triggered, &about, &AboutForm::NAboutClick);
  }
}

}  // namespace tessellon::ui
