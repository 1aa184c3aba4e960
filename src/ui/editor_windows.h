// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's windows in the order the program makes them: the main window,
// the progress window, the About window. Each applies its lines of the
// language file while it is made; only the main window is shown afterwards.
#pragma once

#include "language/language_list.h"
#include "ui/about_form.h"
#include "ui/batch_commands.h"
#include "ui/card_commands.h"
#include "ui/main_form.h"
#include "ui/progress_form.h"

namespace tessellon::ui {

class DialogService;

class EditorWindows {
 public:
  EditorWindows(DialogService& dialogs, LanguageList language, BatchOptions batchOptions = {});

  // The main window reads the list while it is made and keeps it for the run.
  LanguageList language;
  // The one document of the run, shown by the main window.
  editor::EditorDocument document;
  MainForm main;
  // A window of its own rather than a child of the main window: a batch
  // disables the main window, and that would disable its children too.
  ProgressForm progress;
  AboutForm about;
  BatchCommands batch;
  CardCommands card;
};

}  // namespace tessellon::ui
