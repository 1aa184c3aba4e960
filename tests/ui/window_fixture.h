// SPDX-License-Identifier: GPL-3.0-or-later
// A main window driven offscreen through its actions, with scripted dialogs
// and a scratch folder, plus small builders for MDB.DAT files and pictures.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "container/list_ops.h"
#include "container/mdb_file.h"
#include "container/names.h"
#include "picture/codec.h"
#include "picture_io/bitmap_image.h"
#include "support/temp_dir.h"
#include "ui/game_list_model.h"
#include "ui/main_form.h"
#include "ui/scripted_dialogs.h"
#include "ui/tessellon_application.h"

namespace tessellon::testing {

inline QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "tessellon-ui-test";
  static char* argv[] = {name, nullptr};
  // Never destroyed: a function-static application would be torn down after
  // Qt's own globals at exit and crash in Qt's post routines.
  static auto* app = new ui::TessellonApplication(argc, argv);
  // The window keeps its choices in the user's settings; tests keep theirs in
  // a folder of their own and never see or change the user's.
  static QTemporaryDir settingsFolder;
  static const bool isolated = [] {
    if (!settingsFolder.isValid()) std::abort();
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
      QSettings::setPath(format, QSettings::UserScope, settingsFolder.path());
      QSettings::setPath(format, QSettings::SystemScope, settingsFolder.path());
    }
    return true;
  }();
  (void)isolated;
  return *app;
}

// A picture of one colour.
inline Bitmap Solid(int width, int height, TColor color) { return Bitmap(width, height, color); }

// A picture with many colours: a gradient over the whole area.
inline Bitmap Gradient(int width, int height) {
  Bitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bitmap.SetPixel(x, y,
                      MakeColor(static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 2),
                                static_cast<std::uint8_t>((x + y) % 256)));
    }
  }
  return bitmap;
}

// Distinct colours for the games of a test file, so each shows apart.
inline TColor GameColor(std::size_t i) {
  return MakeColor(static_cast<std::uint8_t>(40 + 50 * (i % 4)),
                   static_cast<std::uint8_t>(30 * (i % 7)),
                   static_cast<std::uint8_t>(200 - 20 * i));
}

// Runs the command whose menu item has this object name, found in the
// command table.
inline void TriggerCommand(const ui::MainForm& form, std::string_view name) {
  const auto row =
      std::find_if(ui::kCommands.begin(), ui::kCommands.end(),
                   [name](const ui::CommandRow& command) { return command.objectName == name; });
  ASSERT_NE(row, ui::kCommands.end()) << name;
  form.action(row->command)->trigger();
}

// What the window's banner says while it is shown; empty while it is hidden.
inline QString NoticeText(const ui::MainForm& form) {
  const ui::NoticeBanner* banner = form.noticeBanner();
  return banner->isHidden() ? QString() : banner->Text();
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    // Every window starts from the built-in choices.
    QSettings().clear();
    form = std::make_unique<ui::MainForm>(dialogs, document);
    form->show();
  }

  void TearDown() override {
    EXPECT_EQ(dialogs.unscripted, 0) << "a dialog was shown that the test did not expect";
    form.reset();
  }

  const GameLibrary& library() const { return document.Library(); }

  void Trigger(const char* name) { TriggerCommand(*form, name); }

  QAction* Action(ui::Command command) const { return form->action(command); }

  void Click(const char* name) {
    auto* button = form->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
  }

  // What the list shows, line by line.
  std::vector<std::string> ListLines() const {
    std::vector<std::string> lines;
    const auto* model = form->gameList()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      lines.push_back(model->data(model->index(row, 0)).toString().toStdString());
    }
    return lines;
  }

  std::vector<std::string> LibraryNames() {
    std::vector<std::string> names;
    for (const Game& game : library().Games) names.push_back(EntryNameBytes(game.Entry()));
    return names;
  }

  // The highlighted line, or -1 when none is.
  int HighlightedRow() const {
    const auto* selection = form->gameList()->selectionModel();
    const QModelIndexList rows = selection->selectedRows();
    return rows.size() == 1 ? rows.front().row() : -1;
  }

  // Writes an MDB.DAT whose game i is named names[i] and painted GameColor(i).
  std::string WriteLibraryFile(const std::vector<std::string>& names,
                               const std::string& fileName = "MDB.DAT") {
    GameLibrary source;
    for (std::size_t i = 0; i < names.size(); ++i) {
      Bitmap picture = Solid(kPictureWidth, kPictureHeight, GameColor(i));
      const PaletteTable palette = *ReducePalette(picture);
      AddGame(source, names[i]);
      EncodePicture(picture, palette, source.Games.back().Picture());
    }
    const std::string path = dir.File(fileName);
    EXPECT_TRUE(WriteMdbFile(source, path).Ok());
    return path;
  }

  // A window showing a file of these games, opened without a question.
  void OpenGames(const std::vector<std::string>& names) {
    document.Open(WriteLibraryFile(names));
    ASSERT_EQ(library().Count(), names.size());
  }

  // No game is current, as after a sort that reordered the list.
  void SelectNothing() { document.Select(-1); }

  // The user clicks line `row` of the list.
  void ClickLine(int row) {
    QListView* list = form->gameList();
    const QModelIndex index = list->model()->index(row, 0);
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    emit list->clicked(index);
  }

  TColor PanelColor(int x = 0, int y = 0) const { return form->imageBitmap().Pixel(x, y); }

  ScriptedDialogs dialogs;
  TempDir dir;
  editor::EditorDocument document;
  std::unique_ptr<ui::MainForm> form;
};

// Runs `answer` on the dialog of `name` once a command has shown it: looked
// for while the event loop runs (a progress window runs it too), until it is
// there or a few seconds have gone by.
template <typename Dialog>
void WhenShown(const char* name, std::function<void(Dialog&)> answer, int triesLeft = 500) {
  QTimer::singleShot(triesLeft == 500 ? 0 : 10, [name, answer, triesLeft] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<Dialog*>(window);
          dialog != nullptr && dialog->objectName() == QLatin1String(name) && dialog->isVisible()) {
        answer(*dialog);
        return;
      }
    }
    if (triesLeft > 0) {
      WhenShown<Dialog>(name, answer, triesLeft - 1);
    } else {
      ADD_FAILURE() << name << " was not shown";
    }
  });
}

}  // namespace tessellon::testing
