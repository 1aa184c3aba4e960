// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the editor window through its card commands with scripted answers,
// for the kill loops of scripts/ (killed at any moment, a person could not
// click fast enough to hit them all):
//
//   window_card_driver fix LIST ROMS PICTURES
//     opens LIST, checks it against ROMS, fixes every finding (games for
//     the ROMs with the pictures of PICTURES, ROM files renamed to their
//     games' names) and saves;
//   window_card_driver open LIST finish|roll-back
//     opens LIST, answers the question about a stopped card command and
//     saves when the list took changes;
//   window_card_driver save-edit LIST NAME DELAY_MS
//     opens LIST, adds a game NAME, waits DELAY_MS and saves: waiting while
//     another program holds the list, and keeping the edit unsaved (No) when
//     it asks about a save another program made meanwhile.
//
// Exits 0 when every step ran as scripted and the list was saved; 3 when
// save-edit was asked about another program's save and kept its edit;
// otherwise prints what the window said and exits 1.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "language/language_list.h"
#include "ui/command_table.h"
#include "ui/editor_windows.h"
#include "ui/main_form.h"
#include "ui/message_table.h"
#include "ui/rom_check_dialog.h"
#include "ui/scripted_dialogs.h"
#include "ui/tessellon_application.h"

namespace {

using tessellon::testing::ScriptedDialogs;
using tessellon::ui::BoxAnswer;

bool Trigger(const tessellon::ui::MainForm& form, const char* name) {
  for (const tessellon::ui::CommandRow& row : tessellon::ui::kCommands) {
    if (row.objectName == std::string_view(name)) {
      form.action(row.command)->trigger();
      return true;
    }
  }
  return false;
}

QString Path(const char* argument) { return QFile::decodeName(argument); }

int Finish(const ScriptedDialogs& dialogs, const tessellon::ui::EditorWindows& windows, bool ran) {
  if (ran && dialogs.unscripted == 0 && !windows.document.Modified()) return 0;
  for (const ScriptedDialogs::Box& box : dialogs.boxes) {
    std::fprintf(stderr, "%s\n", box.text.toLocal8Bit().constData());
  }
  std::fprintf(
      stderr, "%s\n",
      windows.document.Modified() ? "the list is left unsaved" : "a step did not run as scripted");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool fix = argc == 5 && std::strcmp(argv[1], "fix") == 0;
  const bool open = argc == 4 && std::strcmp(argv[1], "open") == 0 &&
                    (std::strcmp(argv[3], "finish") == 0 || std::strcmp(argv[3], "roll-back") == 0);
  const bool saveEdit = argc == 5 && std::strcmp(argv[1], "save-edit") == 0;
  if (!fix && !open && !saveEdit) {
    std::fprintf(stderr,
                 "usage: window_card_driver fix LIST ROMS PICTURES\n"
                 "       window_card_driver open LIST finish|roll-back\n"
                 "       window_card_driver save-edit LIST NAME DELAY_MS\n");
    return 2;
  }
  tessellon::ui::TessellonApplication app(argc, argv);
  ScriptedDialogs dialogs;
  tessellon::ui::EditorWindows windows(dialogs, tessellon::LanguageList());
  windows.main.show();
  tessellon::ui::MainForm& form = windows.main;

  dialogs.openPaths.push_back(Path(argv[2]));
  if (open)
    dialogs.answers.push_back(std::strcmp(argv[3], "finish") == 0 ? BoxAnswer::Yes : BoxAnswer::No);
  bool ran = Trigger(form, "NOpen");
  if (fix && ran) {
    dialogs.folders.push_back(Path(argv[3]));
    ran = Trigger(form, "NCheckRoms");
    auto* report = form.findChild<tessellon::ui::RomCheckDialog*>();
    if (ran && report != nullptr) {
      report->preferName()->setCurrentIndex(1);  // the game's name wins
      dialogs.folders.push_back(Path(argv[4]));
      dialogs.answers.push_back(BoxAnswer::Yes);
      report->fixButton()->click();
    } else {
      ran = false;
    }
  }
  if (saveEdit && ran) {
    ran = Trigger(form, "NAddGame");
    form.nameEdit()->setText(QString::fromLocal8Bit(argv[3]));
    ran = ran && Trigger(form, "NApply");
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[4])));
    // Wait for another program's lock; never replace what it saved.
    const QString busy = tessellon::ui::FileTexts::FromLanguage(windows.language)
                             .listBusy.section(QStringLiteral("%1"), 0, 0);
    bool askedAboutTheirSave = false;
    dialogs.onAsk = [&] {
      const bool waiting = dialogs.boxes.back().text.startsWith(busy);
      askedAboutTheirSave = askedAboutTheirSave || !waiting;
      dialogs.answers.push_back(waiting ? BoxAnswer::Yes : BoxAnswer::No);
    };
    ran = ran && Trigger(form, "NSave");
    if (ran && askedAboutTheirSave && windows.document.Modified() && dialogs.unscripted == 0) {
      return 3;
    }
  }
  if (ran && windows.document.Modified()) ran = Trigger(form, "NSave");
  return Finish(dialogs, windows, ran);
}
