// SPDX-License-Identifier: GPL-3.0-or-later
// The window's choices that outlive a run, kept in the user's settings
// (QSettings under the application's organisation and name).
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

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
  // The list shows each game's picture beside its name.
  bool listPictures = false;
};

// Where the window's size and place and its splitter's position are kept.
inline constexpr const char* kWindowGeometryKey = "window/geometry";
inline constexpr const char* kSplitterStateKey = "window/splitter";

// What `settings` holds; a missing or unknown value keeps its default.
WindowSettings ReadWindowSettings(const QSettings& settings);
void WriteWindowSettings(QSettings& settings, const WindowSettings& values);

// Where the window opens on a screen whose free area is `available`: at its
// designed size, or smaller where the screen is (the window then scrolls),
// centred, and with its frame (`frame`: title bar and borders) wholly on
// the screen, so the title bar and the menu are always in reach.
QRect OpeningGeometry(const QSize& designed, const QMargins& frame, const QRect& available);

}  // namespace tessellon::ui
