// SPDX-License-Identifier: GPL-3.0-or-later
// The user's choices kept between runs: the picture choices, the save and
// name options and the list's pictures, checked in the menus at start and
// stored whenever the user changes one.
#include <QAction>
#include <QColor>
#include <QFile>
#include <QSettings>
#include <variant>

#include "container/save_history.h"
#include "picture_io/bitmap_image.h"
#include "ui/main_form.h"
#include "ui/window_settings.h"

namespace tessellon::ui {

// Brings the stored choices into the document, sortChoices_ and the menu's check marks, so that
// what the menus show and what the document applies agree from the start.
void MainForm::TakeStoredSettings() {
  const QSettings settings;
  const WindowSettings stored = ReadWindowSettings(settings);
  PictureChoices choices = document_.Choices();
  // Copied field by field onto the document's own choices, so a field not named here keeps the
  // value the document gave it.
  choices.placement = stored.choices.placement;
  choices.reduction = stored.choices.reduction;
  choices.dither = stored.choices.dither;
  choices.background = stored.choices.background;
  document_.SetChoices(choices);
  MdbSaveOptions save = stored.save;
  // The history folder is worked out at each start and overrides whatever the stored options held.
  save.historyFolder = DefaultHistoryFolder();
  document_.SetSaveOptions(save);

  // Crop is the fallback: a placement that is neither Fit nor Fill checks it. PictureChoiceClick
  // reads the marks back by the same rule.
  const Command placement = choices.placement == Placement::Fit    ? Command::PlaceFit
                            : choices.placement == Placement::Fill ? Command::PlaceFill
                                                                   : Command::PlaceCrop;
  action(placement)->setChecked(true);
  const bool best = choices.reduction == ColourReduction::Best;
  action(best ? Command::ReduceBest : Command::ReduceClassic)->setChecked(true);
  action(Command::Dither)->setChecked(choices.dither);
  action(Command::KeepOriginal)->setChecked(stored.save.keepOriginal);
  sortChoices_ = stored.sort;
  action(Command::SortNatural)->setChecked(stored.sort.natural);
  action(Command::SortIgnoreArticles)->setChecked(stored.sort.ignoreArticles);
  document_.SetTransliterateTyped(stored.transliterateTyped);
  action(Command::TransliterateTyped)->setChecked(stored.transliterateTyped);
  listOption(ListOption::Pictures)->setChecked(stored.listPictures);
}

// Writes the whole set every time, gathered from the document, sortChoices_ and the list's
// pictures item. A handler must therefore put its change in place before calling this, or the old
// value is stored.
void MainForm::StoreSettings() {
  QSettings settings;
  WriteWindowSettings(
      settings, {document_.Choices(), document_.SaveOptions(), sortChoices_,
                 document_.TransliterateTyped(), listOption(ListOption::Pictures)->isChecked()});
}

// Serves three menu items at once by rereading all their marks, so it need not know which one
// changed.
void MainForm::NameChoiceClick() {
  sortChoices_.natural = action(Command::SortNatural)->isChecked();
  sortChoices_.ignoreArticles = action(Command::SortIgnoreArticles)->isChecked();
  document_.SetTransliterateTyped(action(Command::TransliterateTyped)->isChecked());
  StoreSettings();
}

// Starts from the document's choices because the background colour has no check mark to read; a
// fresh PictureChoices would lose it.
void MainForm::PictureChoiceClick() {
  PictureChoices choices = document_.Choices();
  choices.placement = action(Command::PlaceFit)->isChecked()    ? Placement::Fit
                      : action(Command::PlaceFill)->isChecked() ? Placement::Fill
                                                                : Placement::Crop;
  const bool best = action(Command::ReduceBest)->isChecked();
  choices.reduction = best ? ColourReduction::Best : ColourReduction::Classic;
  choices.dither = action(Command::Dither)->isChecked();
  TakePictureChoices(choices);
}

// A cancelled dialog gives an invalid colour, which leaves everything as it was.
void MainForm::NPlaceBackgroundClick() {
  PictureChoices choices = document_.Choices();
  const QString title = DialogTitle(action(Command::PlaceBackground)->text());
  const QColor chosen = dialogs_.ChooseColour(this, title, ToQColor(choices.background));
  if (!chosen.isValid()) return;
  choices.background = FromQColor(chosen);
  TakePictureChoices(choices);
}

// Changes one field of the document's current options, so the history folder set at start
// survives.
void MainForm::NKeepOriginalClick() {
  MdbSaveOptions save = document_.SaveOptions();
  save.keepOriginal = action(Command::KeepOriginal)->isChecked();
  document_.SetSaveOptions(save);
  StoreSettings();
}

// The common end of both picture handlers. Equal choices return early, so picking the current item
// or colour again neither retakes the picture nor writes the settings.
void MainForm::TakePictureChoices(const PictureChoices& choices) {
  if (choices == document_.Choices()) return;
  const editor::PictureOutcome retaken = document_.SetChoices(choices);
  // Stored before the outcome is looked at: a picture that cannot be retaken does not stop the
  // settings from being written.
  StoreSettings();
  // A source that cannot be taken again (its file gone, or too small for the
  // chosen Crop) is said as Load and Paste say it; the panel keeps its picture.
  if (!retaken.outcome.Ok()) {
    // The source holds a string only when it is a file path; for any other source get_if gives
    // null and the report names no file.
    const auto* file = std::get_if<std::string>(&document_.Pending().source);
    Report(retaken.outcome,
           file != nullptr ? QFile::decodeName(QByteArray::fromStdString(*file)) : QString());
  }
}

// Which region's picture an import takes of several: kept at once, read by
// the next import.
void MainForm::NRegionOrderClick() {
  // The order is read and stored for the current interface language, apart from StoreSettings, and
  // only when the dialog is accepted.
  RegionOrderDialog dialog(RegionOrderSetting(interfaceLanguage_), interfaceLanguage_,
                           regionOrderTexts_, DialogTitle(action(Command::RegionOrder)->text()),
                           this);
  if (dialog.exec() == QDialog::Accepted) StoreRegionOrder(dialog.Order(), interfaceLanguage_);
}

}  // namespace tessellon::ui
