// SPDX-License-Identifier: GPL-3.0-or-later
// The window's choices that outlive a run, kept in the user's settings
// (QSettings under the application's organisation and name).
#pragma once

#include "container/list_ops.h"
#include "container/mdb_file.h"
#include "picture/picture_intake.h"

class QSettings;

namespace tessellon::ui {

struct WindowSettings {
  PictureChoices choices;
  MdbSaveOptions save;
  SortChoices sort;
  // Names typed into the panel are transliterated like proposed ones.
  bool transliterateTyped = false;
};

// What `settings` holds; a missing or unknown value keeps its default.
WindowSettings ReadWindowSettings(const QSettings& settings);
void WriteWindowSettings(QSettings& settings, const WindowSettings& values);

}  // namespace tessellon::ui
