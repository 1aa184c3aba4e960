// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/window_settings.h"

#include <QColor>
#include <QSettings>
#include <QString>
#include <algorithm>

#include "picture_io/bitmap_image.h"

namespace tessellon::ui {

namespace {

// Words rather than enum numbers, so a reordered enum cannot change a
// stored choice.
const QString kPlacementKey = QStringLiteral("picture/placement");
// These keys are the stored format, shared by the reader and the writer: after a rename, the value
// a user had stored is no longer found and the default applies.
const QString kReductionKey = QStringLiteral("picture/colours");
const QString kDitherKey = QStringLiteral("picture/dither");
const QString kKeepOriginalKey = QStringLiteral("save/keepOriginal");
const QString kBackgroundKey = QStringLiteral("picture/background");
const QString kSortNaturalKey = QStringLiteral("sort/natural");
const QString kSortArticlesKey = QStringLiteral("sort/ignoreArticles");
const QString kTransliterateTypedKey = QStringLiteral("names/transliterateTyped");
const QString kListPicturesKey = QStringLiteral("list/pictures");

// The reader compares with these words too, so "fit" and "fill" are spelled in one place. Crop and
// any value outside the enum give "crop".
QString PlacementWord(Placement placement) {
  switch (placement) {
    case Placement::Fit:
      return QStringLiteral("fit");
    case Placement::Fill:
      return QStringLiteral("fill");
    case Placement::Crop:
      break;
  }
  return QStringLiteral("crop");
}

}  // namespace

WindowSettings ReadWindowSettings(const QSettings& settings) {
  WindowSettings values;
  const QString placement = settings.value(kPlacementKey).toString();
  // Only "fit" and "fill" are matched. "crop", like a missing or unknown word, leaves the default
  // of PictureChoices, so a stored "crop" relies on that default being Crop. "classic" below
  // relies on the default reduction in the same way.
  if (placement == PlacementWord(Placement::Fit)) values.choices.placement = Placement::Fit;
  if (placement == PlacementWord(Placement::Fill)) values.choices.placement = Placement::Fill;
  if (settings.value(kReductionKey).toString() == QLatin1String("best")) {
    values.choices.reduction = ColourReduction::Best;
  }
  // The struct's own default is the fallback here, since toBool() on a missing value would give
  // false.
  values.choices.dither = settings.value(kDitherKey, values.choices.dither).toBool();
  // "#rrggbb", as QColor names it.
  const QColor background(settings.value(kBackgroundKey).toString());
  // An empty or unreadable colour makes an invalid QColor, and the default background stays.
  if (background.isValid()) values.choices.background = FromQColor(background);
  values.save.keepOriginal = settings.value(kKeepOriginalKey, values.save.keepOriginal).toBool();
  values.sort.natural = settings.value(kSortNaturalKey, false).toBool();
  values.sort.ignoreArticles = settings.value(kSortArticlesKey, false).toBool();
  values.transliterateTyped = settings.value(kTransliterateTypedKey, false).toBool();
  values.listPictures = settings.value(kListPicturesKey, false).toBool();
  return values;
}

// Writes each key above even when its value is the default, so a stored choice outlasts a later
// change of defaults. The window's geometry and splitter keys are not written here.
void WriteWindowSettings(QSettings& settings, const WindowSettings& values) {
  settings.setValue(kPlacementKey, PlacementWord(values.choices.placement));
  settings.setValue(kReductionKey, values.choices.reduction == ColourReduction::Best
                                       ? QStringLiteral("best")
                                       : QStringLiteral("classic"));
  settings.setValue(kDitherKey, values.choices.dither);
  settings.setValue(kBackgroundKey, ToQColor(values.choices.background).name());
  settings.setValue(kKeepOriginalKey, values.save.keepOriginal);
  settings.setValue(kSortNaturalKey, values.sort.natural);
  settings.setValue(kSortArticlesKey, values.sort.ignoreArticles);
  settings.setValue(kTransliterateTypedKey, values.transliterateTyped);
  settings.setValue(kListPicturesKey, values.listPictures);
}

// Works on the area left for the contents once the frame is taken off, and returns a rectangle
// without the frame, as QWidget::setGeometry expects. With 1904x1001 free at (8, 31), a designed
// 800x600 lands at (560, 232).
QRect OpeningGeometry(const QSize& designed, const QMargins& frame, const QRect& available) {
  const QRect inside = available.marginsRemoved(frame);
  // Width and height are limited separately: 1000x800 in 1264x681 gives 1000x681. The 1x1 floor
  // keeps the size valid when the frame is larger than the area.
  const QSize size = designed.boundedTo(inside.size()).expandedTo(QSize(1, 1));
  QRect placed(QPoint(), size);
  placed.moveCenter(inside.center());
  // Centring a window as large as the area can leave it a pixel off the top.
  placed.moveLeft(std::max(placed.left(), inside.left()));
  // Only moves the window down, so its top edge wins over its bottom edge if both cannot fit.
  placed.moveTop(std::max(placed.top(), inside.top()));
  return placed;
}

}  // namespace tessellon::ui
