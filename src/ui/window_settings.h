// SPDX-License-Identifier: GPL-3.0-or-later
// The window's choices that outlive a run, kept in the user's settings
// (QSettings under the application's organisation and name).
#pragma once

#include "container/mdb_file.h"
#include "picture/picture_intake.h"

class QSettings;

namespace tessellon::ui {

struct WindowSettings {
  PictureChoices choices;
  MdbSaveOptions save;
};

// What `settings` holds; a missing or unknown value keeps its default.
WindowSettings ReadWindowSettings(const QSettings& settings);
void WriteWindowSettings(QSettings& settings, const WindowSettings& values);

}  // namespace tessellon::ui
