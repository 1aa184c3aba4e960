// SPDX-License-Identifier: GPL-3.0-or-later
// The picture commands: Load, Save picture, Copy and Paste of the panel's
// picture, and Copy name for the selected games.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include "container/file_names.h"
#include "picture_io/bitmap_image.h"
#include "picture_io/picture_file.h"
#include "ui/main_form.h"
#include "ui/window_strings.h"

namespace tessellon::ui {

namespace {

const QString kOpenPictureFilter = QStringLiteral(
    "BMP/JPG/GIF/PNG (*.bmp *.jpg *.jpeg *.gif *.png *.BMP *.JPG *.JPEG *.GIF *.PNG);;"
    "Windows Bitmap (BMP) (*.bmp *.BMP);;"
    "Joint Photographic Experts Group (JPEG) (*.jpg *.jpeg *.JPG *.JPEG);;"
    "Graphics Interchange Format (GIF) (*.gif *.GIF);;"
    "Portable Network Graphics (PNG) (*.png *.PNG)");
const QString kSavePictureFilter = QStringLiteral(
    "Windows Bitmap (BMP) (*.bmp);;"
    "Joint Photographic Experts Group (JPEG) (*.jpg);;"
    "Graphics Interchange Format (GIF) (*.gif);;"
    "Portable Network Graphics (PNG) (*.png)");

// The formats of the save-picture filter's entries, in their order (1 to 4).
constexpr PictureFormat kSavedPictureFormats[] = {PictureFormat::Bmp, PictureFormat::Jpeg,
                                                  PictureFormat::Gif, PictureFormat::Png};
// The name a picture saved as `format` gets: the format's extension is
// appended unless the name already ends in exactly it; nothing is replaced.
std::string SavedPicturePath(std::string path, PictureFormat format) {
  static constexpr const char* kExtensions[] = {".bmp", ".jpg", ".gif", ".png"};
  const std::string_view extension = kExtensions[static_cast<int>(format)];
  // Only an exact match counts: photo.jpeg saved as JPEG becomes photo.jpeg.jpg.
  if (FileExtension(path) != extension) path += extension;
  return path;
}

}  // namespace

void MainForm::LoadButtonClick() {
  const QString path = dialogs_.OpenFile(this, {kOpenPictureFilter, {}});
  if (!path.isEmpty()) LoadPictureFrom(path);
}

void MainForm::LoadPictureFrom(const QString& path) {
  const editor::PictureOutcome taken = document_.LoadPendingPicture(ToPath(path));
  Report(taken.outcome, path);
}

void MainForm::ImageDblClick() { action(Command::LoadImage)->trigger(); }

void MainForm::SavePicButtonClick() {
  int entry = 1;
  const QString path = dialogs_.SaveFile(
      this, {kSavePictureFilter, {}, {}, DialogTitle(action(Command::SaveImage)->text())}, &entry);
  if (path.isEmpty()) return;
  if (entry < 1 || entry > 4) entry = 1;
  const PictureFormat format = kSavedPictureFormats[entry - 1];
  const std::string file = SavedPicturePath(ToPath(path), format);
  const QString shownFile = QFile::decodeName(QByteArray::fromStdString(file));
  if (!MayExportTo(file, FileKind::Picture)) return;
  const PictureSaveResult saved = SavePictureFile(imageBitmap(), file, format);
  if (!saved.Ok()) ReportUnhandledError(NamingFile({}, shownFile, saved.reason));
}

void MainForm::CopyButtonClick() {
  QGuiApplication::clipboard()->setImage(ToQImage(imageBitmap()));
}

void MainForm::NCopyNameClick() {
  QStringList names;
  for (const int row : document_.Selected().rows) {
    names << QString::fromStdString(document_.Name(row));
  }
  QGuiApplication::clipboard()->setText(names.join(QLatin1Char('\n')));
}

void MainForm::PastePicButtonClick() {
  if (Ask(BoxKind::Question, MsgConfirmReplacePicture, CapConfirmReplacePicture) !=
      BoxAnswer::Yes) {
    return;
  }
  // A pasted picture meets the rules a loaded one meets, with the same
  // messages: too small is refused, a larger one cut by Crop is warned of.
  const QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) return;
  Report(document_.PastePendingPicture(FromQImage(image)).outcome);
}

}  // namespace tessellon::ui
