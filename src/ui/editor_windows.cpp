// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/editor_windows.h"

#include "language/language_slots.h"

namespace tessellon::ui {

namespace {

// The main window's language step: the message texts, then the captions of
// its menus and controls, by their language slots.
void ApplyLanguage(const LanguageList& language, MainForm& window) {
  ApplyMainWindowLanguage(
      language, [&window](int slot, const QString& text) { window.messages().Set(slot, text); },
      [&window](const CaptionSlot& caption, const QString& text) {
        window.SetCaption(caption.slot, text);
      });
  // Each set is built whole from the list before the window gets it; HelpTexts, for one, keeps its
  // Russian default for a line the file lacks.
  window.SetHelpTexts(HelpTexts::FromLanguage(language));
  window.SetPassedOverTexts(PassedOverTexts::FromLanguage(language));
  window.SetFileTexts(FileTexts::FromLanguage(language));
  window.SetReasonTexts(ReasonTextsFromLanguage(language));
  window.SetListViewTexts(ListViewTexts::FromLanguage(language));
  window.SetStatusTexts(StatusTexts::FromLanguage(language));
  window.SetNameToolTexts(NameToolTexts::FromLanguage(language));
  window.SetRegionOrderTexts(RegionOrderTexts::FromLanguage(language));
  window.SetInterfaceLanguage(InterfaceLanguage(language));
}

}  // namespace

// Members are made in the order the header declares them, whatever the order written here.
// `language` has to come before the windows: the parameter is moved into it, and the main window's
// language step and the later members read the member.
EditorWindows::EditorWindows(DialogService& dialogs, LanguageList languageList,
                             BatchOptions batchOptions)
    : language(std::move(languageList)),
      main(dialogs, document, [this](MainForm& window) { ApplyLanguage(language, window); }),
      progress(language),
      about(language, &main),
      batch(main, progress, batchOptions),
      card(main, progress, CardTexts::FromLanguage(language), batchOptions,
           ClosestPicturesTexts::FromLanguage(language)) {
  // The three parts take the main window in their constructors, so it can be given their addresses
  // only now, when all of them exist.
  main.SetParts({&batch, &card, &about});
}

}  // namespace tessellon::ui
